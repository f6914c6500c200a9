// scene_bench: one frame of the page presenter's picture layers through the real root job and
// display, every sprite dirty: an opaque background, three translucent standing pictures, a CG
// half-way into its layer cross-fade (both pictures drawn) and the sepia tone map over the whole
// screen. The time is reported as a share of the 5 ms the frame budget leaves for the scene
// (goal: under 1 ms), with the tone map's remap of the whole screen alone beside it. Over the same
// scene: the frame at half of each scene-fade transition the effect tags choose, and a frame of
// the screen shake (the view moved, so the whole window is presented each frame).
//
// The backlog on the sample game's pictures and fonts, 200 pages: its first frame (the window
// built, twelve items loaded and laid out; goal under 5 ms) and one frame of a running scroll
// (goal under 1 ms).
//
// A page: the background, two stands and the plain text window revealing 4 lines of 24 full-width
// characters, the clock moving 16 ms a frame (goal: under 0.5 ms a frame). A page turn to another
// background, capture and rebuild included: its worst frame (goal: under 5 ms, one frame budget).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "adv/scene/cross_fade_layer_sprite.h"
#include "adv/scene/history/history_window.h"
#include "adv/scene/shake_effect_job.h"
#include "adv/scene/tone_map_sprite.h"
#include "bench_pictures.h"
#include "engine/data/bg_mng.h"
#include "engine/data/cdb_node.h"
#include "engine/engine_classes.h"
#include "engine/interfaces/bg_mng.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/stream_mng.h"
#include "engine/runtime/app/default_font_sets.h"
#include "engine/runtime/object/accessors.h"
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
#include "game/shell/frame_helpers.h"
#include "modules/blitcore/blitcore_classes.h"
#include "modules/winpresent/winpresent_classes.h"
#include "platform/clock.h"
#include "tools/kivo-scenario/plain_windows.h"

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

// The backlog's services: the loader module, the sample data's picture folders, the image
// manager and the font maker with the engine's default sets.
struct Backlog {
  ref_ptr<IKBgMng> bgMng;
  ref_ptr<IKFontMaker> maker;
  ref_ptr<IKCDBNode> history;
};

Backlog* b = nullptr;

bool SetupBacklog() {
  IKInterfaceMng* mng = GetInterfaceMng();
  if (mng->LoadModule(KIVO_MODULE_DIR "/loader.dll") < 0) return false;
  b = new Backlog();
  IKStreamMng* streams = GetStreamMng();
  if (!streams) return false;
  // Engine paths are relative to the working folder.
  const std::string pic =
      std::filesystem::relative(KIVO_SAMPLE_TREE_DIR "/data/pic", std::filesystem::current_path()).generic_string();
  streams->SetAlias("pic", (pic + "/").c_str());
  streams->SetAlias("parts", (pic + "/parts/").c_str());
  b->bgMng = KivoCreate<IKBgMng>(kivo_id::CLSID_KivoBgMng);
  b->maker = KivoCreate<IKFontMaker>(kivo_id::CLSID_KivoFontMaker);
  if (!b->bgMng || !b->maker) return false;
  KivoIfSingleton<IKBgMng>::Set(kivo_id::IID_BgMng, b->bgMng.Get());
  KivoIfSingleton<IKFontMaker>::Set(kivo_id::IID_FontSetRegistry, b->maker.Get());
  mng->SetInstance(kivo_id::IID_FontMaker, b->maker.Get());
  mng->SetInstance(kivo_id::IID_RootJob, g->display->GetRootJob());
  RegisterDefaultFontSets(b->maker.Get());
  b->history = CreateCDBNode();
  constexpr std::int32_t kPages = 200;
  b->history->GetOrCreateLong("info/max")->Set(kPages);
  b->history->GetOrCreateLong("info/num")->Set(kPages);
  for (std::int32_t i = 0; i < kPages; ++i) {
    IKCDBNode* entry = b->history->GetOrCreateNode(("history/" + std::to_string(i)).c_str());
    entry->GetOrCreateString("text/name")->Set("ラヴェラ");
    entry->GetOrCreateString("text/text")->Set("廊下の窓から、月の光が斜めに差しこんでいる。その横顔は、いつもより少しだけ遠く見えた。");
  }
  return true;
}

void TeardownBacklog() {
  if (!b) return;
  IKInterfaceMng* mng = GetInterfaceMng();
  mng->SetInstance(kivo_id::IID_RootJob, nullptr);
  mng->SetInstance(kivo_id::IID_FontMaker, nullptr);
  KivoIfSingleton<IKFontMaker>::Set(kivo_id::IID_FontSetRegistry, nullptr);
  KivoIfSingleton<IKBgMng>::Set(kivo_id::IID_BgMng, nullptr);
  delete b;
  b = nullptr;
}

void Step(IKRootJob* root) {
  plat::AdvanceFakeTimeMs(16);
  g->counter->Update();
  root->RunFrame();
}

// From nothing to the first frame: the window built and attached, twelve items laid out.
void BacklogFirstFrame(benchmark::State& state) {
  IKRootJob* root = g->display->GetRootJob();
  for (auto _ : state) {
    ref_ptr<HistoryWindow> window(new HistoryWindow(nullptr, b->history.Get()));
    root->AddChild(window.Get(), 900);
    Step(root);
    benchmark::DoNotOptimize(window->Filled());
    state.PauseTiming();
    window->Detach();
    Step(root);
    state.ResumeTiming();
  }
  Report(state);
}

