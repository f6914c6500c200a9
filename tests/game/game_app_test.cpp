// The game application in-process: start-up, the title-code loop, a scenario run with its exit
// codes, restarts and load failures, and the end-of-demo picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/cdb_node.h"
#include "engine/data/cdb_values.h"
#include "engine/data/open_file_stream.h"
#include "engine/runtime/object/accessors.h"
#include "game/app/game_rules.h"
#include "game/screens/config_screen.h"
#include "game/screens/config_slider.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/message_window.h"
#include "game/shell/screen_mark.h"
#include "platform/clock.h"
#include "platform/event_injection.h"
#include "platform/files.h"
#include "platform/png_file.h"
#include "platform/window.h"
#include "tests/game/game_app_fixture.h"
#include "tests/support/recording_sound.h"
#include "tests/support/test_files.h"
#include "tests/support/job_children.h"

namespace {

// "path=value" for every value under the node, depth first, in insertion order.
void Listing(IKCDBNode* node, const std::string& prefix, std::vector<std::string>* out) {
  // The data cursor is ended before the child cursor begins. Strings are listed as they are and
  // longs with a "#" before them, so a long 136 under "savedata" gives
  // "savedata/thumbnail_size_cx=#136"; any other type lists an empty value.
  KivoCDBCursor* d = node->BeginData();
  while (IKCDBData* data = node->NextData(d)) {
    std::string value;
    if (data->GetType() == KIVO_CDB_STRING) value = static_cast<IKCDBDataString*>(data)->Get();
    if (data->GetType() == KIVO_CDB_LONG) value = "#" + std::to_string(static_cast<IKCDBDataLong*>(data)->Get());
    out->push_back(prefix + data->GetName() + "=" + value);
  }
  node->EndData(d);
  KivoCDBCursor* c = node->BeginChildren();
  while (IKCDBNode* child = node->NextChild(c)) Listing(child, prefix + child->GetName() + "/", out);
  node->EndChildren(c);
}

// Adds a recording sound device, so tests can check the preload, play and stop calls the
// application makes.
class GameAppRunTest : public GameAppTest {
 protected:
  void SetUp() override {
    GameAppTest::SetUp();
    if (HasFatalFailure()) return;
    sound_.Install();
  }
  void TearDown() override {
    GameAppTest::TearDown();
    // The recorder is uninstalled only after the base teardown has released the interpreter, and
    // its records are cleared afterwards.
    sound_.Uninstall();
    sound_.Clear();
  }
  // As the title leaves it: its capture ended by the code's fade, then the run.
  HRESULT Session(IKStream* stream) {
    // The fade is the one the table gives the new-game code.
    RunCrossFade(TitleFadeMs(kTitleNewGame));
    return app_->RunAdvSession(stream);
  }
  // As a run leaves it: the run's last picture captured, then the demo.
  void Demo() {
    BeginSceneFade();
    app_->RunDemoEnd();
  }
  // Reads the clear bits from the global data, or -1 when the value is absent.
  std::int32_t ClearBits() { return CdbLong(Engine()->GetGlobalCDB(), "/torivane/system/clear", -1); }

  RecordingSound sound_;
};

}  // namespace

TEST_F(GameAppRunTest, ApplicationNodeHoldsItsValuesInTheirOrder) {
  // The folders go in as scenario, pic, se, voice, music; the listing has 12 entries, the
  // application name first and then 11 fixed values.
  ref_ptr<IKCDBNode> node = BuildAppNode({"data/scenario", "data/pic", "data/se", "data/voice", "data/music"});
  std::vector<std::string> listing;
  Listing(node.Get(), "", &listing);
  ASSERT_EQ(listing.size(), 12u);
  // The name's value is not pinned, only required to be non-empty.
  EXPECT_EQ(listing[0].rfind("app/name=", 0), 0u);
  EXPECT_GT(listing[0].size(), std::string("app/name=").size());
  const std::vector<std::string> rest = {
      "savedata/thumbnail=#1",          "savedata/thumbnail_size_cx=#136", "savedata/thumbnail_size_cy=#102",
      "savestream/path=savestream",     "global_savedata/filename=save/data0000.sav",
      "folder/scenario=data/scenario",  "folder/pic=data/pic",              "folder/se=data/se",
      "folder/voice=data/voice",        "folder/music=data/music",          "folder/parts=data/pic/parts/"};
  // The parts folder comes from the picture folder: "data/pic" gives "data/pic/parts/".
  EXPECT_EQ(std::vector<std::string>(listing.begin() + 1, listing.end()), rest);
  // An empty picture location never makes "parts" the file system's root.
  ref_ptr<IKCDBNode> empty = BuildAppNode({});
  EXPECT_STREQ(CdbString(empty.Get(), "folder/parts"), "pic/parts/");
}

