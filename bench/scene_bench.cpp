// scene_bench: one frame of the page presenter's picture layers through the real root job and
// display, every sprite dirty: an opaque background, three translucent standing pictures, a CG
// half-way into its layer cross-fade (both pictures drawn) and the sepia tone map over the whole
// screen. The time is reported as a share of the 5 ms the frame budget leaves for the scene
// (goal: under 1 ms), with the tone map's remap of the whole screen alone beside it. Over the same
// scene: the frame at half of each scene-fade transition the effect tags choose, and a frame of
// the screen shake (the view moved, so the whole window is presented each frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "adv/scene/cross_fade_layer_sprite.h"
#include "adv/scene/shake_effect_job.h"
#include "adv/scene/tone_map_sprite.h"
#include "bench_pictures.h"
#include "engine/engine_classes.h"
#include "engine/data/cdb_node.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/cross_fade.h"
#include "engine/graphics/image/panel_fade.h"
#include "engine/graphics/image/rotate_fade.h"
#include "engine/graphics/image/shading_off_fade.h"
#include "engine/interfaces/alpha_map.h"
#include "engine/interfaces/counter.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/singleton.h"
#include "modules/blitcore/blitcore_classes.h"
#include "modules/winpresent/winpresent_classes.h"
#include "platform/clock.h"

