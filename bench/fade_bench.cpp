// fade_bench: one 800 x 600 frame of the cross fade, plain and through a rule map, against pixman
// doing the same blend: SRC of the new scene, then OVER of the old one through a solid mask
// (plain) or an a8 mask (rule). The a8 mask is made from the ramp and the rule outside the
// timing, as is our ramp. Before timing, our SSE2 frame is checked against the plain reference
// rows (the run stops with exit code 2 on a difference); pixman's pixels are not compared
// (its rounding differs by design).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine_classes.h"
#include "engine/graphics/image/cross_fade.h"
#include "engine/graphics/image/cross_fade_mix.h"
#include "engine/graphics/image/panel_fade.h"
#include "engine/graphics/image/shading_off_fade.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blitcore_classes.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr int kDuration = 1000, kHalfWay = 500;

struct Scenes {
  ref_ptr<IKBg> oldScene, newScene, target;
  ref_ptr<IKAlphaMap> rule;
  ref_ptr<SfCrossFade> plain, ruled;
  std::vector<std::uint8_t> mask;  // pixman's a8 mask: the old scene's weight per pixel
};

Scenes* g = nullptr;

ref_ptr<IKBg> Picture(std::uint32_t (*pixel)(int, int)) {
  ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  image->Create(kW, kH, 0, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) image->GetRowTable()[y][x] = pixel(x, y);
  return image;
}

void Setup() {
  g = new Scenes();
  g->oldScene = Picture([](int x, int y) { return static_cast<std::uint32_t>((x * 255 / kW) << 16 | (y * 255 / kH) << 8 | 0x40); });
  g->newScene = Picture([](int x, int y) { return ((x / 50 + y / 50) % 2) ? 0x303030u : 0xC0C0C0u; });
  g->target = Picture([](int, int) { return 0u; });
  g->rule = KivoCreate<IKAlphaMap>(kivo_id::CLSID_KivoAlphaMap);
  g->rule->Create(kW, kH);
  const double maxR = std::hypot(kW / 2.0, kH / 2.0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      g->rule->GetBits()[y * kW + x] = static_cast<std::uint8_t>(255.0 * (1.0 - std::hypot(x - kW / 2.0, y - kH / 2.0) / maxR));
  g->plain = ref_ptr<SfCrossFade>(new SfCrossFade(0));
  g->ruled = SfCrossFade::SfCrossFadeWithRule(g->rule.Get(), 32, false, nullptr, 0);
  for (SfCrossFade* f : {g->plain.Get(), g->ruled.Get()}) {
    f->Begin(kDuration, g->oldScene.Get());
    f->Update(kDuration, kHalfWay, g->newScene.Get());
  }
  g->mask.resize(static_cast<std::size_t>(kW) * kH);
  for (std::size_t i = 0; i < g->mask.size(); ++i) g->mask[i] = static_cast<std::uint8_t>(g->ruled->Ramp()[g->rule->GetBits()[i]] >> 7);
}

// Our SSE2 frames against the reference rows over the whole screen.
bool Verify() {
  std::vector<std::uint32_t> ref(kW);
  const std::uint16_t weight = static_cast<std::uint16_t>(g->plain->Level() * 128);
  g->plain->Draw(g->target.Get(), nullptr, g->newScene.Get());
  for (int y = 0; y < kH; ++y) {
    CrossFadeRowRef(ref.data(), g->newScene->GetRowTable()[y], g->oldScene->GetRowTable()[y], kW, weight);
    if (std::memcmp(ref.data(), g->target->GetRowTable()[y], kW * 4) != 0) return false;
  }
  g->ruled->Draw(g->target.Get(), nullptr, g->newScene.Get());
  for (int y = 0; y < kH; ++y) {
    RuleFadeRowRef(ref.data(), g->newScene->GetRowTable()[y], g->oldScene->GetRowTable()[y],
                   g->rule->GetBits() + y * kW, g->ruled->Ramp(), kW);
    if (std::memcmp(ref.data(), g->target->GetRowTable()[y], kW * 4) != 0) return false;
  }
  return true;
}

pixman_image_t* Wrap(IKBg* image) {
  return pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, image->GetPixels(), image->GetPitch());
}

void Ours(benchmark::State& state, SfCrossFade* fade) {
  for (auto _ : state) {
    fade->Draw(g->target.Get(), nullptr, g->newScene.Get());
    benchmark::ClobberMemory();
  }
  state.counters["ns/px"] = benchmark::Counter(static_cast<double>(state.iterations()) * kW * kH,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Pixman(benchmark::State& state, bool rule) {
  pixman_image_t* dst = Wrap(g->target.Get());
  pixman_image_t* next = Wrap(g->newScene.Get());
  pixman_image_t* old = Wrap(g->oldScene.Get());
  pixman_image_t* mask = nullptr;
  if (rule) {
    mask = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<std::uint32_t*>(g->mask.data()), kW);
  } else {
    const std::uint16_t a = static_cast<std::uint16_t>(g->plain->Level() * 257);
    const pixman_color_t c{0, 0, 0, a};
    mask = pixman_image_create_solid_fill(&c);
  }
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, next, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_composite32(PIXMAN_OP_OVER, old, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  state.counters["ns/px"] = benchmark::Counter(static_cast<double>(state.iterations()) * kW * kH,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (pixman_image_t* p : {dst, next, old, mask}) pixman_image_unref(p);
}

// The shading-off fade's whole build: 19 box passes over a padded screen (mode 0).
void ShadingOffBuild(benchmark::State& state) {
  for (auto _ : state) {
    ref_ptr<SfShadingOffFade> fade(new SfShadingOffFade(0, false));
    fade->SetSecondImage(kDuration, g->oldScene.Get(), g->newScene.Get());
    benchmark::DoNotOptimize(fade->Levels().data());
  }
}

// One panel frame half way: the new scene and 48 turned, faded quads.
void PanelFrame(benchmark::State& state) {
  ref_ptr<SfPanelFade> fade(new SfPanelFade(0));
  fade->Begin(kDuration, g->oldScene.Get());
  fade->Update(kDuration, kHalfWay, g->newScene.Get());
  for (auto _ : state) {
    fade->Draw(g->target.Get(), nullptr, g->newScene.Get());
    benchmark::ClobberMemory();
  }
}

}  // namespace

int main(int argc, char** argv) {
  EngineScope engine(&RegisterEngineClasses);
  RegisterBlitCoreClasses(GetInterfaceMng());
  Setup();
  if (!Verify()) {
    std::fprintf(stderr, "fade_bench: the SSE2 frame differs from the reference rows\n");
    return 2;
  }
  benchmark::RegisterBenchmark("plain/800x600/ours", [](benchmark::State& s) { Ours(s, g->plain.Get()); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("plain/800x600/pixman", [](benchmark::State& s) { Pixman(s, false); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("rule/800x600/ours", [](benchmark::State& s) { Ours(s, g->ruled.Get()); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("rule/800x600/pixman", [](benchmark::State& s) { Pixman(s, true); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("shadeoff-build/800x600/ours", ShadingOffBuild)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("panel/800x600/ours", PanelFrame)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete g;
  return 0;
}
