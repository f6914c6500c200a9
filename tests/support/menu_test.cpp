#include "tests/support/menu_test.h"

#include <filesystem>
#include <utility>

#include "engine/data/cdb_node.h"
#include "engine/data/cdb_values.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/app_base.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/jobs/callback.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/exception.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/app/game_app.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/input_script.h"
#include "game/shell/screen_mark.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/support/job_children.h"

namespace {

// The application of a screen run: each frame is the kit's, after the script's step.
class ScreenApp final : public KivoAppBase {
 public:
  explicit ScreenApp(std::function<void()> frame) : frame_(std::move(frame)) {}
  bool DoFrame() override {
    frame_();
    return CheckQuit();
  }

 private:
  std::function<void()> frame_;
};

// The program's close box, without its question: the running application quits.
class CloseToQuit final {
 public:
  long OnMessage(HWND, UINT msg, WPARAM, LPARAM, KivoWindowCallbackInfo& info) {
    if (msg != plat::WM_CLOSE) return 0;
    info.handled = true;
    if (IKApp* app = KivoAppManager::GetCurrentApp()) app->Quit(0);
    return 0;
  }
};

CloseToQuit g_closeToQuit;

}  // namespace

void MenuScreenTest::SetUp() {
  GameTest::SetUp();
  if (HasFatalFailure()) return;
  namespace fs = std::filesystem;
  const fs::path sample = SampleDataDir();
  ASSERT_TRUE(fs::is_regular_file(sample / "config-folders.cfg")) << "the sample data has not been generated";
  fs::copy(sample, game_.path(), fs::copy_options::recursive);
  fs::create_directories(game_.path() / "save");
  fs::create_directories(game_.path() / "savestream");
  SetDataRoot(game_.str());

  if (!useSoundModule_) sound_.Install();
  // The save ciphers, as the program loads them (a fixture that clears useSecureModule_ runs
  // without, like a game whose module is missing).
  if (useSecureModule_) {
    ASSERT_EQ(GetInterfaceMng()->LoadModule((std::string(KIVO_MODULE_DIR) + "/secure.dll").c_str()), S_OK);
  }
  window_->AddCallback(KivoCreateCallBack_mr5(&g_closeToQuit, &CloseToQuit::OnMessage).Get());

  // Start-up as the program runs it: aliases, text styles, the save folders, the start picture,
  // the interpreter with its global data, the menu sounds. Its capture of the start picture is
  // finished here, so a screen under test starts from a still display.
  RegisterScenarioFactory(GetInterfaceMng());
  gameApp_ = ref_ptr<GameApp>(new GameApp());
  ASSERT_EQ(gameApp_->Startup("config-folders.cfg"), S_OK);
  FinishPendingFade();
  scenario_ = gameApp_->engine;
  ASSERT_TRUE(scenario_);
}

void MenuScreenTest::TearDown() {
  if (IKRootJob* root = Root()) root->DetachAllJobs();
  scenario_.Release();
  // The interpreter ends as the program's does, saving the global data.
  if (gameApp_) gameApp_->ReleaseAdvEngine();
  gameApp_.Release();
  sound_.Uninstall();
  GameTest::TearDown();
}

std::filesystem::path MenuScreenTest::DataFolder(const char* key) const {
  const ConfigInfo cfg((game_.path() / "config-folders.cfg").string().c_str());
  return game_.path() / cfg.Read(key);
}

ScreenRun MenuScreenTest::RunScreen(const std::function<void()>& body, const std::string& text, int maxFrames,
                                    std::uint32_t frameMs) {
  ScreenRun run;
  InputScript script;
  if (!script.Parse(text, &run.error)) return run;
  bool playing = true;
  ref_ptr<ScreenApp> app(new ScreenApp([&] {
    if (playing) {
      const InputScript::Status s = script.BeforeFrame(plat::TimeMs(), Display(), shots_.str());
      if (s == InputScript::Status::kFailed) {
        run.error = script.Error();
        KivoAppManager::GetCurrentApp()->Quit(0);
      }
      playing = s == InputScript::Status::kRunning;
    }
    if (run.frames >= maxFrames && run.error.empty()) {
      run.error = "the screen did not return within " + std::to_string(maxFrames) + " frames";
      KivoAppManager::GetCurrentApp()->Quit(0);
    }
    if (onFrame) onFrame(run.frames);
    ++run.frames;
    Frame(frameMs);
  }));
  // The kit's own application comes back afterwards, for the frames the test runs itself.
  ref_ptr<IKApp> kit(KivoAppManager::GetCurrentApp());
  RegisterRunningApp(app.Get());
  try {
    body();
  } catch (const KivoAppQuitException&) {
    run.quit = true;
  }
  RegisterRunningApp(kit.Get());
  return run;
}

KivoPoint MenuScreenTest::LayerCentre(const char* picture, const char* layer, std::int32_t index) {
  KivoPoint centre{0, 0};
  if (!::LayerCentre(picture, layer, index, &centre))
    ADD_FAILURE() << "no layer " << layer << " " << index << " in " << picture;
  return centre;
}

void MenuScreenTest::FinishPendingFade() {
  IKDisplay* display = Display();
  IKSceneFader* fader = display ? display->GetSceneFader() : nullptr;
  if (fader && fader->IsActive()) RunCrossFade(0);
}

std::vector<IKJob*> MenuScreenTest::RootJobs() { return ChildJobs(Root()); }
