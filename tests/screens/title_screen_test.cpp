// The title screen run whole on a copy of the sample game, from input scripts: the codes of the
// six buttons and the pop-up, the fades, the music, the clear bits, golden frames, the quit, and
// a game without its title pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/cdb_values.h"
#include "engine/runtime/object/accessors.h"
#include "game/screens/title_button.h"
#include "game/screens/title_screen.h"
#include "engine/runtime/app/app_manager.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/screen_mark.h"
#include "game/shell/select_window.h"
#include "platform/clock.h"
#include "platform/event_injection.h"
#include "tests/support/menu_test.h"

namespace {

// Path of the Long that the title reads as the clear bits. The bonus case sets it to 1, while an
// absent value or a String under this path leaves the bonus button off.
constexpr char kClear[] = "/torivane/system/clear";

// The trailing newline lets these lines be appended to other script text.
std::string Click(int button) { return "click-layer pic/parts/title/title.lyr %btn " + std::to_string(button) + "\n"; }

class MenuTitleScreenTest : public MenuScreenTest {
 protected:
  // The title's answer (-1 when it gave none); the run in *out.
  std::int32_t RunTitle(const std::string& script, ScreenRun* out = nullptr, std::uint32_t frameMs = 16) {
    std::int32_t code = -1;
    const ScreenRun run = RunScreen([&] { code = RunTitleScreen(0); }, script, 20000, frameMs);
    if (out) {
      *out = run;
    } else {
      EXPECT_EQ(run.error, "");
      EXPECT_FALSE(run.quit);
    }
    return code;
  }

  template <class T>
  std::vector<T*> Under(IKJob* parent) {
    std::vector<T*> found;
    KivoJobEnum* it = parent->BeginChildren();
    while (IKJob* job = parent->NextChild(it))
      if (T* t = dynamic_cast<T*>(job)) found.push_back(t);
    parent->EndChildren(it);
    return found;
  }
  // Matches buttons by their own Index, not by their place among the children.
  TitleButton* Button(int index) {
    for (TitleButton* b : Under<TitleButton>(Root()))
      if (b->Index() == index) return b;
    return nullptr;
  }
  // Jobs under the root at the title's priorities (cover, background, buttons, pop-up).
  int TitleJobsLeft() {
    int n = 0;
    for (IKJob* job : RootJobs()) {
      const std::int32_t p = job->GetPriority();
      n += p == kTitleCoverPriority || p == kTitleBackgroundPriority || p == kTitleButtonPriority ||
           p == kTitlePopupPriority;
    }
    return n;
  }
  SelectWindow* Popup() {
    const std::vector<SelectWindow*> w = Under<SelectWindow>(Root());
    return w.empty() ? nullptr : w.front();
  }

  // What a frame hook saw of the pop-up: whether the settings button was marked while it was
  // open, and the button's state once it had gone.
  struct PopupWatch {
    bool opened = false;
    bool markedWhileOpen = false;
    bool closed = false;
    bool onAfter = true;
    bool markedAfter = true;
  };
  // Installs the frame hook: watches the pop-up and, item >= 0, clicks that item once the pop-up
  // has been idle for 40 frames (so that a script can take a shot of it first).
  void WatchPopup(PopupWatch* watch, int item) {
    idle_ = 0;
    clickStage_ = 0;
    onFrame = [this, watch, item](int) {
      SelectWindow* popup = Popup();
      TitleButton* settings = Button(2);
      if (popup) {
        watch->opened = true;
        if (settings && settings->GetMark()) watch->markedWhileOpen = true;
        if (item >= 0) ClickItem(popup, static_cast<std::size_t>(item));
      } else if (watch->opened && !watch->closed && settings) {
        watch->closed = true;
        watch->onAfter = settings->IsOn();
        watch->markedAfter = settings->GetMark();
      }
    };
  }
  // A click spread over frames. While in stage 0, idle_ counts only frames on which no effect is
  // running. On the 40th such frame the pointer moves to the item's centre, which is the window
  // position plus the button position plus half the button size, and the button is pressed. On the
  // next call the button is released and the stage becomes 2, after which nothing more is done.
  void ClickItem(SelectWindow* popup, std::size_t item) {
    if (clickStage_ == 1) {
      plat::InjectButton(0, false);
      clickStage_ = 2;
    }
    if (clickStage_ != 0 || popup->IsEffectRunning() || ++idle_ < 40) return;
    KivoBasicButton* button = popup->ItemButton(item);
    ASSERT_NE(button, nullptr);
    const float* wp = popup->GetPosition();
    const float* bp = button->GetPosition();
    const std::int32_t* size = button->GetSize();
    plat::InjectMouseMove(static_cast<int>(wp[0] + bp[0]) + size[0] / 2, static_cast<int>(wp[1] + bp[1]) + size[1] / 2);
    plat::InjectButton(0, true);
    clickStage_ = 1;
  }