namespace {

constexpr double kBudgetMs = 5.0;

struct Scene {
  ref_ptr<IKCounter> counter;
  ref_ptr<IKWindow> window;
  ref_ptr<IKDisplay> display;
  ref_ptr<CrossFadeLayerSprite> layers[6];
  ref_ptr<IKSpriteBg> pictures[6];
  ref_ptr<ToneMapSprite> sepia;
  ref_ptr<IKBg> screen;
};

Scene* g = nullptr;

ref_ptr<IKSpriteBg> Picture(IKBg* image, std::int32_t x) {
  ref_ptr<IKSpriteBg> s = CreateSpriteBg();
  s->SetImage(image);
  s->SetPosition(x, 0, 0);
  return s;
}

bool Setup() {
  g = new Scene();
  IKInterfaceMng* mng = GetInterfaceMng();
  plat::UseFakeClock(true, 0);
  g->counter = KivoCreate<IKCounter>(kivo_id::CLSID_KivoCounter);
  g->counter->Init(0);
  KivoIfSingleton<IKCounter>::Set(kivo_id::IID_BaseCounter, g->counter.Get());
  g->window = KivoCreate<IKWindow>(kivo_id::CLSID_KivoWindow);
  if (!g->window || g->window->Create("scene_bench", 0x12CB0000, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr) < 0)
    return false;
  mng->SetInstance(kivo_id::IID_MainWindow, g->window.Get());
  g->display = KivoCreate<IKDisplay>(kivo_id::CLSID_KivoDisplay);
  if (!g->display ||
      g->display->Initialize(KivoDisplayStartup{g->window.Get(), 800, 600, 32, 0, 800, 600, 32}) < 0)
    return false;
  mng->SetInstance(kivo_id::IID_Display, g->display.Get());
  IKRootJob* root = g->display->GetRootJob();

  PictureSet& p = Pictures(800, 600);
  const std::int32_t priorities[6] = {0, 1, 2, 3, 12, 15};
  for (int i = 0; i < 6; ++i) {
    g->layers[i] = ref_ptr<CrossFadeLayerSprite>(new CrossFadeLayerSprite());
    root->AddChild(g->layers[i].Get(), priorities[i]);
  }
  root->RunFrame();
  g->pictures[0] = Picture(p.xrgb.Get(), 0);
  g->layers[0]->SetLayerSprite(g->pictures[0].Get(), 0);
  // Three stands, each an ARGB picture a third of the screen wide.
  for (int i = 1; i <= 3; ++i) {
    PictureSet& stand = Pictures(266, 600);
    g->pictures[i] = Picture(stand.sprite[static_cast<int>(SpriteAlpha::Sprite)].Get(), (i - 1) * 266);
    g->layers[i]->SetLayerSprite(g->pictures[i].Get(), 0);
  }
  // The CG: an old picture and a new one, stopped half-way into a 1000 ms exchange.
  g->pictures[4] = Picture(p.sprite[static_cast<int>(SpriteAlpha::Opaque)].Get(), 0);
  g->pictures[5] = Picture(p.xrgb.Get(), 0);
  g->layers[4]->SetLayerSprite(g->pictures[4].Get(), 0);
  g->layers[4]->SetLayerSprite(g->pictures[5].Get(), 1000);
  plat::AdvanceFakeTimeMs(500);
  g->counter->Update();
  g->sepia = ref_ptr<ToneMapSprite>(new ToneMapSprite());
  g->sepia->SetSize(800, 600);
  g->layers[5]->SetLayerSprite(g->sepia.Get(), 0);
  root->RunFrame();
  if (!g->layers[4]->IsTransitioning()) return false;
  g->screen = p.dst;
  return true;
}

void AllDirty() {
  for (auto& picture : g->pictures) picture->SetDirty();
  g->sepia->SetDirty();
}

void Report(benchmark::State& state) {
  // Seconds per frame over (5 ms / 100): the percentage of the scene's frame budget.
  state.counters["budget%"] = benchmark::Counter(kBudgetMs / 1000.0 / 100.0 * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void SceneFrame(benchmark::State& state) {
  IKRootJob* root = g->display->GetRootJob();
  for (auto _ : state) {
    AllDirty();
    root->RunFrame();
  }
  Report(state);
}

// The scene fader between this scene and the same scene with another background, stopped at half
// of a 1000 ms transition; each measured frame redraws the transition over the whole screen.
void Transition(benchmark::State& state, const std::function<ref_ptr<IKFaderPlugin>()>& make) {
  IKRootJob* root = g->display->GetRootJob();
  IKSceneFader* fader = g->display->GetSceneFader();
  fader->Begin();
  root->RunFrame();
  root->RunFrame();
  g->layers[0]->SetLayerSprite(g->pictures[5].Get() == g->layers[0]->Current() ? g->pictures[0].Get()
                                                                                : g->pictures[5].Get(), 0);
  const ref_ptr<IKFaderPlugin> plugin = make();
  fader->Start(plugin.Get(), 1000);
  root->RunFrame();
  plat::AdvanceFakeTimeMs(500);
  g->counter->Update();
  root->RunFrame();
  if (!fader->IsBusy()) state.SkipWithError("the transition is not running");
  for (auto _ : state) {
    AllDirty();
    root->RunFrame();
  }
  fader->Stop();
  root->RunFrame();
  Report(state);
}

ref_ptr<IKAlphaMap> RadialRule() {
  ref_ptr<IKAlphaMap> map = KivoCreate<IKAlphaMap>(kivo_id::CLSID_KivoAlphaMap);
  if (!map || map->Create(800, 600) < 0) return {};
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const double d = std::sqrt((x - 400.0) * (x - 400.0) + (y - 300.0) * (y - 300.0)) / 500.0;
      map->GetBits()[y * map->GetPitch() + x] = static_cast<std::uint8_t>(std::min(255.0, d * 255.0));
    }
  return map;
}

// The screen shake of the sample (x 8 px every 60 ms, y 4 px every 90 ms, edged), the clock moving
// 16 ms a frame, and the whole window presented.
void ScreenShake(benchmark::State& state) {
  const ref_ptr<IKCDBNode> line = CreateCDBNode();
  line->GetOrCreateString("command")->Set("shake");
  line->GetOrCreateString("param/id")->Set("bench");
  line->GetOrCreateString("param/x")->Set("8,60");
  line->GetOrCreateString("param/y")->Set("4,90");
  line->GetOrCreateString("param/edge")->Set("2");
  const ref_ptr<ShakeEffectJob> shake(new ShakeEffectJob());
  shake->Setup(line.Get(), nullptr);
  IKRootJob* root = g->display->GetRootJob();
  root->AddChild(shake.Get(), 0);
  g->display->Present(1);
  for (auto _ : state) {
    plat::AdvanceFakeTimeMs(16);
    g->counter->Update();
    AllDirty();
    g->display->Present(1);
  }
  shake->Detach();
  g->display->Present(1);
  Report(state);
}

void ToneMapAlone(benchmark::State& state) {
  SpriteDrawState drawn;
  const KivoRect all = {0, 0, 800, 600};
  for (auto _ : state) {
    g->sepia->Draw(g->screen.Get(), &drawn, &all);
    benchmark::DoNotOptimize(g->screen->GetPixels()[0]);
  }
  Report(state);
}

}  // namespace

int main(int argc, char** argv) {
  EngineScope engine(&RegisterEngineClasses);
  RegisterBlitCoreClasses(GetInterfaceMng());
  RegisterWinPresentClasses(GetInterfaceMng());
  if (!Setup()) {
    std::fprintf(stderr, "scene_bench: no window, display or cross-fade\n");
    return 1;
  }
  benchmark::RegisterBenchmark("scene/800x600", SceneFrame)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("tonemap/800x600", ToneMapAlone)->Unit(benchmark::kMicrosecond);
  const ref_ptr<IKAlphaMap> rule = RadialRule();
  const std::pair<const char*, std::function<ref_ptr<IKFaderPlugin>()>> transitions[] = {
      {"fade/cross", [] { return ref_ptr<IKFaderPlugin>(new SfCrossFade(4)); }},
      {"fade/rule", [&] { return ref_ptr<IKFaderPlugin>(new SfCrossFade(rule.Get(), 16, true, nullptr, 4)); }},
      {"fade/shadeoff_r", [] { return ref_ptr<IKFaderPlugin>(new SfShadingOffFade(1, false)); }},
      {"fade/shadeoff_n", [] { return ref_ptr<IKFaderPlugin>(new SfShadingOffFade(0, true)); }},
      {"fade/shadeoff_other", [] { return ref_ptr<IKFaderPlugin>(new SfShadingOffFade(2, false)); }},
      {"fade/panel_2", [] { return ref_ptr<IKFaderPlugin>(new SfPanelFade(2)); }},
      {"fade/rotate", [] { return ref_ptr<IKFaderPlugin>(new SfRotateFade()); }},
  };
  for (const auto& [name, make] : transitions)
    benchmark::RegisterBenchmark(name, [make = make](benchmark::State& state) { Transition(state, make); })
        ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("shake/screen", ScreenShake)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (IKRootJob* root = g->display->GetRootJob()) root->DetachAllJobs();
  IKInterfaceMng* mng = GetInterfaceMng();
  mng->SetInstance(kivo_id::IID_Display, nullptr);
  mng->SetInstance(kivo_id::IID_MainWindow, nullptr);
  for (auto& layer : g->layers) layer.Release();
  for (auto& picture : g->pictures) picture.Release();
  g->sepia.Release();
  g->screen.Release();
  g->display.Release();
  g->window->Destroy();
  delete g;
  ReleasePictures();
  KivoIfSingleton<IKCounter>::Set(kivo_id::IID_BaseCounter, nullptr);
  plat::UseFakeClock(false);
  return 0;
}