// One frame of a scroll in progress: the eased move to the newest page, while the items fill in.
void BacklogScrollFrame(benchmark::State& state) {
  IKRootJob* root = g->display->GetRootJob();
  for (auto _ : state) {
    state.PauseTiming();
    ref_ptr<HistoryWindow> window(new HistoryWindow(nullptr, b->history.Get()));
    root->AddChild(window.Get(), 900);
    for (int i = 0; i < 6; ++i) Step(root);
    state.ResumeTiming();
    Step(root);
    benchmark::DoNotOptimize(window->Scroll());
    state.PauseTiming();
    if (!window->Scrolling()) state.SkipWithError("the scroll was over before the measured frame");
    window->Detach();
    Step(root);
    state.ResumeTiming();
  }
  Report(state);
}

// The page's text: 4 lines of 24 full-width characters.
constexpr char kPageText[] =
    "廊下の窓から、月の光が斜めに差しこんでいる。静か\n"
    "その横顔は、いつもより少しだけ遠く見えた。風の音\n"
    "誰かが名前を呼んだ気がして、振り返ってみたけれど\n"
    "机の上には、書きかけの手紙が一通だけ残されていた";

void StartReveal(PlainTextWindow* window) {
  window->SetText(kPageText);
  window->RequestEffect("text_effect");
}

// One frame of a page while its text reveals: the background and two stands (the third stand,
// the CG and the tone map hidden), the plain text window on top; the reveal starts again when the
// whole text is out.
void PageRevealFrame(benchmark::State& state) {
  IKRootJob* root = g->display->GetRootJob();
  for (int i = 3; i < 6; ++i) g->layers[i]->SetVisible(0);
  ref_ptr<PlainTextWindow> window(new PlainTextWindow());
  root->AddChild(window.Get(), 900);
  window->SetName("ラヴェラ", "ravela");
  StartReveal(window.Get());
  for (int i = 0; i < 4; ++i) Step(root);
  if (window->TextSprite()->IsFullyShown()) state.SkipWithError("the text was out before the measured frames");
  for (auto _ : state) {
    if (!window->IsEffectRunning()) {
      state.PauseTiming();
      StartReveal(window.Get());
      state.ResumeTiming();
    }
    for (int i = 0; i < 3; ++i) g->pictures[i]->SetDirty();
    Step(root);
  }
  window->Detach();
  Step(root);
  for (int i = 3; i < 6; ++i) g->layers[i]->SetVisible(1);
  Report(state);
}

// A page turn as the page display runs it when the background changes, one iteration a turn: the
// frame of the scene fader's Begin (the old screen captured in its draw), the frame after, the
// rebuild (the new background through the image manager, decoded from its file with the cache
// emptied first, or from the cache on a second visit, and put into its layer) with its frame, the 700 ms cross fade's Start and its frames to the end, then the
// next page's name and text laid out with their frame. Each frame counts with the work the page
// display does just before it, in process CPU time (the clock the bench runs on is the fake one);
// an iteration's time is its worst frame (goal: under 5 ms).
void PageTurnWorstFrame(benchmark::State& state, bool decode) {
  IKRootJob* root = g->display->GetRootJob();
  IKSceneFader* fader = g->display->GetSceneFader();
  for (int i = 3; i < 6; ++i) g->layers[i]->SetVisible(0);
  ref_ptr<PlainTextWindow> window(new PlainTextWindow());
  root->AddChild(window.Get(), 900);
  window->SetName("ラヴェラ", "ravela");
  window->SetText(kPageText);
  for (int i = 0; i < 4; ++i) Step(root);
  const char* const backgrounds[2] = {"pic/bg/bg002.lyr", "pic/bg/bg003.lyr"};
  int turn = 0;
  double worstOfAll = 0;
  for (auto _ : state) {
    if (decode) {
      // Emptying the cache also sets its limit to 0: put the image manager's own back.
      b->bgMng->ClearCache();
      b->bgMng->SetCacheLimit(KivoBgMng::kCacheLimit);
    }
    double worst = 0;
    const auto frame = [&](const std::function<void()>& work) {
      const std::clock_t start = std::clock();
      work();
      Step(root);
      worst = std::max(worst, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    };
    frame([&] { fader->Begin(); });
    frame([] {});
    frame([&] {
      const ref_ptr<IKBg> picture = LoadImage(backgrounds[turn++ % 2], 5);
      if (!picture) state.SkipWithError("no sample background");
      g->layers[0]->SetLayerSprite(Picture(picture.Get(), 0).Get(), 0);
      window->Clear();
    });
    const ref_ptr<SfCrossFade> fade(new SfCrossFade(4));
    frame([&] { fader->Start(fade.Get(), 700); });
    for (int i = 0; i < 100 && fader->IsBusy(); ++i) frame([] {});
    frame([&] {
      window->SetName("ラヴェラ", "ravela");
      StartReveal(window.Get());
    });
    state.SetIterationTime(worst);
    worstOfAll = std::max(worstOfAll, worst);
  }
  window->Detach();
  Step(root);
  for (int i = 3; i < 6; ++i) g->layers[i]->SetVisible(1);
  state.counters["worst_ms"] = worstOfAll * 1000.0;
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
  if (SetupBacklog()) {
    benchmark::RegisterBenchmark("backlog/first_frame", BacklogFirstFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("backlog/scroll_frame", BacklogScrollFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("page/reveal_frame", PageRevealFrame)->Unit(benchmark::kMicrosecond);
    for (const bool decode : {true, false})
      benchmark::RegisterBenchmark(decode ? "page/turn_worst_frame/decoded" : "page/turn_worst_frame/cached",
                                   [decode](benchmark::State& state) { PageTurnWorstFrame(state, decode); })
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
  } else {
    std::fprintf(stderr, "scene_bench: no loader module or sample data; the backlog cases are left out\n");
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TeardownBacklog();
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
