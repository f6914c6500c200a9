// The role window: its open, close and role-change curves, the "effecting" handshake the role
// commands wait on, the player's hide button, and the role table.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/role_texts.h"
#include "game/shell/role_window.h"
#include "tests/shell/game_windows_fixture.h"

namespace {

// Fixture for the role window: the role list is switched on, the episode is 2, and a fresh window
// on the fixture's own picture is put in the scene at priority 10, with one frame stepped before
// any test acts.
class RoleWindowTest : public GameWindowsTest {
 protected:
  void SetUp() override {
    // Asked for before GameWindowsTest::SetUp runs, so the base set-up already sees the request
    // when it prepares the data.
    UseOwnPictures();
    GameWindowsTest::SetUp();
    if (HasFatalFailure()) return;
    // With "disable" here the window opens invisibly (see
    // DisabledListOpensAtOnceAndStaysInvisible), so the curve tests need "enable".
    Global()->GetOrCreateString("config/torivane/show_rolelist")->Set("enable");
    // Episode 2 is where speaker "ravela" at step 2 has the role at table index 62.
    SetLocal("/torivane/system/rolewin/episode", 2);
    window_ = ref_ptr<RoleWindow>(new RoleWindow());
    AddToScene(window_.Get(), 10);
    Frame();
  }
  void TearDown() override {
    // Guarded because a fatal failure in SetUp returns before window_ is made; detaching first
    // takes it out of the scene before the reference is dropped.
    if (window_) window_->Detach();
    window_.Release();
    GameWindowsTest::TearDown();
  }
  // Role areas 200 px wide, so the change slides 200 px.
  void WriteOwnPictures() override {
    // The hide area is 28 x 24 (226..254, 6..30), the same size as one cell of the hide button
    // picture.
    std::string layers = "layer %title 0 10 8 250 32\nlayer %hide 0 226 6 254 30\n";
    // Seven role areas, each 200 px wide (x 10..210) and 30 px tall, 36 px apart: for example, i =
    // 1 gives "layer %role 1 10 76 210 106".
    for (int i = 0; i < 7; ++i)
      layers += "layer %role " + std::to_string(i) + " 10 " + std::to_string(40 + 36 * i) + " 210 " +
                std::to_string(70 + 36 * i) + "\n";
    WritePicture("pic/parts/frame/rolewin.lyr", 260, 300, 0xE0203050, layers);
    // 168 px wide in 28 x 24 cells gives 6 cells.
    WritePicture("pic/parts/frame/rolewin_hidebtn.lyr", 168, 24, 0xFFC0C0E0, "cells 28 24 6\n");
  }
  // -1 when the entry is absent, so "never written" differs from the 0 written when an effect
  // ends.
  std::int32_t Effecting() { return CdbLong(Local(), "/torivane/system/rolewin/effecting", -1); }
  float X() { return window_->GetPosition()[0]; }
  float RoleX(std::int32_t i) { return window_->RoleTextSprite(i)->GetPosition()[0]; }

  // Opens the window and lets the slide finish.
  void OpenFully() {
    SetLocal("/torivane/system/rolewin/enable", 1);
    Frame();
    // Fails the test if the slide has not ended within 100 steps.
    ASSERT_TRUE(RunUntil([&] { return !window_->IsEffectRunning(); }, 100));
    // The effecting flag drops to 0 only on the frame after the effect ends, as OpenSlidesIn
    // shows.
    Frame();
  }