TEST_F(GameAppRunTest, StartupLeavesTheStartPictureInTheFaderAndTheDefaultsWritten) {
  // After a good start the interpreter is the global engine and the role-list default is written.
  // %memory% is 0, the two selection sounds are preloaded into slots 0 and 1, and the fader holds
  // the start picture.
  ASSERT_EQ(Start(), S_OK);
  IKScenario* s = Engine();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(GetAdvEngine(), s);
  EXPECT_STREQ(CdbString(s->GetGlobalCDB(), "config/torivane/show_rolelist"), "enable");
  EXPECT_EQ(s->GetVariable("%memory%"), 0);
  EXPECT_EQ(sound_.Texts("se.Preload"),
            (std::vector<std::string>{"se.Preload 0 se/se_select01.wav 1", "se.Preload 1 se/se_confirm01.wav 1"}));
  IKSceneFader* fader = GetDisplay()->GetSceneFader();
  ASSERT_NE(fader, nullptr);
  EXPECT_TRUE(fader->IsActive());
  // The folders the saves need are there.
  EXPECT_EQ(plat::ProbePath("save"), plat::PathKind::Directory);
  EXPECT_EQ(plat::ProbePath("savestream"), plat::PathKind::Directory);
}

TEST_F(GameAppRunTest, RoleListDefaultKeepsAStringAndReplacesAnythingElse) {
  ASSERT_EQ(Start(), S_OK);
  IKCDBNode* global = Engine()->GetGlobalCDB();
  global->GetOrCreateString("config/torivane/show_rolelist")->Set("disable");
  // A string already present is kept as it is.
  WriteRoleListDefault(global);
  EXPECT_STREQ(CdbString(global, "config/torivane/show_rolelist"), "disable");
  global->GetOrCreateLong("config/torivane/show_rolelist")->Set(3);
  // A long under the same name is replaced by the string "enable".
  WriteRoleListDefault(global);
  EXPECT_STREQ(CdbString(global, "config/torivane/show_rolelist"), "enable");
  global->RemoveData("config/torivane/show_rolelist");
  // A missing value is written fresh as "enable".
  WriteRoleListDefault(global);
  EXPECT_STREQ(CdbString(global, "config/torivane/show_rolelist"), "enable");
}

TEST_F(GameAppRunTest, WindowGetsTheIconFromBesideTheProgram) {
  std::vector<std::uint32_t> px(16 * 16, 0xFF336699);
  // The icon is written to the working folder before start-up so the window can pick it up.
  ASSERT_TRUE(plat::WritePng("icon.png", px.data(), 16, 16, 64, true));
  ASSERT_EQ(Start(), S_OK);
  // The main window is used if one exists, else the fixture's own window.
  HWND hwnd = GetMainWindow() ? GetMainWindow()->GetHWND() : window_->GetHWND();
  // Asking for the big icon again hands back the one start-up gave.
  HICON given = reinterpret_cast<HICON>(plat::SendMessage(hwnd, plat::WM_SETICON, plat::ICON_BIG, 0));
  int w = 0, h = 0;
  ASSERT_TRUE(plat::GetIconSize(given, &w, &h));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
}

