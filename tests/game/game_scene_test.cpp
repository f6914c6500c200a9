// The game scene over a started game: its local defaults, chapter titles, save information, the
// role commands with their waits, the other-view switch, and the game's system commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/cdb_node.h"
#include "engine/data/cdb_values.h"
#include "game/app/game_rules.h"
#include "game/app/game_scene.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/message_window.h"
#include "game/shell/screen_mark.h"
#include "game/shell/yes_no_dialog.h"
#include "platform/event_injection.h"
#include "tests/game/game_app_fixture.h"
#include "tests/support/test_files.h"

namespace {

// Stands in for the role window: it animates whenever asked, setting "effecting" to 1 for
// five frames starting with the frame after a command. With realWindow the text frame's own role
// window answers (and animates) instead.
class RoleScene final : public GameScene {
 public:
  RoleScene() : GameScene(0) {}
  // With realWindow false the scene's wait logic sees windowAnimates instead of the text frame's
  // own window.
  bool RoleWindowAnimating() override { return realWindow ? GameScene::RoleWindowAnimating() : windowAnimates; }
  // Command's frame hook also reads this flag. When it is false, the hook never toggles
  // "effecting".
  bool windowAnimates = true;
  bool realWindow = false;
};

class GameSceneTest : public GameAppTest {
 protected:
  void SetUp() override {
    GameAppTest::SetUp();
    // If the base fixture failed, going on would drive an engine that was never started.
    if (HasFatalFailure()) return;
    // The scenario has two labels, each followed by $exit, with CRLF row endings.
    WriteScenario("1,@00_01,\r\n2,$exit,\r\n3,@digest,\r\n4,$exit,\r\n");
    ASSERT_EQ(Start(), S_OK);
    ASSERT_EQ(Engine()->Reset("00_01"), S_OK);
    scene_ = ref_ptr<RoleScene>(new RoleScene());
    // The scene is opened inside a modal run and only then bound to the engine with BeginRun.
    // TearDown undoes the two in reverse order.
    RunModal([&] { scene_->Open(); }, nullptr);
    scene_->BeginRun(Engine());
  }
  void TearDown() override {
    if (scene_) {
      scene_->EndRun();
      RunModal([&] { scene_->Close(); }, nullptr);
    }
    // The fixture's reference is dropped before GameAppTest::TearDown, so the app is not torn down
    // under a live scene reference.
    scene_.Release();
    GameAppTest::TearDown();
  }

  IKCDBNode* Local() { return Engine()->GetLocalCDB(); }
  // The default -99 tells an absent value apart from a stored 0.
  std::int32_t LocalLong(const char* path) { return CdbLong(Local(), path, -99); }
  // For example, Step("gisa") reads "/torivane/system/rolewin/step/gisa".
  std::int32_t Step(const char* id) { return LocalLong((std::string("/torivane/system/rolewin/step/") + id).c_str()); }

  // Runs a command row; answers the frames it stepped. The stand-in role window animates for five
  // frames from the first frame after the command, when the scene's stand-in says it will.
  int Command(const char* word, const std::vector<const char*>& params, std::int32_t* result = nullptr) {
    ref_ptr<IKCDBNode> page = CreateCDBNode();
    page->GetOrCreateString("sequence/command")->Set(word);
    IKCDBDataStringArray* list = page->GetOrCreateStringArray("sequence/param");
    // Parameters are stored at indices 0 to n-1 in the order given.
    for (std::size_t i = 0; i < params.size(); ++i) list->Set(params[i], static_cast<std::int32_t>(i));
    // The hook's n is zero-based, so frames = n + 1 counts the frames stepped. It stays 0 when the
    // command returns without stepping a frame.
    int frames = 0, animated = -1;
    std::int32_t r = 0;
    RunModal([&] { r = scene_->OnScriptCommand(page.Get()); },
             [&](int n) {
               frames = n + 1;
               if (!scene_->windowAnimates) return;
               if (animated < 0 && LocalLong("/torivane/system/rolewin/effecting") == 0) animated = n;
               // If animated is 0, "effecting" is 1 from frame 1 and back to 0 at frame 6. A
               // command that waits for it to clear therefore steps at least 6 frames.
               if (animated >= 0 && n == animated + 1) Local()->GetOrCreateLong("/torivane/system/rolewin/effecting")->Set(1);
               if (animated >= 0 && n == animated + 6) Local()->GetOrCreateLong("/torivane/system/rolewin/effecting")->Set(0);
             });
    if (result) *result = r;
    return frames;
  }

