// The player's configuration on real engine objects: key bindings on a real keyboard, frame
// pacing and mouse hiding, the edit backup, the global data file, and the system job's skip
// levels over a real root job with device events through the real pump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scenario/scenario_system_job.h"
#include "engine/data/cdb_node.h"
#include "engine/data/seal_stream.h"
#include "engine/runtime/app/app.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/services/mouse.h"
#include "tests/scenario/sample_project.h"
#include "tests/support/frame_script.h"

namespace {

// Windows virtual-key codes fed to the real keyboard through Step events.
constexpr int kVkTab = 9, kVkShift = 16, kVkControl = 17, kVkReturn = 13;

class ScenarioConfigTest : public FrameScriptTest {
 protected:
  void SetUp() override {
    FrameScriptTest::SetUp();
    // The real input and root job are installed before NewScenario, so they are in place when the
    // scenario initializes.
    KivoIfSingleton<IKInput>::Set(kivo_id::IID_Input, input_.Get());
    KivoIfSingleton<IKRootJob>::Set(kivo_id::IID_RootJob, root_.Get());
    RegisterScenarioFactory(GetInterfaceMng());
    scenario_ = NewScenario();
    s_ = static_cast<KivoScenario*>(scenario_.GetPointer());
  }
  void TearDown() override {
    s_ = nullptr;
    scenario_.Release();
    // One more Step after releasing the scenario lets the root job run once more before the
    // singletons are cleared.
    Step();
    KivoIfSingleton<IKRootJob>::Set(kivo_id::IID_RootJob, nullptr);
    KivoIfSingleton<IKInput>::Set(kivo_id::IID_Input, nullptr);
    FrameScriptTest::TearDown();
  }
  ref_ptr<IKScenario> NewScenario() {
    ref_ptr<IKScenario> s = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
    EXPECT_TRUE(s);
    // Each call builds a fresh sample system database in dir_, so a second scenario uses the same
    // global file as the first.
    system_ = MakeSampleSystemDB(dir_.str());
    EXPECT_EQ(s->Initialize(system_.GetPointer(), false), S_OK);
    return s;
  }
  IKCDBNode* Global() { return s_->GetGlobalCDB(); }
  void SetString(const char* path, const char* value) { Global()->GetOrCreateString(path)->Set(value); }
  // -999 marks a missing or non-long value, so it can be told apart from a stored 0.
  std::int32_t SysLong(const char* path) {
    IKCDBData* d = system_->GetData(path);
    return d && d->GetType() == KIVO_CDB_LONG ? static_cast<IKCDBDataLong*>(d)->Get() : -999;
  }
  void SetSys(const char* path, std::int32_t v) { system_->GetOrCreateLong(path)->Set(v); }

