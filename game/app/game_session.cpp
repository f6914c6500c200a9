// The main routine's title codes, the scenario run with its exit codes and restarts, the
// end-of-demo picture, and the developer facilities.
#include <string>

#include "adv/scene/scene_closer.h"
#include "engine/data/cdb_values.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/services/counter.h"
#include "game/app/game_app.h"
#include "game/app/game_rules.h"
#include "game/app/game_scene.h"
#include "game/screens/config_screen.h"
#include "game/screens/extra_menu.h"
#include "game/screens/memory_menu.h"
#include "game/screens/save_load_screen.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/message_window.h"
#include "game/shell/tool_menu.h"
#include "game/shell/window_guard.h"
#include "platform/debug_output.h"

namespace {

// This label also contains the prologue key of the chapter table, so a new game's first page sets
// the prologue title.
constexpr char kStartLabel[] = "00_01";
constexpr char kLoadFailed[] = "ロードに失敗しました。\nファイルが壊れている可能性があります";
constexpr std::int32_t kLoadFailedMs = 3000;
constexpr std::int32_t kLoadFailedPriority = 300;
constexpr std::int32_t kRunMusicFadeMs = 2000;
constexpr std::int32_t kToolMenuPriority = 20000;
// This sits below kToolMenuPriority; the menu is re-added at this level after Play, before the
// scene fade starts.
constexpr std::int32_t kToolMenuCapturePriority = 9999;

constexpr std::int32_t kDemoPriority = 1000;
constexpr std::int32_t kDemoFadeMs = 2000;
constexpr std::int32_t kDemoHoldMs = 5000;
constexpr std::int32_t kDemoMusicFadeMs = 1500;
constexpr std::int32_t kDemoSettleMs = 500;
// This limit is counted from the start of the demo sound and includes the 500 ms settling wait.
constexpr std::int32_t kDemoEndMs = 16500;
constexpr char kDemoSound[] = "se/cobb_last.wav";

void FadeMusic(std::int32_t ms) {
  // Without a music manager this does nothing.
  if (IKMusicMng* music = GetMusicMng()) music->Stop(ms);
}

}  // namespace

// Only kTitleQuit answers false, after releasing the engine. Every other code answers true, and
// each case first runs the cross fade from TitleFadeMs.
bool GameApp::RunTitleCode(std::int32_t code) {
  switch (code) {
    case kTitleNewGame:
      RunCrossFade(TitleFadeMs(code));
      RunAdvSession(nullptr);
      return true;
    case kTitleQuit:
      RunCrossFade(TitleFadeMs(code));
      ReleaseAdvEngine();
      return false;
    case kTitleScriptCheck:
      RunCrossFade(TitleFadeMs(code));
      RunScriptCheck();
      return true;
    case kTitleTestMode:
      RunCrossFade(TitleFadeMs(code));
      RunTestMode();
      return true;
    case kTitleMemory: {
      RunCrossFade(TitleFadeMs(code));
      // The memory and extra menus reset the interpreter with no label before they open; they open
      // with 1 and 0 respectively.
      if (engine) engine->Reset(nullptr);
      MemoryMenu menu(MakeReplayScene);
      menu.Open(1);
      menu.Run();
      return true;
    }
    case kTitleLoad: {
      RunCrossFade(TitleFadeMs(code));
      OpenSaveLoadScreen(1);
      IKStream* pending = nullptr;
      // A load chosen on the screen starts a run from that stream. The stream is cleared from the
      // engine first, so RunAdvSession's restart check does not pick it up again after the run.
      if (engine && engine->HasPendingLoad() && SUCCEEDED(engine->GetPendingLoad(&pending))) {
        const ref_ptr<IKStream> stream = ref_ptr<IKStream>::Adopt(pending);
        engine->ClearPendingLoad();
        RunAdvSession(stream.Get());
      }
      return true;
    }
    case kTitleConfig:
    case kTitleVolume:
      RunCrossFade(TitleFadeMs(code));
      // kTitleVolume passes "volume" to the config screen, and kTitleConfig passes "".
      OpenConfigScreen(code == kTitleConfig ? "" : "volume");
      return true;
    case kTitleExtra: {
      RunCrossFade(TitleFadeMs(code));
      if (engine) engine->Reset(nullptr);
      ExtraMenu menu(MakeReplayScene);
      menu.Open(0);
      menu.Run();
      return true;
    }
    // All nine title codes have their own case, so this branch serves only other numbers: a scene
    // fade, then a 700 ms cross fade.
    default:
      BeginSceneFade();
      RunCrossFade(TitleFadeMs(code));
      return true;
  }
}

