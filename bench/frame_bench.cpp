// frame_bench: one 800 x 600 frame of the game's screen through the real root job and display,
// every sprite dirty: an opaque background, two translucent ARGB pictures and a translucent box,
// composed (the root job's frame) and presented (the window painter's upload and present). The
// times are reported beside the 16.7 ms of a 60 Hz frame. Run it with SDL_VIDEODRIVER=dummy for
// the software renderer without a screen, or on a desktop to include the real renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench_pictures.h"
#include "engine/engine_classes.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/interfaces/counter.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/sprite_box.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/singleton.h"
#include "modules/blitcore/blitcore_classes.h"
#include "modules/winpresent/winpresent_classes.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

struct Screen {
  ref_ptr<IKCounter> counter;
  ref_ptr<IKWindow> window;
  ref_ptr<IKDisplay> display;
  ref_ptr<IKSpriteBg> background, pictureA, pictureB;
  ref_ptr<IKSpriteBox> box;
};

Screen* g = nullptr;

bool Setup() {
  g = new Screen();
  IKInterfaceMng* mng = GetInterfaceMng();
  g->counter = KivoCreate<IKCounter>(kivo_id::CLSID_KivoCounter);
  g->counter->Init(0);
  KivoIfSingleton<IKCounter>::Set(kivo_id::IID_BaseCounter, g->counter.Get());
  g->window = KivoCreate<IKWindow>(kivo_id::CLSID_KivoWindow);
  if (!g->window || g->window->Create("frame_bench", 0x12CB0000, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr) < 0)
    return false;
  mng->SetInstance(kivo_id::IID_MainWindow, g->window.Get());
  g->display = KivoCreate<IKDisplay>(kivo_id::CLSID_KivoDisplay);
  if (!g->display ||
      g->display->Initialize(KivoDisplayStartup{g->window.Get(), 800, 600, 32, 0, 800, 600, 32}) < 0)
    return false;
  mng->SetInstance(kivo_id::IID_Display, g->display.Get());
  IKRootJob* root = g->display->GetRootJob();
  mng->SetInstance(kivo_id::IID_RootJob, root);

  PictureSet& p = Pictures(800, 600);
  g->background = CreateSpriteBg();
  g->background->SetImage(p.xrgb.Get());
  root->AddChild(g->background.Get(), 0);
  g->pictureA = CreateSpriteBg();
  g->pictureA->SetImage(p.sprite[static_cast<int>(SpriteAlpha::Sprite)].Get());
  g->pictureA->SetOpacity(200);
  root->AddChild(g->pictureA.Get(), 1);
  g->pictureB = CreateSpriteBg();
  g->pictureB->SetImage(p.sprite[static_cast<int>(SpriteAlpha::Noise)].Get());
  g->pictureB->SetOpacity(128);
  g->pictureB->SetPosition(100, 50, 0);
  root->AddChild(g->pictureB.Get(), 2);
  g->box = KivoCreate<IKSpriteBox>(kivo_id::CLSID_KivoSpriteBox);
  g->box->SetColor(0x80402010);  // bytes R, G, B, A: half-transparent dark blue-ish
  g->box->SetPosition(50, 400, 0);
  g->box->SetSize(700, 160);
  root->AddChild(g->box.Get(), 3);
  g->display->Present(1);
  return true;
}

void AllDirty() {
  for (IKSprite* s : {static_cast<IKSprite*>(g->background.Get()), static_cast<IKSprite*>(g->pictureA.Get()),
                      static_cast<IKSprite*>(g->pictureB.Get()), static_cast<IKSprite*>(g->box.Get())})
    s->SetDirty();
}

void Report(benchmark::State& state) {
  // Seconds per frame over (16.7 ms / 100): the percentage of a 60 Hz frame (of CPU time).
  state.counters["frame%"] = benchmark::Counter(kFrameMs / 1000.0 / 100.0 * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The root job's frame: collection, records, rectangles and drawing of the whole screen.
void Compose(benchmark::State& state) {
  IKRootJob* root = g->display->GetRootJob();
  for (auto _ : state) {
    AllDirty();
    root->RunFrame();
  }
  Report(state);
}

// The display's copy of the whole back buffer to the window and the renderer's present.
void PresentOnly(benchmark::State& state) {
  for (auto _ : state) {
    g->display->Invalidate(nullptr);
    g->display->Present(0);
  }
  Report(state);
}

void WholeFrame(benchmark::State& state) {
  for (auto _ : state) {
    AllDirty();
    g->display->Present(1);
  }
  Report(state);
}

}  // namespace

int main(int argc, char** argv) {
  EngineScope engine(&RegisterEngineClasses);
  RegisterBlitCoreClasses(GetInterfaceMng());
  RegisterWinPresentClasses(GetInterfaceMng());
  if (!Setup()) {
    std::fprintf(stderr, "frame_bench: no window or display\n");
    return 1;
  }
  benchmark::RegisterBenchmark("compose/800x600", Compose)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("present/800x600", PresentOnly)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("frame/800x600", WholeFrame)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (IKRootJob* root = g->display->GetRootJob()) root->DetachAllJobs();
  IKInterfaceMng* mng = GetInterfaceMng();
  mng->SetInstance(kivo_id::IID_RootJob, nullptr);
  mng->SetInstance(kivo_id::IID_Display, nullptr);
  mng->SetInstance(kivo_id::IID_MainWindow, nullptr);
  g->background.Release();
  g->pictureA.Release();
  g->pictureB.Release();
  g->box.Release();
  g->display.Release();
  g->window->Destroy();
  delete g;
  ReleasePictures();
  return 0;
}