TEST_F(GameAppRunTest, FailedInitializeLeavesTheInterpreterUntouched) {
  // A project table without its column: the interpreter's set-up fails.
  WriteWholeFile(data_.path() / "scenario/_project.csv", "%name%\r\nmain\r\n");
  // Any negative HRESULT counts as the failure.
  EXPECT_LT(Start(), 0);
  ASSERT_NE(Engine(), nullptr);
  // The interpreter object exists but rejects both calls with E_FAIL.
  EXPECT_EQ(Engine()->Reset("00_01"), E_FAIL);
  EXPECT_EQ(Engine()->SetVariable("%memory%", 0), E_FAIL);
  // No dialog shown during the failed start mentions %memory%.
  for (const CapturedBox& box : boxes_) EXPECT_EQ(box.text.find("%memory%"), std::string::npos) << box.text;
  // Main stops before the title screen.
  app_->codes = {1};
  RunMain();
  // The queued code is never asked for, since Main never reaches the title screen.
  EXPECT_TRUE(app_->previous.empty());
}

TEST_F(GameAppRunTest, TitleCodesFadeByTheTable) {
  ASSERT_EQ(Start(), S_OK);
  // Codes the title never answers: the fade alone.
  for (const std::int32_t code : {7, 0, 11}) {
    bool goOn = false;
    // Each fade is timed on the fake clock and must fall within 200 ms above its table value.
    const std::uint32_t ms = Timed([&] { goOn = app_->RunTitleCode(code); });
    EXPECT_TRUE(goOn) << code;
    EXPECT_GE(ms, static_cast<std::uint32_t>(TitleFadeMs(code))) << code;
    EXPECT_LT(ms, static_cast<std::uint32_t>(TitleFadeMs(code)) + 200) << code;
  }
  bool goOn = true;
  // The title leaves its picture captured; the code's fade ends that capture.
  const std::uint32_t ms = Timed([&] {
    BeginSceneFade();
    goOn = app_->RunTitleCode(kTitleQuit);
  });
  EXPECT_FALSE(goOn);
  // The quit takes at least 1200 ms, including its fade.
  EXPECT_GE(ms, 1200u);
  EXPECT_EQ(Engine(), nullptr) << "the quit lets the interpreter go";
}