// Each pass of the loop is one run with a fresh scene and tool menu. A null stream starts at
// kStartLabel; a stream is restored after Reset(nullptr). A failed restore shows the message,
// saves the global data and returns E_FAIL without making a scene.
HRESULT GameApp::RunAdvSession(IKStream* stream) {
  IKScenario* s = engine.Get();
  if (!s) return E_FAIL;
  FadeMusic(kRunMusicFadeMs);
  ref_ptr<IKStream> current(stream);
  for (;;) {
    if (!current) {
      s->Reset(kStartLabel);
    } else {
      s->Reset(nullptr);
      if (FAILED(s->RestoreState(current.Get()))) {
        ShowMessage(kLoadFailed, 0, kLoadFailedMs, kLoadFailedPriority);
        s->SaveGlobalData();
        return E_FAIL;
      }
    }

    ref_ptr<GameScene> scene(new GameScene(0));
    // A loaded game keeps its frame look and role window; a new one starts from the defaults.
    if (current) scene->KeepRestoredState();
    SceneCloser closer(scene.Get());
    scene->Open();
    ref_ptr<ToolMenu> menu(new ToolMenu(false));
    WindowGuard<ToolMenu> menuGuard(menu);
    if (IKRootJob* root = GetRootJob()) root->AddChild(menu.Get(), kToolMenuPriority);
    s->Play(scene.Get());

    IKCDBNode* system = s->GetSystemCDB();
    // The code is read after Play returns. A missing system CDB gives "", which ExitActionFor
    // treats as a return.
    const std::string exitCode = system ? system->GetOrCreateString("exit/code")->Get() : "";
    // Under the fader's layer, so the captured picture holds the menu as it stood.
    if (IKRootJob* root = GetRootJob()) root->AddChild(menu.Get(), kToolMenuCapturePriority);
    BeginSceneFade();
    menu->Detach();
    scene->Close();

    // For example, "ravela" gives a 2000 ms music fade, a 2500 ms cross fade and a clear bit of 1.
    // "" gives 1000 and 1000 and allows a restart. "taiken" runs the demo end.
    const ExitAction action = ExitActionFor(exitCode.c_str());
    if (action.kind == ExitAction::kDemo) {
      RunDemoEnd();
    } else {
      FadeMusic(action.musicFadeMs);
      RunCrossFade(action.fadeMs);
      if (action.kind == ExitAction::kEnding) {
        if (IKCDBNode* global = s->GetGlobalCDB()) {
          IKCDBDataLong* clear = global->GetOrCreateLong("/torivane/system/clear");
          // The OR keeps earlier clears: a stored 1 and then "lumiko" leave 3.
          clear->Set(clear->Get() | action.clearBit);
        }
      }
    }
    // Requests are enabled again after every run, whatever its kind.
    s->SetRequestsEnabled(true);

    // A load chosen in the run restarts it from the loaded state (not after an ending).
    if (!action.restartCheck || !s->HasPendingLoad()) break;
    IKStream* next = nullptr;
    s->GetPendingLoad(&next);
    current = ref_ptr<IKStream>::Adopt(next);
    s->ClearPendingLoad();
  }
  s->SaveGlobalData();
  return S_OK;
}

void GameApp::RunDemoEnd() {
  ref_ptr<IKSpriteBg> picture = CreateSpriteBg();
  // The picture is chosen from today's local date.
  ref_ptr<IKBg> image = LoadImage(DemoPicturePath(plat::LocalTime()), 5);
  if (picture && image) picture->SetImage(image.Get());
  IKRootJob* root = GetRootJob();
  if (root && picture) root->AddChild(picture.Get(), kDemoPriority);
  // The picture leaves the tree however this is left.
  struct Detacher {
    IKSpriteBg* sprite;
    ~Detacher() {
      if (sprite) sprite->Detach();
    }
  } detacher{picture.Get()};
  RunCrossFade(kDemoFadeMs);
  WaitMs(kDemoHoldMs);

  FadeMusic(kDemoMusicFadeMs);
  if (IKSeMng* se = GetSeMng()) se->Play(kDemoSound, 0, nullptr);
  KivoTimeCounter clock;
  clock.Set(0, 0);
  WaitMs(kDemoSettleMs);
  IKInput* input = GetInput();
  // Frames are stepped until 16500 ms have passed since the sound began, or until any key is
  // pressed.
  while (clock.Get() < kDemoEndMs) {
    // Checked before the frame: a press seen by the last frame of the settling wait ends it now.
    if (input && input->IsAnyKeyPressed()) break;
    StepFrame();
  }

  BeginSceneFade();
  if (picture) picture->Detach();
  // The field is cleared after the explicit Detach, so the destructor does not detach the picture
  // a second time.
  detacher.sprite = nullptr;
  RunCrossFade(kDemoFadeMs);
  // All sounds stop only after the fade out, which ends the demo sound with the picture.
  if (IKSeMng* se = GetSeMng()) se->StopAll();
}

// A mode-1 scene is used; the result is S_OK even without an engine.
HRESULT GameApp::RunScriptCheck() {
  IKScenario* s = engine.Get();
  if (!s) return S_OK;
  ref_ptr<GameScene> scene(new GameScene(1));
  SceneCloser closer(scene.Get());
  scene->Open();
  s->CheckScript(scene.Get());
  scene->Close();
  return S_OK;
}

// Each pass opens a fresh mode-1 scene and tool menu, runs the engine's test mode and then
// repeats; the loop has no exit of its own.
HRESULT GameApp::RunTestMode() {
  IKScenario* s = engine.Get();
  if (!s) return S_OK;
  for (;;) {
    ref_ptr<GameScene> scene(new GameScene(1));
    SceneCloser closer(scene.Get());
    scene->Open();
    ref_ptr<ToolMenu> menu(new ToolMenu(false));
    WindowGuard<ToolMenu> menuGuard(menu);
    if (IKRootJob* root = GetRootJob()) root->AddChild(menu.Get(), kToolMenuPriority);
    s->RunTestMode(scene.Get());
    menu->Detach();
    scene->Close();
  }
}