  int idle_ = 0;
  int clickStage_ = 0;
};

// The expected codes are: button 0 gives 1, button 1 gives 2, button 3 gives 5, button 4 with a
// clear bit gives 6, and button 5 gives 8. Button 2 opens the pop-up, whose first two items give 3
// and 4. Its third item or Escape only closes it, and a later quit gives 8. The after-close checks
// apply only to the cases that end in a quit.
TEST_F(MenuTitleScreenTest, EachEntryAnswersItsCode) {
  const struct {
    const char* what;
    std::string script;
    int popupItem;  // -1: the hook clicks nothing
    std::int32_t clear;
    std::int32_t want;
  } cases[] = {
      {"new game", Click(0), -1, 0, 1},
      {"load", Click(1), -1, 0, 2},
      {"gallery", Click(3), -1, 0, 5},
      {"bonus, with a clear bit", Click(4), -1, 1, 6},
      {"quit", Click(5), -1, 0, 8},
      {"settings, 環境設定", Click(2), 0, 0, 3},
      {"settings, 音量設定", Click(2), 1, 0, 4},
      {"settings, 閉じる, then quit", Click(2) + "wait 2000\n" + Click(5), 2, 0, 8},
      {"settings, Escape, then quit", Click(2) + "wait 500\nkey escape\nwait 1000\n" + Click(5), -1, 0, 8},
  };
  int runs = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Global()->GetOrCreateLong(kClear)->Set(c.clear);
    PopupWatch watch;
    WatchPopup(&watch, c.popupItem);
    EXPECT_EQ(RunTitle("screen title\n" + c.script), c.want);
    ++runs;
    if (watch.opened) {
      EXPECT_TRUE(watch.markedWhileOpen) << "the settings button is marked while the pop-up is open";
      if (c.want == 8) {
        EXPECT_TRUE(watch.closed);
        EXPECT_FALSE(watch.onAfter) << "the settings button is off again";
        EXPECT_FALSE(watch.markedAfter);
      }
    }
    // Clearing the hook and finishing the pending fade leaves the next case a fresh start.
    onFrame = nullptr;
    FinishPendingFade();
  }
  // The music: once per call, never stopped, still playing.
  const std::vector<std::string> plays = sound_.Texts("music.Play");
  EXPECT_EQ(plays, std::vector<std::string>(static_cast<std::size_t>(runs), "music.Play music/BGM01.wav 1 0 0 0"));
  EXPECT_TRUE(sound_.Texts("music.Stop").empty());
  ASSERT_NE(GetMusicMng(), nullptr);
  EXPECT_TRUE(GetMusicMng()->IsPlaying());
}

// The hook records each span during which the fader is busy but not active, in milliseconds, and
// the time the title's mark first appears. A reference cross fade of 160 ms supplies the fourth
// span, and its excess over 160 ms is the overhead taken off the first three. For example, a
// reference of 192 ms gives an overhead of 32, so a measured 632 ms counts as 600. Each fade must
// then be within 16 ms, one frame at the default pace.
TEST_F(MenuTitleScreenTest, FadesInOverSixHundredTwelveHundredAndFourHundredMs) {
  struct Span {
    std::uint32_t from, to;
  };
  std::vector<Span> fades;
  bool running = false;
  std::uint32_t markedAt = 0;
  // Only marks numbered after this one count, so a mark left over from earlier does not.
  const std::uint64_t marksBefore = LatestScreenMark().number;
  onFrame = [&](int) {
    IKSceneFader* fader = Display()->GetSceneFader();
    const bool now = fader->IsBusy() && !fader->IsActive();
    const std::uint32_t t = plat::TimeMs();
    if (now && !running) fades.push_back(Span{t, t});
    if (!now && running) fades.back().to = t;
    running = now;
    const ScreenMark mark = LatestScreenMark();
    if (markedAt == 0 && mark.number > marksBefore && mark.name == "title") markedAt = t;
  };
  EXPECT_EQ(RunTitle("screen title\n" + Click(0)), 1);
  FinishPendingFade();
  // The fader takes a few frames of its own around a transition: measured the same way on a
  // plain cross fade of known length, they are taken off.
  RunScreen([] {
    BeginSceneFade();
    RunCrossFade(160);
    StepFrame();  // seen not busy
  }, "");
  ASSERT_EQ(fades.size(), 4u);
  const std::int32_t overhead = static_cast<std::int32_t>(fades[3].to - fades[3].from) - 160;
  const std::int32_t want[] = {600, 1200, 400};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::int32_t length = static_cast<std::int32_t>(fades[i].to - fades[i].from) - overhead;
    EXPECT_LE(std::abs(length - want[i]), 16) << "fade " << i << " lasts " << length << " ms";
  }
  // The title's mark must not appear before the third fade has ended.
  EXPECT_GE(markedAt, fades[2].to) << "the screen takes input after the last fade";
  EXPECT_NE(debug_.find("[screen] title"), std::string::npos);
}