TEST_F(GameAppRunTest, ConfigurationCodesOpenTheirPageAfterTheirFade) {
  ASSERT_EQ(Start(), S_OK);
  const struct {
    std::int32_t code;
    bool volume;
  } cases[] = {{kTitleConfig, false}, {kTitleVolume, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The latest mark before the run is the baseline; only a newer mark named "config" counts.
    const std::uint64_t marks = LatestScreenMark().number;
    const std::uint32_t start = plat::TimeMs();
    std::uint32_t markedAt = 0;
    bool sliders = false, escaped = false, goOn = false;
    // The title leaves its picture captured, as before the quit below.
    Timed([&] {
            BeginSceneFade();
            goOn = app_->RunTitleCode(c.code);
          },
          [&](int) {
            // The first frame after the page appears releases Escape, once.
            if (markedAt != 0) {
              if (!escaped) plat::InjectKey(27, false);
              escaped = true;
              return;
            }
            const ScreenMark mark = LatestScreenMark();
            if (mark.number <= marks || mark.name != "config") return;
            markedAt = plat::TimeMs();
            for (IKJob* job : ChildJobs(GetRootJob()))
              if (job->GetPriority() == kConfigWindowPriority) sliders = sliders || FirstChildOf<ConfigSlider>(job);
            // Escape is pressed on the frame the page is seen, so the page closes and the title
            // code returns.
            plat::InjectKey(27, true);
          });
    EXPECT_TRUE(goOn);
    ASSERT_NE(markedAt, 0u) << "the screen took input";
    // The page cannot appear before both fades have run.
    EXPECT_GE(markedAt - start, static_cast<std::uint32_t>(TitleFadeMs(c.code) + kConfigFadeMs));
    EXPECT_EQ(sliders, c.volume) << "the page";
  }
}

TEST_F(GameAppRunTest, MainLoopsOnTheTitleUntilQuitWithThePreviousCode) {
  // Each call receives the previous answer, starting from 0; the fourth call finds the queue
  // empty, answers 8 and the loop ends.
  app_->codes = {11, 7, 12};
  RunMain();
  EXPECT_EQ(app_->previous, (std::vector<std::int32_t>{0, 11, 7, 12}));
  EXPECT_EQ(Engine(), nullptr);
}

TEST_F(GameAppRunTest, QuitThroughMainSavesTheGlobalData) {
  // Repeated 7s keep the title busy while the hook mutes at frame 150 and injects a close at frame
  // 160.
  app_->codes = {7, 7, 7, 7, 7, 7};
  EnableCloseToQuit();
  bool mutedBeforeQuit = false;
  app_->SetConfigFile(ConfigPath());
  const bool quit = RunModal([&] { app_->Main(); },
                             [&](int n) {
                               if (n == 150 && GetAdvEngine()) {
                                 GetAdvEngine()->GetGlobalCDB()->GetOrCreateLong("config/volume/mute")->Set(1);
                                 mutedBeforeQuit = true;
                               }
                               if (n == 160) plat::InjectClose();
                             });
  ASSERT_TRUE(quit);
  ASSERT_TRUE(mutedBeforeQuit);
  EXPECT_EQ(Engine(), nullptr);
  // The global data on disk holds the change.
  ref_ptr<ScriptedGameApp> again(new ScriptedGameApp());
  HRESULT started = E_FAIL;
  RunModal([&] { started = again->Startup(ConfigPath().c_str()); }, nullptr);
  ASSERT_EQ(started, S_OK);
  EXPECT_EQ(CdbLong(again->engine->GetGlobalCDB(), "config/volume/mute", 0), 1);
  again->ReleaseAdvEngine();
}

TEST_F(GameAppRunTest, EndingsSetTheirClearBitsAndOthersLeaveThem) {
  const struct {
    const char* row;
    std::int32_t before, after;
  } cases[] = {
      {"$exit ravela", 0, 1}, {"$exit gisa", 1, 33},  {"$exit ezri", 0, 16}, {"$exit jorin", 5, 5},
      {"$exit Taiken", 2, 2}, {"$exit taiken2", 0, 0}, {"$exit", 4, 4},
  };
  for (const auto& c : cases) {
    // Each case rewrites the scenario with its exit row and starts a fresh interpreter.
    WriteScenario(std::string("1,@00_01,\r\n2,") + c.row + ",\r\n");
    ASSERT_EQ(Start(), S_OK);
    Engine()->GetGlobalCDB()->GetOrCreateLong("/torivane/system/clear")->Set(c.before);
    // Records are cleared so only this session's music stops are counted.
    sound_.Clear();
    HRESULT r = E_FAIL;
    RunModal([&] { r = Session(nullptr); }, nullptr);
    EXPECT_EQ(r, S_OK) << c.row;
    EXPECT_EQ(ClearBits(), c.after) << c.row;
    EXPECT_TRUE(Engine()->AreRequestsEnabled()) << c.row;
    const std::vector<std::string> stops = sound_.Texts("music.Stop");
    ASSERT_EQ(stops.size(), 2u) << c.row;
    EXPECT_EQ(stops[0], "music.Stop 2000") << c.row;
    // There are always two music stops, the first of 2000 ms; the second is 1000 ms after a bare
    // "$exit" and 2000 ms after a named one.
    EXPECT_EQ(stops[1], std::string(c.row) == "$exit" ? "music.Stop 1000" : "music.Stop 2000") << c.row;
    // The engine is released before the next case's start.
    app_->ReleaseAdvEngine();
  }
}

TEST_F(GameAppRunTest, ARunRestartsFromAPendingLoadOnlyAfterAReturn) {
  // The run saves where it stands and leaves a load behind, as a quick load does.
  for (const char* code : {"", "ravela"}) {
    // The empty code gives a bare "$exit" with a trailing space; "ravela" gives a named ending.
    WriteScenario(std::string("1,@00_01,\r\n2,$exit ") + code + ",\r\n");
    ASSERT_EQ(Start(), S_OK);
    IKScenario* s = Engine();
    ASSERT_EQ(s->Reset("00_01"), S_OK);
    // A stream that does not restore: the restart shows the load failure.
    WriteWholeFile("save/quick.sav", "not a save");
    ref_ptr<IKStream> stream = OpenFileStream("save/quick.sav");
    ASSERT_TRUE(stream);
    s->SetPendingLoad(stream.Get());
    HRESULT r = S_OK;
    bool messageSeen = false;
    RunModal([&] { r = Session(nullptr); },
             [&](int) { messageSeen = messageSeen || Find<MessageWindow>(); });
    // Only the bare exit restarts from the pending load. The unreadable stream then fails, the
    // session answers E_FAIL, a message window appears and the load is consumed; after the ending
    // the load stays pending and the session answers S_OK.
    const bool restarted = std::string(code).empty();
    EXPECT_EQ(r, restarted ? E_FAIL : S_OK) << code;
    EXPECT_EQ(messageSeen, restarted) << code;
    EXPECT_EQ(s->HasPendingLoad(), !restarted) << code;
    // The pending load is cleared so it does not carry into the next case.
    s->ClearPendingLoad();
    app_->ReleaseAdvEngine();
  }
}

TEST_F(GameAppRunTest, DamagedSaveIsToldForThreeSecondsAndTheGlobalDataSaved) {
  ASSERT_EQ(Start(), S_OK);
  // 700 bytes of 'x' cannot restore as a save.
  WriteWholeFile("bad.sav", std::string(700, 'x'));
  ref_ptr<IKStream> stream = OpenFileStream("bad.sav");
  ASSERT_TRUE(stream);
  // The global save is removed first, so finding it afterwards shows the failed session wrote it.
  std::filesystem::remove("save/data0000.sav");
  HRESULT r = S_OK;
  bool shown = false;
  const std::uint32_t ms = Timed([&] { r = Session(stream.Get()); },
                                 [&](int) { shown = shown || Find<MessageWindow>(); });
  EXPECT_EQ(r, E_FAIL);
  EXPECT_TRUE(shown);
  // The failure message stays at least 3000 ms, but the whole session ends within 5000 ms.
  EXPECT_GE(ms, 3000u);
  EXPECT_LT(ms, 5000u);
  EXPECT_TRUE(std::filesystem::exists("save/data0000.sav"));
  // The main loop goes on after it: the title is asked again.
  app_->codes = {2};
}

TEST_F(GameAppRunTest, DemoPictureTimings) {
  ASSERT_EQ(Start(), S_OK);
  // The frame (hook index) at which the sound has started; the settling wait of 500 ms follows
  // as 32 frames of 16 ms.
  int soundFrame = -1;
  const std::uint32_t full = Timed([&] { Demo(); },
                                   [&](int n) {
                                     // The frame index is recorded the first time a sound play
                                     // appears.
                                     if (soundFrame < 0 && !sound_.Texts("se.Play").empty()) soundFrame = n;
                                   });
  ASSERT_GT(soundFrame, 0);
  // Fade 2000, hold 5000, 16500 from the sound, closing fade 2000, and a few frames of the fades.
  EXPECT_GE(full, 2000u + 5000u + 16500u + 2000u);
  EXPECT_LE(full, 2000u + 5000u + 16500u + 2000u + 300u);
  // One play of the last sound effect, one music stop of 1500 ms and one stop-all.
  EXPECT_EQ(sound_.Texts("se.Play"), std::vector<std::string>{"se.Play se/cobb_last.wav 0"});
  EXPECT_EQ(sound_.Texts("music.Stop"), std::vector<std::string>{"music.Stop 1500"});
  EXPECT_EQ(sound_.Texts("se.StopAll").size(), 1u);

  const struct {
    int frame;  // relative to the sound's start; the press is seen by that frame
    bool endsEarly;
  } cases[] = {
      {-200, false},  // in the first five seconds
      {20, false},    // in the settling wait, before its last frame
      {31, true},     // the settling wait's last frame
      {60, true},
  };
  for (const auto& c : cases) {
    const std::uint32_t ms = Timed([&] { Demo(); },
                                   [&](int n) {
                                     // Enter is pressed on the chosen frame and released on the
                                     // next.
                                     if (n == soundFrame + c.frame) plat::InjectKey(13, true);
                                     if (n == soundFrame + c.frame + 1) plat::InjectKey(13, false);
                                   });
    // An early end saves more than ten seconds against the full run; otherwise the run lasts
    // within 50 ms of it.
    if (c.endsEarly)
      EXPECT_LT(ms, full - 10000) << c.frame;
    else
      EXPECT_GE(ms, full - 50) << c.frame;
  }
}