  ref_ptr<RoleWindow> window_;
};

// Opacity climbs linearly over 400 ms (255 * t / 400, truncated: 63 at 100 ms). X eases out from
// 600 to 520 as 520 + 80 * (1 - t/400)^2: 565 at 100 ms, 540 at 200 ms, 525 at 300 ms.
TEST_F(RoleWindowTest, OpenSlidesInFromTheRightAndFadesIn) {
  SetLocal("/torivane/system/rolewin/enable", 1);
  Frame();  // the window asks for "open"
  const struct { int t; std::uint8_t opacity; float x; } rows[] = {
      {0, 0, 600}, {100, 63, 565}, {200, 127, 540}, {300, 191, 525}, {400, 255, 520}};
  for (const auto& row : rows) {
    // The 16 ms frame starts the curve at t 0; each later frame adds 100 ms.
    Frame(row.t == 0 ? 16 : 100);
    EXPECT_EQ(window_->GetOpacity(), row.opacity) << "t " << row.t;
    EXPECT_EQ(X(), row.x) << "t " << row.t;
    EXPECT_EQ(Effecting(), 1) << "t " << row.t;
  }
  // One millisecond past the end of the curve ends the effect and clears the flag.
  Frame(1);
  EXPECT_FALSE(window_->IsEffectRunning());
  EXPECT_EQ(Effecting(), 0);
  EXPECT_EQ(window_->IsVisible(), 1);
  EXPECT_EQ(X(), 520);
  EXPECT_FALSE(window_->IsClosed());
}

// The close moves the window 80 px right over 300 ms, quickly at first (44 px by 100 ms) and then
// slowing (only 9 px between 200 and 300 ms).
TEST_F(RoleWindowTest, CloseSlidesOutAndFadesOut) {
  OpenFully();
  SetLocal("/torivane/system/rolewin/enable", 0);
  Frame();
  const struct { int t; float d; } rows[] = {{0, 0}, {100, 44}, {150, 59}, {200, 71}, {300, 80}};
  int last = 0;
  for (const auto& row : rows) {
    // Frame lengths are the gaps between rows (100, 50, 50, 100 ms), so row.t is the time since
    // the close began.
    Frame(row.t == 0 ? 16 : row.t - last);
    last = row.t;
    EXPECT_EQ(X(), 520 + row.d) << "t " << row.t;
    EXPECT_EQ(Effecting(), 1) << "t " << row.t;
  }
  // Fully transparent by 300 ms, but still visible and not closed until one more frame.
  EXPECT_EQ(window_->GetOpacity(), 0);
  Frame(1);
  EXPECT_EQ(window_->IsVisible(), 0);
  EXPECT_EQ(Effecting(), 0);
  EXPECT_TRUE(window_->IsClosed());
}

// Only the changed role's text moves. Out: 200 * (1 - (1 - t/200)^2), truncated: 87 at 50 ms and
// 187 at 150 ms. Back in: 200 * (1 - t/400)^2: 112 at 100 ms and 12 at 300 ms.
TEST_F(RoleWindowTest, ChangedRoleSlidesOutThenTheNewOneSlidesIn) {
  OpenFully();
  // The resting x of role row 1, taken once the opening slide has ended.
  const float home = RoleX(1);
  // Equals the 200 px width of the role areas written in WriteOwnPictures.
  EXPECT_EQ(window_->SlideDistance(), 200);
  // Changing ravela's step is what moves row 1; row 0 stays put.
  SetLocal("/torivane/system/rolewin/step/ravela", 2);
  Frame();  // the idle step sees the change
  const struct { int t; float d; } out[] = {{0, 0}, {50, 87}, {100, 150}, {150, 187}, {200, 200}};
  for (const auto& row : out) {
    Frame(row.t == 0 ? 16 : 50);
    EXPECT_EQ(RoleX(1) - home, row.d) << "change_role, t " << row.t;
    EXPECT_EQ(RoleX(0), home) << "another role stays";
  }
  Frame(1);  // past 200 ms: the texts are refreshed and the second half begins
  EXPECT_STREQ(window_->GetEffectName(), "change_role2");
  const struct { int t; float d; } in[] = {{0, 200}, {100, 112}, {200, 50}, {300, 12}, {400, 0}};
  for (const auto& row : in) {
    Frame(row.t == 0 ? 16 : 100);
    EXPECT_EQ(RoleX(1) - home, row.d) << "change_role2, t " << row.t;
    EXPECT_EQ(Effecting(), 1);
  }
  Frame(1);
  EXPECT_FALSE(window_->IsEffectRunning());
  EXPECT_EQ(Effecting(), 0);
  EXPECT_EQ(RoleX(1), home);
}

TEST_F(RoleWindowTest, HideButtonWritesDisableAndHidesAtOnceWhileStayingOpen) {
  OpenFully();
  ASSERT_EQ(window_->IsVisible(), 1);
  // Stands in for the player pressing the hide button.
  window_->HideButton()->SetOn(true);
  Frame();
  // The press writes "disable" to the global setting and turns the button off again at once.
  EXPECT_STREQ(CdbString(Global(), "config/torivane/show_rolelist"), "disable");
  EXPECT_FALSE(window_->HideButton()->IsOn());
  Frame();
  EXPECT_EQ(window_->IsVisible(), 0) << "hidden from the next frame on";
  // Only hidden: the window stays open, and IsClosed stays false.
  EXPECT_FALSE(window_->IsClosed());
  Frames(3);
  EXPECT_EQ(window_->IsVisible(), 0);
}

// With the list disabled, "open" runs no curve, and the effecting flag is never set to 1.
TEST_F(RoleWindowTest, DisabledListOpensAtOnceAndStaysInvisible) {
  Global()->GetOrCreateString("config/torivane/show_rolelist")->Set("disable");
  SetLocal("/torivane/system/rolewin/enable", 1);
  Frames(2);
  EXPECT_FALSE(window_->IsEffectRunning());
  EXPECT_FALSE(window_->IsClosed());
  EXPECT_EQ(window_->IsVisible(), 0);
  EXPECT_EQ(Effecting(), 0);
}

// Indexes 62 and 195 give roles; 196 and -1 both give an empty string.
TEST_F(RoleWindowTest, RoleTableByEpisodeAndStep) {
  EXPECT_STREQ(RoleText(62), "本音を隠す人");
  EXPECT_STREQ(RoleText(195), "祭りを見届ける者");
  EXPECT_STREQ(RoleText(196), "");
  EXPECT_STREQ(RoleText(-1), "");
  SetLocal("/torivane/system/rolewin/enable", 1);
  // Each row gives speaker name, episode, step key, step and expected role. Steps 4 and -1,
  // episode 7, and a name that does not match its step key all give "".
  const struct { const char* name; std::int32_t episode; const char* id; std::int32_t step; const char* role; } rows[] = {
      {"ラヴェラ", 2, "ravela", 2, "本音を隠す人"},      // index 62
      {"ギサ", 6, "gisa", 3, "祭りを見届ける者"},          // index 195
      {"ジョリン", 0, "jorin", 0, "転入予定の少年"},      // episode 0 has roles too
      {"ラヴェラ", 2, "ravela", 4, ""},
      {"ラヴェラ", 2, "ravela", -1, ""},
      {"ラヴェラ", 7, "ravela", 0, ""},
      {"コッブ", 2, "jorin", 0, ""},
  };
  for (const auto& row : rows) {
    SetLocal("/torivane/system/rolewin/episode", row.episode);
    SetLocal((std::string("/torivane/system/rolewin/step/") + row.id).c_str(), row.step);
    // RoleTextForSpeaker is static and reads the episode and steps from the local data set just
    // above.
    EXPECT_EQ(RoleWindow::RoleTextForSpeaker(row.name), row.role) << row.name << " " << row.step;
  }
  SetLocal("/torivane/system/rolewin/enable", 0);
  SetLocal("/torivane/system/rolewin/episode", 2);
  SetLocal("/torivane/system/rolewin/step/ravela", 2);
  // The same episode and step that gave index 62 above give nothing once enable is 0.
  EXPECT_EQ(RoleWindow::RoleTextForSpeaker("ラヴェラ"), "") << "no roles while the window is off";
}

// Refresh rebuilds the title and role texts from the local data straight away, with no frame
// needed.
TEST_F(RoleWindowTest, RefreshShowsTheThemeOnlyForEpisodesOneToSix) {
  SetLocal("/torivane/system/rolewin/enable", 1);
  SetLocal("/torivane/system/rolewin/episode", 2);
  window_->Refresh();
  EXPECT_FALSE(window_->Title()->Glyphs().empty());
  SetLocal("/torivane/system/rolewin/episode", 0);
  window_->Refresh();
  // Episode 0 leaves the title empty.
  EXPECT_TRUE(window_->Title()->Glyphs().empty());
  EXPECT_FALSE(window_->RoleTextSprite(0)->Glyphs().empty()) << "episode 0 still has roles";
}

}  // namespace
