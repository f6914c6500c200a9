// The application object: its life, the input script of runs without a person, the start options
// and the main routine's title loop.
#include "game/app/game_app.h"

#include <cstring>

#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/exception.h"
#include "game/app/game_rules.h"
#include "game/screens/title_screen.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/window_guard.h"
#include "game/shell/window_tool_bar.h"
#include "platform/clock.h"
#include "platform/debug_output.h"

namespace {

GameApp* g_gameApp = nullptr;

// Written once the first frame has run, so that whatever started the program (a test, a script)
// knows the frame loop is up.
constexpr char kRunningLine[] = "[shell] frame loop running\n";
// Where the fake clock starts: far from 0, so that no stopwatch sees a wrap.
constexpr std::uint32_t kScriptClockStart = 100000;
constexpr std::int32_t kToolBarPriority = 40000;

}  // namespace

GameApp* GetGameApp() { return g_gameApp; }

GameStartOptions ParseStartOptions(int argc, const char* const* argv) {
  GameStartOptions options;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i] ? argv[i] : "";
    if (std::strcmp(arg, "--scenario-check") == 0) {
      options.firstCode = kTitleScriptCheck;
    } else if (std::strcmp(arg, "--scenario-test") == 0) {
      options.firstCode = kTitleTestMode;
    } else {
      // The argument is outside text: written as data, never as a format.
      plat::DebugWrite("[game] unknown start option ignored: ");
      plat::DebugWrite(arg);
      plat::DebugWrite("\n");
    }
  }
  return options;
}

GameApp::GameApp() { g_gameApp = this; }

GameApp::~GameApp() {
  ReleaseAdvEngine();
  if (g_gameApp == this) g_gameApp = nullptr;
  plat::DestroyIcon(icon_);
}

void GameApp::UseInputScript(std::unique_ptr<InputScript> script, const ProgramScriptSettings& settings) {
  script_ = std::move(script);
  settings_ = settings;
  plat::UseFakeClock(true, kScriptClockStart);
  const auto ms = static_cast<std::int32_t>(settings_.frameMs);
  SetFramePeriods(ms, ms);
}

bool GameApp::DoFrame() {
  if (script_ && exitStatus_ == 0) {
    if (script_->BeforeFrame(plat::TimeMs(), Display(), settings_.shotFolder) == InputScript::Status::kFailed) {
      const std::string line = "[input script] " + script_->Error() + "\n";
      plat::DebugWrite(line.c_str());
      exitStatus_ = 2;
      Quit(0);
    }
  }
  return KivoApp::DoFrame();
}

IKMusicMng* GameApp::GetMusicMng() { return ::GetMusicMng(); }

HRESULT GameApp::ReleaseAdvEngine() {
  if (!engine) return S_OK;
  if (GetAdvEngine() == engine.Get()) SetAdvEngine(nullptr);
  engine->Terminate();
  engine.Release();
  return S_OK;
}

std::int32_t GameApp::RunTitleScreen(std::int32_t previousCode) { return ::RunTitleScreen(previousCode); }

std::int32_t GameApp::NextTitleCode(std::int32_t previousCode) {
  if (options_.firstCode != 0) {
    // A developer start: its code once; a script check then leaves as the quit does.
    if (!firstCodeTaken_) {
      firstCodeTaken_ = true;
      return options_.firstCode;
    }
    return kTitleQuit;
  }
  return RunTitleScreen(previousCode);
}

void GameApp::Main() {
  StepFrame();
  plat::DebugWrite(kRunningLine);
  try {
    if (Startup(configFile_.c_str()) < 0) {
      ReleaseAdvEngine();
      return;
    }
    // The tool bar stays for the whole game, above everything but the questions.
    ref_ptr<WindowToolBar> toolBar(new WindowToolBar());
    WindowGuard<WindowToolBar> toolBarGuard(toolBar);
    if (IKRootJob* root = GetRootJob()) root->AddChild(toolBar.Get(), kToolBarPriority);
    std::int32_t code = 0;
    do {
      code = NextTitleCode(code);
    } while (RunTitleCode(code));
  } catch (const KivoAppQuitException&) {
    // A quit from any screen: the global data (a mute set on the tool bar, say) is saved while
    // the services it goes through still stand.
    ReleaseAdvEngine();
    throw;
  }
}
