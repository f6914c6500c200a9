// The backlog window driven frame by frame on the fake clock: lazy filling, the key steps, the
// eased scroll, the empty backlog, the voice at rest, and histories that a save may hold.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/interfaces/input.h"
#include "platform/event_injection.h"
#include "tests/scene/history/history_fixture.h"
#include "tests/support/recording_sound.h"

namespace {

constexpr int kVkUp = 0x26;
constexpr int kVkDown = 0x28;
constexpr int kVkLeft = 0x25;
constexpr int kVkRight = 0x27;
constexpr int kVkEscape = 0x1B;

using AdvHistoryWindow = HistoryTest;

TEST_F(AdvHistoryWindow, FillsTwelveItemsFirstThenThreeAFrame) {
  const ref_ptr<HistoryWindow> w = Open(History(Pages(32)).Get());
  EXPECT_EQ(w->Capacity(), 32);
  std::vector<std::int32_t> filled;
  for (int i = 0; i < 9; ++i) {
    Frame();
    filled.push_back(w->Filled());
  }
  EXPECT_EQ(filled, (std::vector<std::int32_t>{12, 15, 18, 21, 24, 27, 30, 32, 32}));
  // Items stack upwards at the measured height, newest at the bottom.
  ASSERT_GT(w->ItemHeight(), 0);
  for (std::int32_t i = 0; i < 32; ++i) {
    const HistoryItem& item = w->Items()[static_cast<std::size_t>(i)];
    EXPECT_EQ(item.index, i);
    EXPECT_EQ(item.y, -(i + 1) * w->ItemHeight());
  }
  // It opens on the newest page, and only items near the view carry a text sprite.
  EXPECT_EQ(w->Selected(), 0);
  EXPECT_TRUE(w->Items()[0].sprite);
  EXPECT_FALSE(w->Items()[31].sprite);
  w->Detach();
}

TEST_F(AdvHistoryWindow, UpKeyHeldPastASecondStepsByTwo) {
  const ref_ptr<HistoryWindow> w = Open(History(Pages(200)).Get());
  Frames(80);  // every item loaded
  ASSERT_EQ(w->Selected(), 0);
  plat::InjectKey(kVkUp, true);
  std::vector<std::int32_t> steps;
  std::int32_t last = w->Selected();
  for (int i = 0; i < 120; ++i) {  // about two seconds of holding
    Frame();
    if (w->Selected() != last) steps.push_back(w->Selected() - last);
    last = w->Selected();
  }
  plat::InjectKey(kVkUp, false);
  Frame();
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(steps.front(), 1);
  EXPECT_EQ(steps.back(), 2);
  // Once it goes by two it stays so while the key is held.
  const auto firstTwo = std::find(steps.begin(), steps.end(), 2);
  ASSERT_NE(firstTwo, steps.end());
  EXPECT_TRUE(std::all_of(firstTwo, steps.end(), [](std::int32_t s) { return s == 2; }));
  EXPECT_TRUE(std::all_of(steps.begin(), firstTwo, [](std::int32_t s) { return s == 1; }));
  w->Detach();
}

TEST_F(AdvHistoryWindow, JumpFromNewestToOldestAnimatesOnlyTheLastThirtyPixels) {
  const ref_ptr<HistoryWindow> w = Open(History(Pages(32)).Get());
  Frames(10);
  Settle(w.Get());
  ASSERT_EQ(w->Filled(), 32);
  ASSERT_EQ(w->Selected(), 0);
  // Drag the slider's knob from the bottom to the top of its track: the oldest page.
  KivoBasicSlider* slider = w->Slider();
  const float* at = slider->GetPosition();
  const std::int32_t* size = slider->GetSize();
  const float* knob = slider->GetKnobPosition();
  const int x = static_cast<int>(at[0]) + size[0] / 2;
  plat::InjectMouseMove(x, static_cast<int>(at[1] + knob[1]) + 5);
  Frames(2);
  plat::InjectButton(0, true);
  Frames(2);
  plat::InjectMouseMove(x, static_cast<int>(at[1]) - 20);
  Frame();
  plat::InjectButton(0, false);
  std::vector<std::int32_t> scrolls;
  for (int i = 0; i < 40 && w->Selected() != 31; ++i) Frame();
  ASSERT_EQ(w->Selected(), 31);
  // The next frame starts the scroll at its first point.
  Frame();
  const std::int32_t to = w->ScrollTo();
  EXPECT_EQ(to, w->Items()[31].y + w->Items()[31].height / 2);
  EXPECT_EQ(w->ScrollFrom(), to + HistoryWindow::kJumpTail);
  EXPECT_EQ(w->Scroll(), w->ScrollFrom());
  // 400 ms of quadratic ease-out over those 30 pixels, and no further.
  int frames = 0;
  while (w->Scrolling() && frames < 60) {
    scrolls.push_back(w->Scroll());
    Frame();
    ++frames;
  }
  EXPECT_EQ(w->Scroll(), to);
  EXPECT_GE(frames * 16, HistoryWindow::kScrollMs - 16);
  EXPECT_LE(frames * 16, HistoryWindow::kScrollMs + 32);
  for (std::size_t i = 0; i < scrolls.size(); ++i) {
    EXPECT_LE(scrolls[i], to + HistoryWindow::kJumpTail);
    EXPECT_GE(scrolls[i], to);
    if (i > 0) {
      EXPECT_LE(scrolls[i], scrolls[i - 1]);
    }
  }
  // The oldest item now has its text sprite; the newest, far away, has none.
  EXPECT_TRUE(w->Items()[31].sprite);
  EXPECT_FALSE(w->Items()[0].sprite);
  w->Detach();
}

TEST_F(AdvHistoryWindow, EmptyBacklogIgnoresMovesAndStillCloses) {
  struct Case {
    const char* what;
    std::function<void(HistoryWindow*)> close;
  };
  const std::vector<Case> cases = {
      {"escape", [this](HistoryWindow*) { Tap(kVkEscape); }},
      {"right button",
       [this](HistoryWindow*) {
         plat::InjectButton(1, true);
         Frame();
         plat::InjectButton(1, false);
         Frame();
       }},
      {"left", [this](HistoryWindow*) { Tap(kVkLeft); }},
      {"right", [this](HistoryWindow*) { Tap(kVkRight); }},
      {"exit button",
       [this](HistoryWindow* w) {
         const float* p = w->ExitButton()->GetPosition();
         const std::int32_t* s = w->ExitButton()->GetSize();
         plat::InjectMouseMove(static_cast<int>(p[0]) + s[0] / 2, static_cast<int>(p[1]) + s[1] / 2);
         Frames(2);
         plat::InjectButton(0, true);
         Frames(2);
         plat::InjectButton(0, false);
         Frames(2);
       }},
  };
  for (const Case& c : cases) {
    const ref_ptr<HistoryWindow> w = Open(History({}).Get());
    Frames(3);
    for (int vk : {kVkUp, kVkDown, 0x21, 0x22}) Tap(vk);
    plat::InjectWheel(2);
    Frames(2);
    plat::InjectWheel(-2);
    Frames(2);
    EXPECT_EQ(w->Selected(), -1) << c.what;
    EXPECT_EQ(w->Filled(), 0) << c.what;
    EXPECT_FALSE(w->SelectionButton()->IsVisible()) << c.what;
    EXPECT_FALSE(w->CloseRequested()) << c.what;
    c.close(w.Get());
    EXPECT_TRUE(w->CloseRequested()) << c.what;
    w->Detach();
    Frames(2);
    plat::InjectMouseMove(5, 5);
    Frame();
  }
}

TEST_F(AdvHistoryWindow, VoiceReplaysWhereTheReaderMovedNotOnOpening) {
  RecordingSound sound;
  sound.Install();
  Config("config/history/voice_auto_replay", "enable");
  scenario_->GetGlobalCDB()->GetOrCreateLong("config/volume/voice")->Set(0);
  scenario_->GetGlobalCDB()->GetOrCreateLong("config/volume/name/ravela")->Set(-2);
  scenario_->GetGlobalCDB()->GetOrCreateLong("config/volume/name/その他")->Set(-6);
  // Newest: a masked line of ravela's; then a page without voice.
  const std::vector<Entry> entries = {{"？？？", "誰かの声。", "01rvl002_001.wav", "ravela"}, {"", "地の文。"}};
  const ref_ptr<HistoryWindow> w = Open(History(entries).Get());
  Frame();
  Settle(w.Get());
  // At rest on the page just heard, well past the scroll: silent, but the play button enabled.
  Frames(60);
  ASSERT_EQ(w->Selected(), 0);
  EXPECT_TRUE(w->PlayButton()->IsEnabled());
  EXPECT_TRUE(sound.Texts("voice.Play").empty()) << "opening the backlog replays nothing";
  Tap(kVkUp);
  Settle(w.Get());
  ASSERT_EQ(w->Selected(), 1);
  EXPECT_FALSE(w->PlayButton()->IsEnabled());
  EXPECT_TRUE(sound.Texts("voice.Play").empty());
  // Back on the masked line by the reader's move: replayed at ravela's level (-2 steps).
  Tap(kVkDown);
  Settle(w.Get());
  EXPECT_TRUE(w->PlayButton()->IsEnabled());
  EXPECT_EQ(sound.Texts("voice.Play").size(), 1u);
  EXPECT_EQ(sound.Texts("voice.SetLevel"), (std::vector<std::string>{"voice.SetLevel -200"}));
  w->Detach();
  Frame();
}

TEST_F(AdvHistoryWindow, OpeningOnAPageWithoutVoiceDisablesPlay) {
  Config("config/history/voice_auto_replay", "enable");
  const ref_ptr<HistoryWindow> w = Open(History({{"", "地の文。"}, {"？？？", "誰かの声。", "01rvl002_001.wav", "ravela"}}).Get());
  Frame();
  Settle(w.Get());
  EXPECT_FALSE(w->PlayButton()->IsEnabled());
  w->Detach();
  Frame();
}

TEST_F(AdvHistoryWindow, HistoriesFromSavesAreBoundedAndLaidOut) {
  std::string page;
  while (page.size() + 2 <= 4096) page += "あ";
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::int32_t max, num;
    std::int32_t filled;
  };
  const std::vector<Case> cases = {
      {"num past the entries", Pages(5), 20, 40, 5},
      {"negative num", Pages(5), 5, -3, 0},
      {"num past max", Pages(8), 4, 8, 4},
      {"negative max", Pages(3), -1, 3, 0},
      {"entry without anything", {{"", "", "", ""}, {"", "あ"}}, 2, 2, 2},
      {"a 4 KB page", {{"", page}, {"", "短い頁"}}, 2, 2, 2},
  };
  for (const Case& c : cases) {
    const ref_ptr<HistoryWindow> w = Open(History(c.entries, c.max, c.num).Get());
    Frames(12);
    EXPECT_EQ(w->Filled(), c.filled) << c.what;
    Tap(kVkUp);
    Tap(kVkDown);
    Settle(w.Get());
    EXPECT_EQ(w->Selected(), c.filled > 0 ? 0 : -1) << c.what;
    EXPECT_EQ(w->SelectionButton()->IsVisible() != 0, c.filled > 0) << c.what;
    w->Detach();
    Frame();
  }
}

TEST_F(AdvHistoryWindow, MissingPicturesLeaveAWindowThatWorksByKeys) {
  TempDir empty;
  SetDataRoot(empty.str());
  const ref_ptr<HistoryWindow> w = Open(History(Pages(4)).Get());
  Frames(3);
  // The missing pictures' error boxes take the focus a moment; keys count again after it.
  Frames(20);
  Tap(kVkUp);
  Tap(kVkUp);
  Settle(w.Get());
  EXPECT_EQ(w->Selected(), 2);
  Tap(kVkEscape);
  EXPECT_TRUE(w->CloseRequested());
  w->Detach();
  Frame();
}

}  // namespace
