// The select window: size, effects, initial focus, blink and pulse, the result and cancelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/ids.h"
#include "game/shell/select_window.h"
#include "game/shell/text_styles.h"
#include "platform/event_injection.h"
#include "tests/shell/dialog_test.h"

namespace {

// Dialog fixture whose helpers build select windows with ids counting from 10 and attach them at
// priority 1002.
class SelectWindowTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The pictures are written only if the base set-up did not fail.
    if (!HasFatalFailure()) WritePictures();
  }
  // Measures a text the way the test expects an item to size it (LargeLight font, 5 and 3 px
  // margins, auto-sized), so window sizes can be checked against it.
  static void ItemSize(const char* text, std::int32_t* w, std::int32_t* h) {
    ref_ptr<KivoTextSprite> s(new KivoTextSprite());
    KivoTextFontInfo info;
    info.Set(font_set::LargeLight, kivo_id::FontSet_DefaultRuby, 0, 10);
    s->SetFontInfo(info);
    s->SetAutoSize(true, true);
    s->SetMargins(5, 3, 5, 3);
    s->SetText(text);
    s->Layout();
    *w = s->GetSize()[0];
    *h = s->GetSize()[1];
  }
  // The first item gets id 10, the next 11, and so on; one frame lets the window lay itself out.
  ref_ptr<SelectWindow> Attached(std::initializer_list<const char*> texts) {
    ref_ptr<SelectWindow> w(new SelectWindow());
    std::int32_t id = 10;
    for (const char* t : texts) w->AddItem(id++, t);
    Root()->AddChild(w.Get(), 1002);
    Frame();
    return w;
  }
};

TEST_F(SelectWindowTest, WindowGrowsWithTheWidestItemAndTheTotalHeight) {
  ref_ptr<SelectWindow> w = Attached({"環境設定", "音量", "閉じる"});
  std::int32_t maxW = 0, total = 0;
  for (const char* t : {"環境設定", "音量", "閉じる"}) {
    std::int32_t iw, ih;
    ItemSize(t, &iw, &ih);
    maxW = std::max(maxW, iw);
    total += ih;
  }
  // Cell 60 x 40 with a 40 x 20 text area.
  EXPECT_EQ(w->GetSize()[0], 60 - 40 + maxW);
  EXPECT_EQ(w->GetSize()[1], 40 - 20 + total);
  // The buttons stack from (10, 8), each directly below the one before.
  std::int32_t y = 8;
  for (std::size_t i = 0; i < 3; ++i) {
    KivoBasicButton* b = w->ItemButton(i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetSize()[0], maxW) << "padded to the widest";
    EXPECT_EQ(b->GetPosition()[0], 10);
    EXPECT_EQ(b->GetPosition()[1], y);
    y += b->GetSize()[1];
  }
  EXPECT_EQ(w->Base().GetFlags(), 0x7001u);

  // With no items only the 20 x 20 frame is left.
  ref_ptr<SelectWindow> empty = Attached({});
  EXPECT_EQ(empty->GetSize()[0], 60 - 40);
  EXPECT_EQ(empty->GetSize()[1], 40 - 20);
}

// Open: 255 * (1 - (1 - t/100)^2), truncated: 111 at 25 ms, 239 at 75 ms. Close: full for 100 ms,
// then 255 * (1 - (t - 100)/50)^2: 163 at 110 ms, 63 at 125 ms, 0 at 150 ms.
TEST_F(SelectWindowTest, OpenAndCloseValues) {
  const struct {
    const char* effect;
    std::int32_t t;
    int opacity;
    bool running;
  } cases[] = {
      {"open", 25, 111, true},   {"open", 50, 191, true},   {"open", 75, 239, true},
      {"open", 100, 255, false}, {"close", 50, 255, true},  {"close", 110, 163, true},
      {"close", 125, 63, true},  {"close", 150, 0, false},
  };
  for (const auto& c : cases) {
    // A fresh window for each case, so every curve starts from the same state.
    ref_ptr<SelectWindow> w = Attached({"a"});
    w->RequestEffect("open");
    Frame();
    if (std::string(c.effect) == "close") {
      // Lets the opening end before the close is asked for.
      Frame(100);
      w->RequestEffect("close");
      Frame();
    }
    Frame(c.t);
    EXPECT_EQ(w->GetOpacity(), c.opacity) << c.effect << " " << c.t;
    EXPECT_EQ(w->IsEffectRunning(), c.running) << c.effect << " " << c.t;
    w->Detach();
  }
}

