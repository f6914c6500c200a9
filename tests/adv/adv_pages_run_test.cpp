// The real interpreter plays the sample label "pages" through the presenter and the plain
// windows; keys and clicks come through the platform on the keys the scenario binds.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/interfaces/display.h"
#include "engine/runtime/object/accessors.h"
#include "platform/event_injection.h"
#include "tests/adv/adv_fixture.h"
#include "tests/support/recording_sound.h"

namespace {

constexpr int kEnter = 13;
constexpr int kCtrl = 17;

std::int32_t CurrentLine(IKScenario* s) { return CdbLong(s->GetPageNode(), "exec_ptr/lineno"); }

IKSceneFader* Fader() { return GetDisplay() ? GetDisplay()->GetSceneFader() : nullptr; }

}  // namespace

class AdvPagesRun : public AdvPageTest {
 protected:
  // Presses Enter once on each page whose text is complete (its wait mark shown), except on the
  // lines given; on the menu, clicks the item at index pick.
  void ClickThrough(std::set<std::int32_t> noClick, int pick) {
    clicker_ = ref_ptr<FrameProbe>(new FrameProbe([this, noClick, pick] {
      const std::int32_t line = CurrentLine(scenario_.Get());
      if (menu_ && menu_->HasParent() && !menu_->IsEffectRunning() && !menuClicked_ && menu_->ItemCount() > 0) {
        menuClicked_ = true;
        const KivoRect r = menu_->ItemRect(static_cast<std::size_t>(pick));
        ClickAt(0, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        return;
      }
      if (line == lastClicked_ || noClick.count(line) || !window_ || !window_->WaitMarkOn()) return;
      lastClicked_ = line;
      KeyAt(50, kEnter);
    }));
    Root()->AddChild(clicker_.Get(), -99);
  }
  void TearDown() override {
    if (clicker_) clicker_->Detach();
    clicker_.Release();
    AdvPageTest::TearDown();
  }

  ref_ptr<FrameProbe> clicker_;
  std::int32_t lastClicked_ = -1;
  bool menuClicked_ = false;
};

TEST_F(AdvPagesRun, EachPageEndsTheWayItsFlagSaysAndTheChoiceFollowsItsJump) {
  GiveWindows();
  RecordingSound sound;
  sound.Install();
  scenario_->GetGlobalCDB()->GetOrCreateString("config/avg/music_over_voice")->Set("down");
  // "page,1500" is left to its timer; "w" gets clicks all through its 700 ms and ignores them.
  ClickThrough({3}, 1);
  bool sevenStarted = false;
  ref_ptr<FrameProbe> waitClicks(new FrameProbe([&] {
    if (!sevenStarted && CurrentLine(scenario_.Get()) == 7) {
      sevenStarted = true;
      RepeatKey(0, 100, 6, kEnter);
    }
  }));
  Root()->AddChild(waitClicks.Get(), -98);
  std::uint32_t sevenBegan = 0, sevenEnded = 0;
  ref_ptr<FrameProbe> timer(new FrameProbe([&] {
    const std::int32_t line = CurrentLine(scenario_.Get());
    if (line == 7 && !sevenBegan && window_->TextSprite()->RevealStart() != 0) sevenBegan = plat::TimeMs();
    if (line == 8 && sevenBegan && !sevenEnded) sevenEnded = plat::TimeMs();
  }));
  Root()->AddChild(timer.Get(), -97);
  EXPECT_TRUE(Play("pages"));
  waitClicks->Detach();
  timer->Detach();

  const std::vector<std::string> expected = {
      "page :0 idle 1",          // the run's redraw
      "page pages:2 click 1",    "page pages:3 auto 1",  "page pages:4 click 1",  "page pages:5 click 1",
      "page pages:6 click 1",    "page pages:7 auto 1",  "page pages:8 auto 1",   "page pages:9 auto 1",
      "page pages:10 auto 1",    "page pages:11 click 1", "page pages:12 click 1", "page pages:13 idle 1",
      "page pages:14 click 1",   "page pages:15 click 1", "page pages:16 click 1", "page pages:17 click 1",
      "page pages:18 click 1",   "menu 1 2",             "page pages.p_two:24 click 1"};
  EXPECT_EQ(scene_->lines, expected);
  EXPECT_EQ(ExitCode(), "");
  // The "w" page waited its 700 ms despite the clicks.
  EXPECT_GE(sevenEnded - sevenBegan, 700u);
  // The music: 1 looping, its level changed, 2 from the table's 1200 ms at -500, then stopped.
  std::vector<std::string> music;
  for (const std::string& t : sound.Texts("music."))
    if (t.rfind("music.SetLevel", 0) != 0) music.push_back(t);
  EXPECT_EQ(music, (std::vector<std::string>{"music.Play music/bgm01.wav 1 0 700 0",
                                             "music.SetPieceLevel 0", "music.SetPieceLevel -800",
                                             "music.Play music/bgm02.wav 0 0 700 1200", "music.SetPieceLevel -500",
                                             "music.Stop 700"}));
  // The voiced page: opened, started, lowered the music, stopped with the page's 300 ms fade.
  const std::vector<std::string> voice = sound.Texts("voice.");
  EXPECT_NE(std::find(voice.begin(), voice.end(), "voice.Open voice/01rvl002_001.wav 0"), voice.end());
  EXPECT_NE(std::find(voice.begin(), voice.end(), "voice.Stop 300"), voice.end());
  // The system job's level every frame, and 1000 below it under the voice.
  std::map<int, int> levels;
  for (const std::string& t : sound.Texts("music.SetLevel")) ++levels[std::stoi(t.substr(15))];
  int usual = 0;
  for (const auto& [level, count] : levels)
    if (count > levels[usual]) usual = level;
  EXPECT_GT(levels[usual - 1000], 0) << "no level 1000 below " << usual;
}

TEST_F(AdvPagesRun, PausePageKeepsItsTextForTheNextPage) {
  GiveWindows();
  ClickThrough({3}, 0);
  std::map<std::int32_t, std::size_t> glyphsAtStart;
  ref_ptr<FrameProbe> probe(new FrameProbe([&] {
    const std::int32_t line = CurrentLine(scenario_.Get());
    if (!glyphsAtStart.count(line)) glyphsAtStart[line] = window_->TextSprite()->Glyphs().size();
  }));
  Root()->AddChild(probe.Get(), -98);
  EXPECT_TRUE(Play("pages"));
  probe->Detach();
  // When page 6 began, page 5's text (a pause page) was still in the window; page 5 itself began
  // on an empty window.
  EXPECT_GT(glyphsAtStart[6], 0u);
  EXPECT_EQ(glyphsAtStart[5], 0u);
  EXPECT_EQ(scene_->lines.back(), "page pages.p_one:21 click 1");
}

TEST_F(AdvPagesRun, HeldCtrlOnlyHurriesUnreadPagesAndSkipsThemOnceRead) {
  GiveWindows();
  scenario_->GetGlobalCDB()->GetOrCreateString("config/avg/message_skip")->Set("readonly");
  ClickThrough({}, 2);
  At(0, [] { plat::InjectKey(kCtrl, true); });
  EXPECT_TRUE(Play("pages"));
  // Unread: nothing is skipped, every page that takes clicks waited for one.
  for (const std::string& line : scene_->lines) EXPECT_EQ(line.find(" skip "), std::string::npos) << line;
  EXPECT_EQ(scene_->lines.back(), "page pages.p_three:27 click 1");

  scene_->lines.clear();
  lastClicked_ = -1;
  // The second play ends at the menu.
  ref_ptr<FrameProbe> quitter(new FrameProbe([this] {
    if (menu_->HasParent() && !menu_->IsEffectRunning() && !scenario_->GetPendingRequest())
      scenario_->Request("quit", nullptr);
  }));
  Root()->AddChild(quitter.Get(), -98);
  EXPECT_TRUE(Play("pages")) << ::testing::PrintToString(scene_->lines);
  quitter->Detach();
  int skipped = 0;
  for (const std::string& line : scene_->lines) skipped += line.find(" skip ") != std::string::npos;
  // Read now: the plain pages go by the skip; "s" and "pause,false" stop it and wait for a click.
  EXPECT_GE(skipped, 10);
  EXPECT_NE(std::find(scene_->lines.begin(), scene_->lines.end(), "page pages:4 click 1"), scene_->lines.end());
  EXPECT_NE(std::find(scene_->lines.begin(), scene_->lines.end(), "page pages:5 click 1"), scene_->lines.end());
  At(0, [] { plat::InjectKey(kCtrl, false); });
  Frames(2);
}

TEST_F(AdvPagesRun, QuitRequestedWhileTheMenuIsOpenClosesItAndEndsTheRun) {
  GiveWindows();
  ClickThrough({3}, 0);
  menuClicked_ = true;  // no click on the menu: a quit comes instead
  ref_ptr<FrameProbe> quitter(new FrameProbe([this] {
    if (menu_->HasParent() && !menu_->IsEffectRunning() && !scenario_->GetPendingRequest())
      scenario_->Request("quit", nullptr);
  }));
  Root()->AddChild(quitter.Get(), -98);
  EXPECT_TRUE(Play("pages"));
  quitter->Detach();
  ASSERT_FALSE(scene_->lines.empty());
  EXPECT_EQ(scene_->lines.back(), "menu 2 -1");
  EXPECT_FALSE(menu_->HasParent());
  EXPECT_EQ(ExitCode(), "");
}

TEST_F(AdvPagesRun, GoldenFramesOfTheRevealTheWaitMarkTheHiddenWindowTheLiftedWindowAndTheMenu) {
  GiveWindows();
  ClickThrough({3}, 1);
  std::set<std::string> taken;
  std::uint32_t revealAt = 0, liftedAt = 0, markSeen = 0, menuSeen = 0;
  ref_ptr<FrameProbe> camera(new FrameProbe([&] {
    const std::int32_t line = CurrentLine(scenario_.Get());
    const std::uint32_t now = plat::TimeMs();
    auto shoot = [&](const char* name) {
      if (taken.insert(name).second) ExpectPageFrame(name);
    };
    if (line == 2 && !revealAt && window_->TextSprite()->RevealStart() != 0) revealAt = now;
    if (revealAt && now >= revealAt + 300) shoot("text_half_revealed");
    if (line == 11 && window_->WaitMarkOn() && !markSeen) markSeen = now;
    if (markSeen && now > markSeen) shoot("complete_with_wait_mark");
    if (line == 14) shoot("hidden_window");
    // The window over a transition that does not wait: lifted above the fader while the page
    // waits, and on screen half way through the second's cross fade.
    if (line == 14 && scene_->IsWindowLifted() && !liftedAt) liftedAt = now;
    if (liftedAt && now >= liftedAt + 500 && scene_->IsWindowLifted() && Fader() && Fader()->IsBusy())
      shoot("window_over_transition");
    if (menu_->HasParent() && !menu_->IsEffectRunning() && !menuSeen) menuSeen = now;
    if (menuSeen && now > menuSeen) shoot("menu_open");
  }));
  Root()->AddChild(camera.Get(), 1000);
  EXPECT_TRUE(Play("pages"));
  camera->Detach();
  EXPECT_EQ(taken.size(), 5u);
  EXPECT_NE(liftedAt, 0u);
  EXPECT_FALSE(scene_->IsWindowLifted());
}