  TempDir dir_;
  ref_ptr<IKCDBNode> system_;
  ref_ptr<IKScenario> scenario_;
  KivoScenario* s_ = nullptr;
};

TEST_F(ScenarioConfigTest, ButtonActionsBindTheRightAndMiddleButtonsOnceOnTheRealKeyboard) {
  SetString("config/key_config/right_button", "window_hide");
  SetString("config/key_config/middle_button", "mute_switch");
  // Reads the button actions from config/key_config in the global database.
  ASSERT_EQ(s_->ApplyKeyConfig(), S_OK);
  ASSERT_EQ(s_->ApplyKeyConfig(), S_OK);  // a second call binds nothing twice

  Step({ButtonDown(1)});  // the right button
  // The right button keeps its cancel meaning and also presses window_hide, while the system menu
  // key stays up.
  EXPECT_TRUE(input_->GetKeyState(KIVO_SKEY_CANCEL) & KIVO_KEYSTATE_PRESSED);
  EXPECT_TRUE(input_->GetKeyState(KIVO_SKEY_WINDOW_HIDE) & KIVO_KEYSTATE_PRESSED);
  EXPECT_FALSE(input_->GetKeyState(KIVO_SKEY_SYSTEM_MENU) & KIVO_KEYSTATE_DOWN);
  Step({ButtonUp(1)});

  Step({ButtonDown(2)});  // the middle button: the mute key's only binding
  EXPECT_TRUE(input_->GetKeyState(KIVO_SKEY_MUTE_SWITCH) & KIVO_KEYSTATE_PRESSED);
  EXPECT_FALSE(input_->GetKeyState(KIVO_SKEY_AUTO_PLAY) & KIVO_KEYSTATE_DOWN);
  Step({ButtonUp(2)});
  // Return still advances, so applying the key config left the keyboard's other bindings in place.
  Step({KeyDown(kVkReturn)});
  EXPECT_TRUE(input_->GetKeyState(KIVO_SKEY_ADVANCE) & KIVO_KEYSTATE_PRESSED);
  Step({KeyUp(kVkReturn)});
}

TEST_F(ScenarioConfigTest, CpuShareAndMouseHideSetTheFramePeriodsAndTheHideDelay) {
  ref_ptr<KivoApp> app(new KivoApp());
  // Registered so ApplyConfig has an app whose frame periods it sets; it is unregistered before
  // the mouse part.
  RegisterRunningApp(app.Get());
  struct Share {
    const char* value;
    std::int32_t active, inactive;
  };
  // Each row is a cpu_share value with the active and inactive frame periods expected after
  // ApplyConfig. The order matters, because "3" and "" are checked against what the row before
  // them left.
  const Share shares[] = {{"-2", 50, 100}, {"-1", 15, 50}, {"0", 5, 20}, {"1", 5, 10},
                          {"2", 0, 5},     {"max", 0, 0},  {"3", 0, 0}, {"", 0, 0}};
  for (const Share& c : shares) {
    // Labels any failure inside the loop with the value under test.
    SCOPED_TRACE(c.value);
    SetString("config/system/cpu_share", c.value);
    ASSERT_EQ(s_->ApplyConfig(true), S_OK);
    EXPECT_EQ(app->ActiveFramePeriod(), c.active);  // unknown values keep the last ("max")
    EXPECT_EQ(app->InactiveFramePeriod(), c.inactive);
  }
  UnregisterRunningApp();

  struct Hide {
    const char* value;
    std::int32_t ms;
  };
  // "7sec" is not a known value, so it keeps the 5000 the row before set.
  const Hide hides[] = {{"2sec", 2000}, {"10sec", 10000}, {"disable", 0}, {"5sec", 5000}, {"7sec", 5000}};
  for (const Hide& c : hides) {
    SCOPED_TRACE(c.value);
    SetString("config/screen/mouse_hide", c.value);
    ASSERT_EQ(s_->ApplyConfig(true), S_OK);
    EXPECT_EQ(Mouse()->Manager()->HideDelay(), c.ms);
  }
}

TEST_F(ScenarioConfigTest, CancellingRestoresAndWritesNothingWhileCommittingKeepsAndWrites) {
  const std::string file = SampleGlobalFile(dir_.str());
  // The file is removed, so its later existence shows which ApplyConfig call wrote it.
  std::filesystem::remove(file);
  // BeginConfigEdit takes a backup; ApplyConfig(true) cancels back to it, so bgm returns from -9
  // to -4 and no file is written.
  ASSERT_EQ(s_->BeginConfigEdit(), S_OK);
  Global()->GetOrCreateLong("config/volume/bgm")->Set(-9);
  ASSERT_EQ(s_->ApplyConfig(true), S_OK);
  EXPECT_EQ(static_cast<IKCDBDataLong*>(Global()->GetData("config/volume/bgm"))->Get(), -4);
  EXPECT_FALSE(std::filesystem::exists(file));

  ASSERT_EQ(s_->BeginConfigEdit(), S_OK);
  // After the cancel, a new edit starts from the restored configuration, whose screen mode is
  // "window".
  EXPECT_STREQ(static_cast<IKCDBDataString*>(Global()->GetData("config/screen/screen"))->Get(), "window");
  Global()->GetOrCreateLong("config/volume/bgm")->Set(-9);
  // ApplyConfig(false) commits: -9 stays and the global file is written.
  ASSERT_EQ(s_->ApplyConfig(false), S_OK);
  EXPECT_EQ(static_cast<IKCDBDataLong*>(Global()->GetData("config/volume/bgm"))->Get(), -9);
  ASSERT_TRUE(std::filesystem::exists(file));
  // A fresh object reads the committed value back.
  scenario_.Release();
  s_ = nullptr;
  scenario_ = NewScenario();
  s_ = static_cast<KivoScenario*>(scenario_.GetPointer());
  EXPECT_EQ(static_cast<IKCDBDataLong*>(Global()->GetData("config/volume/bgm"))->Get(), -9);
  // ResetConfig brings bgm back to -4, the same value the cancel restored.
  EXPECT_EQ(s_->ResetConfig(), S_OK);
  EXPECT_EQ(static_cast<IKCDBDataLong*>(Global()->GetData("config/volume/bgm"))->Get(), -4);
}

TEST_F(ScenarioConfigTest, TheSystemJobTurnsKeysRequestsAndSkipToMenuIntoSkipLevels) {
  // With no keys held the level is 0; Shift gives 2, and Control on top of it gives 3.
  Step();
  EXPECT_EQ(s_->GetSkipMode(), 0);
  Step({KeyDown(kVkShift)});
  EXPECT_EQ(s_->GetSkipMode(), 2);
  Step({KeyDown(kVkControl)});
  EXPECT_EQ(s_->GetSkipMode(), 3);  // fast and message skip together
  // While keys are held, a skip-to-menu state is dropped: the level stays 3 and the state flag
  // reads 0 again.
  SetSys("avg/skip_to_menu/state", 1);
  Step();
  EXPECT_EQ(s_->GetSkipMode(), 3);  // a key clears the skip to the menu
  EXPECT_EQ(SysLong("avg/skip_to_menu/state"), 0);
  Step({KeyUp(kVkShift), KeyUp(kVkControl)});
  SetSys("avg/skip_to_menu/state", 1);
  SetSys("avg/auto_play/state", 1);
  // With no keys held, skip to the menu gives level 5 and resets auto_play/state.
  Step();
  EXPECT_EQ(s_->GetSkipMode(), 5);
  EXPECT_EQ(SysLong("avg/auto_play/state"), 0);  // skipping to the menu ends auto-play
  // With skip to the menu disabled, the level is 0 and its state reads 0.
  SetSys("avg/skip_to_menu/enable", 0);
  Step();
  EXPECT_EQ(s_->GetSkipMode(), 0);
  EXPECT_EQ(SysLong("avg/skip_to_menu/state"), 0);
  // Re-enabled so the request check below starts from the default setting.
  SetSys("avg/skip_to_menu/enable", 1);

  // A pending request: level 3, also while a widget holds the focus and keys do not count.
  ASSERT_EQ(s_->Request("menu", ""), S_OK);
  // The request stays pending until it is processed, and one Step then gives level 3.
  ASSERT_NE(s_->GetPendingRequest(), nullptr);
  Step();
  EXPECT_EQ(s_->GetSkipMode(), 3);
}

TEST_F(ScenarioConfigTest, ARunningRequestGivesLevelZeroAndClearsBothFlags) {
  // ProcessRequest calls Invoke, so the steps in body run while the request is running.
  struct Handler final : KivoRefObject<IKRequestHandler> {
    std::function<void()> body;
    std::int32_t Invoke(const char*, const char*, IKScenario*) override {
      body();
      return 1;
    }
  };
  ref_ptr<Handler> handler(new Handler());
  std::int32_t seen = -1;
  handler->body = [&] {
    SetSys("avg/skip_to_menu/state", 1);
    SetSys("avg/auto_play/state", 1);
    // Control alone would give 3, and the two flags would give 5; during a running request the
    // level must read 0 instead.
    Step({KeyDown(kVkControl)});
    seen = s_->GetSkipMode();
    Step({KeyUp(kVkControl)});
  };
  ASSERT_EQ(s_->RegisterSubObject("menu", handler.Get()), S_OK);
  ASSERT_EQ(s_->Request("menu", ""), S_OK);
  KivoScenario::DepthScope depth(s_);
  s_->ProcessRequest();
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(SysLong("avg/skip_to_menu/state"), 0);
  EXPECT_EQ(SysLong("avg/auto_play/state"), 0);
}

TEST_F(ScenarioConfigTest, ReadMarksTravelThroughTheGlobalFileAndABadFileIsIgnored) {
  // Read marks live under labels/ in the global database; after the save, a second scenario reads
  // 7 back from the file.
  Global()->GetOrCreateLong("labels/00_01")->Set(7);
  ASSERT_EQ(s_->SaveGlobalData(), S_OK);
  const std::string file = SampleGlobalFile(dir_.str());
  ref_ptr<IKScenario> second = NewScenario();
  IKCDBData* mark = second->GetGlobalCDB()->GetData("labels/00_01");
  ASSERT_TRUE(mark);
  EXPECT_EQ(static_cast<IKCDBDataLong*>(mark)->Get(), 7);
  second.Release();

  // A truncated file, then another game's: both ignored, the database kept.
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  { std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() / 2); }
  Global()->GetOrCreateLong("labels/00_01")->Set(3);
  // The failed load answers E_FAIL and leaves the value set after the save, 3, in place.
  EXPECT_EQ(s_->LoadGlobalData(), E_FAIL);
  EXPECT_EQ(static_cast<IKCDBDataLong*>(Global()->GetData("labels/00_01"))->Get(), 3);