TEST_F(SelectWindowTest, InitialItemGetsTheFocusOnTheSecondIdleFrame) {
  ref_ptr<SelectWindow> w(new SelectWindow());
  w->AddItem(1, "a");
  w->AddItem(2, "b");
  w->SetInitialItem(2);
  Root()->AddChild(w.Get(), 1002);
  w->RequestEffect("open");
  Frame();
  Frame(100);  // the opening ends
  ASSERT_FALSE(w->IsEffectRunning());
  Frame();
  EXPECT_EQ(w->FocusedItem(), -1) << "the first idle frame";
  Frame();
  Frame();  // the focus given in a frame's step is seen by the next
  EXPECT_EQ(w->FocusedItem(), 2);
  // Index 1 is the item with id 2.
  EXPECT_TRUE(w->ItemButton(1)->HasFocus());
}

TEST_F(SelectWindowTest, ChosenFrameBlinksFromHiddenAndThePulseFollowsTheTimer) {
  const struct {
    std::int32_t t, w;
    double scale;
  } pulses[] = {{500, 100, 1.2}, {0, 100, 1.1}, {1500, 100, 1.0}, {500, 50, 1.4}, {500, 0, 1.0}};
  for (const auto& p : pulses) EXPECT_NEAR(SelectPulseScale(p.t, p.w), p.scale, 1e-4) << p.t << " " << p.w;

  ref_ptr<SelectWindow> w = Attached({"a", "b"});
  w->ItemButton(0)->SetFocus();
  Frame();
  Frame();
  ASSERT_NE(w->FocusFrame(), nullptr);
  // While nothing is chosen, the focus frame has a scale matrix that follows FrameTime.
  ASSERT_TRUE(w->FocusFrame()->GetMatrix() != nullptr) << "pulsing while nothing is chosen";
  EXPECT_NEAR(w->FocusFrame()->GetMatrix()[0], SelectPulseScale(w->FrameTime(), w->FocusFrame()->GetSize()[0]), 1e-4);
  // The blink timer starts only once a result exists.
  EXPECT_FALSE(w->IsFrameTimerStarted());
  w->ItemButton(1)->Click();
  Frame();
  // 11 is the id of the second item.
  EXPECT_EQ(w->GetResult(), 11);
  ASSERT_TRUE(w->IsFrameTimerStarted());
  const struct {
    std::uint32_t ms;
    bool visible;
  } steps[] = {{100, false}, {60, true}, {140, false}, {150, true}};
  for (const auto& s : steps) {
    Frame(s.ms);
    EXPECT_EQ(w->FocusFrame()->IsVisible() != 0, s.visible) << w->FrameTime();
    EXPECT_EQ(w->FocusFrame()->GetMatrix(), nullptr);
  }
  const std::int32_t before = w->FrameTime();
  w->ItemButton(0)->Click();
  Frame();
  EXPECT_EQ(w->GetResult(), 10) << "the first in list order that is on";
  EXPECT_GE(w->FrameTime(), before) << "a later result does not restart the blink";
}

TEST_F(SelectWindowTest, ReturnsTheClickedIdAndAnOutsideClickCancels) {
  // Runs once with a click on an item and once with a click outside the window.
  for (const bool outside : {false, true}) {
    ref_ptr<SelectWindow> w(new SelectWindow());
    w->AddItem(7, "はじめから");
    w->AddItem(8, "閉じる");
    w->SetPosition(300, 200, 0);
    // -2 is never returned, so it shows whether RunSelectWindow returned at all.
    std::int32_t result = -2;
    // The second callback runs with each frame number: the pointer moves on frame 12, is pressed
    // on 14 and released on 15.
    RunModal([&] { result = RunSelectWindow(w.Get(), 1002); },
             [&](int n) {
               if (n == 12) {
                 if (outside)
                   plat::InjectMouseMove(20, 20);
                 else
                   PointAt(w.Get(), w->ItemButton(1));
               }
               if (n == 14) plat::InjectButton(0, true);
               if (n == 15) plat::InjectButton(0, false);
             });
    // The clicked item's id, or -1 when the click fell outside.
    EXPECT_EQ(result, outside ? -1 : 8) << outside;
    Frame();
    // After RunSelectWindow returns and one more frame passes, the root has no children.
    EXPECT_EQ(RootChildren(), 0);
  }
}

}  // namespace