// The hook records each label's leftmost x. The script hovers the pointer over each button in turn
// for 300 ms, which is long enough for every slide to finish, so each minimum must equal that
// button's offset. The clear bit enables the bonus button so that it slides too.
TEST_F(MenuTitleScreenTest, EachLabelSlidesByItsOffsetWhileFocused) {
  Global()->GetOrCreateLong(kClear)->Set(1);
  std::int32_t leftmost[6] = {0, 0, 0, 0, 0, 0};
  onFrame = [&](int) {
    for (TitleButton* b : Under<TitleButton>(Root()))
      leftmost[b->Index()] = std::min(leftmost[b->Index()], static_cast<std::int32_t>(b->Label()->GetPosition()[0]));
  };
  std::string script = "move 5 5\nscreen title\n";
  for (int i = 0; i < 6; ++i) {
    const KivoPoint p = LayerCentre("pic/parts/title/title.lyr", "%btn", i);
    script += "move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nwait 300\n";
  }
  EXPECT_EQ(RunTitle(script + Click(5)), 8);
  const std::int32_t want[6] = {-31, -69, -40, -45, -45, -39};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(leftmost[i], want[i]) << "button " << i;
}

// An absent value and a String under the path both count as no clear bit. Afterwards a Long
// holding 0 must exist there.
TEST_F(MenuTitleScreenTest, WithoutAClearBitTheBonusButtonIsOff) {
  const struct {
    const char* what;
    bool asString;
  } cases[] = {{"absent", false}, {"not a Long", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Global()->RemoveData(kClear);
    if (c.asString) Global()->GetOrCreateString(kClear)->Set("1");
    std::int32_t labelCell = -1;
    onFrame = [&](int) {
      if (TitleButton* bonus = Button(4)) labelCell = bonus->Label()->CurrentFrame();
    };
    EXPECT_EQ(RunTitle("screen title\n" + Click(4) + "wait 500\n" + Click(5)), 8) << "the bonus click changes nothing";
    EXPECT_EQ(labelCell, 2) << "the label shows its disabled cell";
    IKCDBDataLong* bits = GetLongData(Global(), kClear);
    ASSERT_NE(bits, nullptr) << "a Long is made";
    EXPECT_EQ(bits->Get(), 0);
    onFrame = nullptr;
    FinishPendingFade();
  }
}

// Item 1 is clicked only after 40 idle frames, which is later than the shot taken 400 ms after the
// click, so the run returns 4. The shot taken afterwards through PlayScript shows the capture held
// on leaving. Finishing the fade and running one frame then lets the title's jobs leave the tree.
TEST_F(MenuTitleScreenTest, GoldenFrames) {
  const KivoPoint first = LayerCentre("pic/parts/title/title.lyr", "%btn", 0);
  PopupWatch watch;
  WatchPopup(&watch, 1);
  const std::string script = "move 5 5\nscreen title\nwait 100\nshot title_rest\nmove " + std::to_string(first.x) + " " +
                             std::to_string(first.y) + "\nwait 200\nshot title_focus0\n" + Click(2) +
                             "wait 400\nshot title_popup\n";
  EXPECT_EQ(RunTitle(script), 4);
  onFrame = nullptr;
  ExpectPng(ShotPath("title_rest"), "screens/title_rest");
  ExpectPng(ShotPath("title_focus0"), "screens/title_focus0");
  ExpectPng(ShotPath("title_popup"), "screens/title_popup");
  // The capture held on leaving: the title without the pop-up, whose close effect had ended.
  EXPECT_EQ(PlayScript("shot title_leaving\n", ShotFolder()), "");
  ExpectPng(ShotPath("title_leaving"), "screens/title_leaving");
  FinishPendingFade();
  Frame();
  EXPECT_EQ(TitleJobsLeft(), 0) << "no sprite of the title is left in the tree";
}

// The close line quits the run while the pop-up is open. One more frame must leave no pop-up, no
// title buttons and no job at the title's priorities.
TEST_F(MenuTitleScreenTest, AQuitWithThePopupOpenLeavesTheTreeClean) {
  ScreenRun run;
  RunTitle("screen title\n" + Click(2) + "wait 500\nclose\n", &run);
  EXPECT_TRUE(run.quit);
  EXPECT_EQ(run.error, "");
  Frame();
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_TRUE(Under<TitleButton>(Root()).empty());
  EXPECT_EQ(TitleJobsLeft(), 0);
}

// Even with the title's picture folder removed, the key sequence still reaches the quit code 8.
TEST_F(MenuTitleScreenTest, WithoutTheTitlePicturesKeysStillQuit) {
  std::filesystem::remove_all(DataFolder("archive/pic") / "parts" / "title");
  EXPECT_EQ(RunTitle("screen title\nkey down\nwait 100\nkey enter\n"), 8);
}

TEST_F(MenuTitleScreenTest, WaitingForAScreenThatNeverComesFailsAtItsLine) {
  ScreenRun run;
  RunTitle("screen title\nscreen nowhere\n", &run, 100);
  EXPECT_EQ(run.error, "line 2: the screen \"nowhere\" did not take input within 60 s");
  EXPECT_TRUE(run.quit);
}

}  // namespace