  // Runs a system command; the dialog it asks (if any) is answered by a click on yes or the cancel
  // key. *question receives the question asked.
  std::int32_t System(std::int32_t (*command)(const char*, const char*, IKScenario*), bool yes,
                      std::string* question = nullptr) {
    std::int32_t r = 0;
    // seenAt is the first frame on which a YesNoDialog exists, and the question is copied only
    // then. If no dialog ever appears, no input is sent and the command's own result stands.
    int seenAt = -1;
    RunModal([&] { r = command("", "", Engine()); },
             [&](int n) {
               YesNoDialog* d = Find<YesNoDialog>();
               if (!d) return;
               if (seenAt < 0) {
                 seenAt = n;
                 if (question) *question = d->Question();
               }
               // Input starts no earlier than 26 frames after the dialog appears. The pointer
               // moves away at +26 and onto yes at +30, the button is pressed at +32 and released
               // at +33.
               if (yes) {
                 // Away first: a pointer already resting on the button would bring no motion.
                 if (n == seenAt + 26) plat::InjectMouseMove(1, 1);
                 if (n == seenAt + 30) PointAt(d, d->YesButton());
                 if (n == seenAt + 32) plat::InjectButton(0, true);
                 if (n == seenAt + 33) plat::InjectButton(0, false);
               } else {
                 // Key 27 is pressed at +30 and released at +32.
                 if (n == seenAt + 30) plat::InjectKey(27, true);
                 if (n == seenAt + 32) plat::InjectKey(27, false);
               }
             });
    Frames(3);
    return r;
  }

  ref_ptr<RoleScene> scene_;
};

}  // namespace

// On a fresh game, registration overwrites values already present: type, enable and episode go to
// 0 and the title goes to "".
TEST_F(GameSceneTest, PlanesRegistrationWritesTheLocalDefaults) {
  Local()->GetOrCreateLong("/torivane/system/textframe/type")->Set(1);
  Local()->GetOrCreateString("/torivane/system/chaptor/title")->Set("x");
  Local()->GetOrCreateLong("/torivane/system/rolewin/enable")->Set(1);
  Local()->GetOrCreateLong("/torivane/system/rolewin/episode")->Set(4);
  RunModal([&] { scene_->RegisterPlanes(); }, nullptr);
  EXPECT_EQ(LocalLong("/torivane/system/textframe/type"), 0);
  EXPECT_STREQ(CdbString(Local(), "/torivane/system/chaptor/title"), "");
  EXPECT_EQ(LocalLong("/torivane/system/rolewin/enable"), 0);
  EXPECT_EQ(LocalLong("/torivane/system/rolewin/episode"), 0);
}

TEST_F(GameSceneTest, PlanesRegistrationOfALoadedGameKeepsItsValuesAndFillsInTheMissing) {
  Local()->GetOrCreateLong("/torivane/system/textframe/type")->Set(1);
  Local()->GetOrCreateString("/torivane/system/chaptor/title")->Set("x");
  Local()->GetOrCreateLong("/torivane/system/rolewin/enable")->Set(1);
  // With KeepRestoredState, registration keeps the values that are present and creates only the
  // missing ones. The removed episode comes back as 0, and GetData then proves it exists, not
  // merely that it reads the default.
  Local()->RemoveData("/torivane/system/rolewin/episode");
  scene_->KeepRestoredState();
  RunModal([&] { scene_->RegisterPlanes(); }, nullptr);
  EXPECT_EQ(LocalLong("/torivane/system/textframe/type"), 1);
  EXPECT_STREQ(CdbString(Local(), "/torivane/system/chaptor/title"), "x");
  EXPECT_EQ(LocalLong("/torivane/system/rolewin/enable"), 1);
  EXPECT_EQ(LocalLong("/torivane/system/rolewin/episode"), 0) << "absent from the save: the default";
  EXPECT_NE(Local()->GetData("/torivane/system/rolewin/episode"), nullptr);
}

TEST_F(GameSceneTest, ChapterTitleFollowsTheLabelAndStaysWithoutAKey) {
  IKCDBNode* page = Engine()->GetPageNode();
  const struct {
    const char* label;
    const char* key;  // whose title is expected; null: unchanged
  } cases[] = {{"xx_gisa01_b", "gisa01"}, {"ravela01_1_01", "1_01"}, {"12_01", "2_01"}, {"digest", nullptr}};
  for (const auto& c : cases) {
    // The title is reset to "before" on each pass, so a title left over from the previous case
    // cannot make a case pass.
    Local()->GetOrCreateString("/torivane/system/chaptor/title")->Set("before");
    page->GetOrCreateString("/exec_ptr/label")->Set(c.label);
    // The title is taken from the page node's /exec_ptr/label. A label with no key, such as
    // "digest", leaves the old title in place.
    scene_->UpdateChapterTitle();
    EXPECT_STREQ(CdbString(Local(), "/torivane/system/chaptor/title"), c.key ? ChapterTitleForLabel(c.key) : "before")
        << c.label;
  }
}