  // keep holds a reference, so the pointer comparison below checks the same database object and
  // not a freed, reused address.
  ref_ptr<IKCDBNode> keep(Global());
  // The file is saved under another app name and then loaded as torivane; the mismatch is refused
  // and Global() still returns the same node.
  Global()->GetOrCreateString("app/name")->Set("another");
  ASSERT_EQ(s_->SaveGlobalData(), S_OK);
  Global()->GetOrCreateString("app/name")->Set("torivane");
  EXPECT_EQ(s_->LoadGlobalData(), E_FAIL);
  EXPECT_EQ(Global(), keep.GetPointer());
}

TEST_F(ScenarioConfigTest, AFailedGlobalWriteKeepsTheOldFile) {
  ASSERT_EQ(s_->SaveGlobalData(), S_OK);
  const std::string file = SampleGlobalFile(dir_.str());
  const auto size = std::filesystem::file_size(file);
  // A file name inside a missing folder makes the write fail; the old file must keep its size, so
  // it was neither truncated nor replaced.
  system_->GetOrCreateString("global_savedata/filename")->Set((dir_.str() + "/no/such/folder/g.sav").c_str());
  EXPECT_EQ(s_->SaveGlobalData(), E_FAIL);
  EXPECT_EQ(std::filesystem::file_size(file), size);
}

}  // namespace