TEST_F(GameSceneTest, SaveInfoCopiesThePageAndTheChapterWhenThere) {
  Engine()->GetPageNode()->GetOrCreateString("text/text")->Set("page text");
  ref_ptr<IKCDBNode> info = CreateCDBNode();
  // The chapter is copied into the save info only while the local data holds it. The same info
  // node is reused after the title is set.
  Local()->DeleteNode("/torivane/system/chaptor");
  EXPECT_EQ(scene_->WriteSaveInfo(info.Get()), S_OK);
  EXPECT_STREQ(CdbString(info.Get(), "page/text/text"), "page text");
  EXPECT_EQ(info->GetNode("chaptor"), nullptr);
  Local()->GetOrCreateString("/torivane/system/chaptor/title")->Set("chapter");
  EXPECT_EQ(scene_->WriteSaveInfo(info.Get()), S_OK);
  EXPECT_STREQ(CdbString(info.Get(), "chaptor/title"), "chapter");
}

TEST_F(GameSceneTest, OtherViewAndUnknownCommands) {
  std::int32_t r = 0;
  // $otherview_begin returns 1 without stepping a frame and switches the text frame type to 1.
  // $otherview_end sets it back to 0.
  EXPECT_EQ(Command("$otherview_begin", {}, &r), 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(LocalLong("/torivane/system/textframe/type"), 1);
  Command("$otherview_end", {}, &r);
  EXPECT_EQ(LocalLong("/torivane/system/textframe/type"), 0);
  // Unknown words, including the empty one, also return 1 at once, even with a parameter that
  // looks like a format string.
  for (const char* word : {"$f3_logic_main", "$nothing", ""}) {
    EXPECT_EQ(Command(word, {"%s%n"}, &r), 0) << word;
    EXPECT_EQ(r, 1) << word;
  }
}

// A command waits only when it changes enable, episode or a role's step. "NOWAIT" in capitals does
// not count as nowait, so the first show waits. A repeated change, an unknown role, missing
// parameters, a show of the episode already shown and a change while the window is off all return
// at once. Hide keeps the episode. A nowait show updates the state without waiting.
TEST_F(GameSceneTest, RoleCommandsWaitOnlyWhenTheWindowChanges) {
  // Each step runs after the ones before it in one game state.
  const struct {
    const char* word;
    std::vector<const char*> params;
    bool waits;
    std::int32_t enable, episode;
  } steps[] = {
      {"$role_show", {"3", "NOWAIT"}, true, 1, 3},  // "nowait" is case-sensitive
      {"$role_change", {"ravela", "2"}, true, 1, 3},
      {"$role_change", {"ravela", "2"}, false, 1, 3},  // the step it already has
      {"$role_change", {"nobody", "1"}, false, 1, 3},
      {"$role_change", {}, false, 1, 3},
      {"$role_show", {"3"}, false, 1, 3},  // shown already: no change
      {"$role_hide", {}, true, 0, 3},
      {"$role_change", {"gisa", "1"}, false, 0, 3},  // the window is off
      {"$role_show", {}, true, 1, 0},                // no parameters: episode 0
      {"$role_hide", {}, true, 0, 0},
      {"$role_show", {"2", "nowait"}, false, 1, 2},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const auto& s = steps[i];
    const int frames = Command(s.word, s.params);
    if (s.waits) {
      EXPECT_GE(frames, 6) << i << " " << s.word;
      EXPECT_EQ(LocalLong("/torivane/system/rolewin/effecting"), 0) << i;
    } else {
      EXPECT_EQ(frames, 0) << i << " " << s.word;
    }
    EXPECT_EQ(LocalLong("/torivane/system/rolewin/enable"), s.enable) << i;
    EXPECT_EQ(LocalLong("/torivane/system/rolewin/episode"), s.episode) << i;
  }
  // The value reads 0 rather than the absent -99, so the step exists and was reset.
  EXPECT_EQ(Step("gisa"), 0) << "the last new episode reset the steps";
  // No error box naming $role_change is the latest, even after the unknown role and the missing
  // parameters.
  EXPECT_TRUE(boxes_.empty() || boxes_.back().text.find("$role_change") == std::string::npos);
}

TEST_F(GameSceneTest, NewEpisodeResetsTheStepsAndOutOfRangeIsReportedButStored) {
  Command("$role_show", {"2", "nowait"});
  // Steps survive a hide and a show of the same episode 2. A show of episode 4 resets lumiko to 0.
  Command("$role_change", {"lumiko", "3"});
  Command("$role_hide", {});
  Command("$role_show", {"2", "nowait"});
  EXPECT_EQ(Step("lumiko"), 3) << "the same episode keeps the steps";
  Command("$role_show", {"4"});
  EXPECT_EQ(Step("lumiko"), 0);
  boxes_.clear();
  // Episode 7 raises one box captioned "Error" that names the value, yet 7 is still stored. -1 is
  // stored as well.
  Command("$role_show", {"7"});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Error");
  EXPECT_NE(boxes_[0].text.find("(7)"), std::string::npos) << boxes_[0].text;
  EXPECT_EQ(LocalLong("/torivane/system/rolewin/episode"), 7);
  Command("$role_show", {"-1"});
  EXPECT_EQ(LocalLong("/torivane/system/rolewin/episode"), -1);
}

TEST_F(GameSceneTest, RoleListDisabledNeverWaits) {
  // With the global show_rolelist set to "disable", all three commands return without stepping a
  // frame.
  Engine()->GetGlobalCDB()->GetOrCreateString("config/torivane/show_rolelist")->Set("disable");
  EXPECT_EQ(Command("$role_show", {"1"}), 0);
  EXPECT_EQ(Command("$role_change", {"jorin", "2"}), 0);
  EXPECT_EQ(Command("$role_hide", {}), 0);
}

TEST_F(GameSceneTest, HideRightAfterANoWaitShowEndsWhenNothingAnimates) {
  // The window never opened, so it has nothing to close: the wait gives up.
  scene_->windowAnimates = false;
  Command("$role_show", {"1", "nowait"});
  EXPECT_LE(Command("$role_hide", {}), 2);
  EXPECT_LE(Command("$role_show", {"1"}), 2);
}

TEST_F(GameSceneTest, RoleCommandsWaitForTheTextFramesRoleWindow) {
  scene_->windowAnimates = false;
  scene_->realWindow = true;
  // show_rolelist is set to "enable" before registration, so the text frame's role window takes
  // part.
  Engine()->GetGlobalCDB()->GetOrCreateString("config/torivane/show_rolelist")->Set("enable");
  RunModal([&] { scene_->RegisterPlanes(); }, nullptr);
  ASSERT_TRUE(scene_->GetTextFrame() && scene_->GetChoiceMenu());
  EXPECT_EQ(scene_->GetFrameSprite(), scene_->GetTextFrame());
  EXPECT_EQ(scene_->GetAuxSprite(), scene_->GetChoiceMenu());
  RoleWindow* roles = scene_->GetTextFrame()->Roles();
  ASSERT_TRUE(roles);
  // 16 ms frames: the 400 ms opening, the 200 + 400 ms change, the 300 ms closing, each begun the
  // frame after the command.
  const struct {
    const char* word;
    std::vector<const char*> params;
    int minFrames, maxFrames;
    bool closed;
  } steps[] = {
      {"$role_show", {"2"}, 400 / 16, 400 / 16 + 4, false},
      {"$role_change", {"fenne", "1"}, 600 / 16, 600 / 16 + 5, false},
      {"$role_hide", {}, 300 / 16, 300 / 16 + 4, true},
      {"$role_show", {"2", "nowait"}, 0, 0, true},
      {"$role_hide", {}, 1, 2, true},  // it never opened: nothing to wait for
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const auto& s = steps[i];
    const int frames = Command(s.word, s.params);
    EXPECT_GE(frames, s.minFrames) << i << " " << s.word;
    EXPECT_LE(frames, s.maxFrames) << i << " " << s.word;
    EXPECT_EQ(LocalLong("/torivane/system/rolewin/effecting"), 0) << i;
    EXPECT_EQ(roles->IsClosed(), s.closed) << i;
    EXPECT_FALSE(roles->IsEffectRunning()) << i;
  }
  // Unregistering clears the text frame and both sprite getters to null.
  RunModal([&] { scene_->UnregisterPlanes(); }, nullptr);
  EXPECT_EQ(scene_->GetTextFrame(), nullptr);
  EXPECT_EQ(scene_->GetFrameSprite(), nullptr);
  EXPECT_EQ(scene_->GetAuxSprite(), nullptr);
}

TEST_F(GameSceneTest, AutomaticReadingStateIsWritten) {
  IKCDBNode* system = Engine()->GetSystemCDB();
  // The state goes to the system data, not the local data: 1 on begin and 0 on end. The default -1
  // would show it absent.
  scene_->AutoPlayBegin("autoplay_begin", "", Engine());
  EXPECT_EQ(CdbLong(system, "avg/auto_play/state", -1), 1);
  scene_->AutoPlayEnd("autoplay_end", "", Engine());
  EXPECT_EQ(CdbLong(system, "avg/auto_play/state", -1), 0);
}

TEST_F(GameSceneTest, ReturnAsksByTheRecollectionFlag) {
  std::string question;
  // Yes returns 2 and cancel returns 1. With %memory% at 1, the question changes from returning to
  // the title to ending the recollection.
  EXPECT_EQ(System(&game_commands::Return, true, &question), 2);
  EXPECT_EQ(question, kAskReturnToTitle);
  EXPECT_EQ(System(&game_commands::Return, false, &question), 1);
  Engine()->SetVariable("%memory%", 1);
  EXPECT_EQ(System(&game_commands::Return, true, &question), 2);
  EXPECT_EQ(question, kAskEndRecollection);
}

TEST_F(GameSceneTest, QuickLoadHandsTheFileOverOnlyWhenItOpens) {
  std::string question;
  std::filesystem::remove("save/quick.sav");
  // With no file, even yes gives 1 and no pending load.
  EXPECT_EQ(System(&game_commands::QuickLoad, true, &question), 1);
  EXPECT_EQ(question, kAskQuickLoad);
  EXPECT_FALSE(Engine()->HasPendingLoad());
  // The contents are not a save: opening the file is enough for the hand-over. Cancel still gives
  // 1, and only yes gives 2 with a pending load, which is cleared before the test ends.
  WriteWholeFile("save/quick.sav", "whatever is there");
  EXPECT_EQ(System(&game_commands::QuickLoad, false), 1);
  EXPECT_FALSE(Engine()->HasPendingLoad());
  EXPECT_EQ(System(&game_commands::QuickLoad, true), 2);
  EXPECT_TRUE(Engine()->HasPendingLoad());
  Engine()->ClearPendingLoad();
}

TEST_F(GameSceneTest, QuickSaveThatFailsIsToldAndTheRunGoesOn) {
  // No page has been shown: there is nothing to save.
  Engine()->Request("qsave", "");
  bool told = false;
  std::int32_t r = 0;
  // The message window counts if it was seen on any frame. The failed save returns 1, writes no
  // file and drops the pending request.
  RunModal([&] { r = game_commands::QuickSave("qsave", "", Engine()); },
           [&](int) { told = told || Find<MessageWindow>(); });
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(told);
  EXPECT_FALSE(std::filesystem::exists("save/quick.sav"));
  EXPECT_EQ(Engine()->GetPendingRequest(), nullptr);
}

TEST_F(GameSceneTest, DemoDigestJumpsOnYes) {
  // Cancel returns 1 and leaves quit_to_digest absent, so it reads -99. Yes returns 2 and sets it
  // to 1.
  EXPECT_EQ(System(&game_commands::DemoDigest, false), 1);
  EXPECT_EQ(LocalLong("/torivane/system/demo/quit_to_digest"), -99);
  std::string question;
  EXPECT_EQ(System(&game_commands::DemoDigest, true, &question), 2);
  EXPECT_EQ(question, kAskReturnToTitle);
  EXPECT_EQ(LocalLong("/torivane/system/demo/quit_to_digest"), 1);
}

TEST_F(GameSceneTest, ConfigurationCommandsOpenTheScreenGoOnAndForgetTheRequest) {
  for (auto* command : {&game_commands::Config, &game_commands::Volume}) {
    Engine()->Request("config", "");
    const std::uint64_t marks = LatestScreenMark().number;
    int markedAt = -1;
    std::int32_t r = 0;
    RunModal([&] { r = command("", "", Engine()); },
             [&](int n) {
               // The screen counts as open when a screen mark newer than the one taken before
               // appears with the name "config". Key 27 is sent two frames later to close it.
               if (markedAt < 0 && LatestScreenMark().number > marks && LatestScreenMark().name == "config") markedAt = n;
               if (markedAt >= 0 && n == markedAt + 2) plat::InjectKey(27, true);
               if (markedAt >= 0 && n == markedAt + 3) plat::InjectKey(27, false);
             });
    EXPECT_GE(markedAt, 0) << "the screen took input";
    EXPECT_EQ(r, 1);
    // The "config" request made before the command is cleared once the screen closes.
    EXPECT_EQ(Engine()->GetPendingRequest(), nullptr);
  }
}
