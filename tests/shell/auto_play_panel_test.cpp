// The auto-play panel: the speed slider against its setting, "stop" as one request and "next" as
// the presenter's advance.
#include <gtest/gtest.h>

#include "game/shell/auto_play_panel.h"
#include "platform/event_injection.h"
#include "tests/shell/game_windows_fixture.h"

namespace {

class AutoPlayPanelTest : public GameWindowsTest {
 protected:
  // Returns early on a fatal failure in the base setup so that nothing is built on a broken
  // fixture. Requests are enabled on s_ so that the stop button's request can be seen. The panel
  // is opened, and two frames run before each test starts.
  void SetUp() override {
    GameWindowsTest::SetUp();
    if (HasFatalFailure()) return;
    s_->SetRequestsEnabled(true);
    panel_ = ref_ptr<AutoPlayPanel>(new AutoPlayPanel());
    panel_->SetPosition(560, 250, 0);
    AddToScene(panel_.Get(), 300);
    panel_->RequestEffect("open");
    Frames(2);
  }
  void TearDown() override {
    if (panel_) panel_->Detach();
    panel_.Release();
    GameWindowsTest::TearDown();
  }
  // If the setting is absent, this reads 99, a value that none of these tests expects.
  std::int32_t Speed() { return CdbLong(Global(), "config/avg/autoplay_speed", 99); }
  // Drags the knob to x on the screen.
  void DragKnobTo(int x) {
    AutoPlaySlider* slider = panel_->Slider();
    const SpriteDrawState* s = slider->GetDrawState();
    const float* knob = slider->GetKnobPosition();
    const int y = static_cast<int>(s->y + knob[1]) + 15;
    plat::InjectMouseMove(static_cast<int>(s->x + knob[0]) + 15, y);
    Frame();
    plat::InjectButton(0, true);
    Frame();
    plat::InjectMouseMove((static_cast<int>(s->x + knob[0]) + 15 + x) / 2, y);
    Frame();
    plat::InjectMouseMove(x, y);
    Frames(2);
    plat::InjectButton(0, false);
    Frames(2);
  }

  ref_ptr<AutoPlayPanel> panel_;
};

// Dragging past the right end writes -5 and past the left end writes 5.
TEST_F(AutoPlayPanelTest, SliderEndsWriteTheSpeed) {
  ASSERT_TRUE(panel_->IsOpen());
  DragKnobTo(799);
  EXPECT_EQ(Speed(), -5) << "the right end";
  DragKnobTo(0);
  EXPECT_EQ(Speed(), 5) << "the left end";
}

// When the setting changes from 5 to -2, the knob must move right and show -2, with no write back
// to the setting.
TEST_F(AutoPlayPanelTest, KnobFollowsASpeedWrittenElsewhere) {
  Global()->GetOrCreateLong("config/avg/autoplay_speed")->Set(5);
  Frame();
  const float left = panel_->Slider()->GetKnobPosition()[0];
  Global()->GetOrCreateLong("config/avg/autoplay_speed")->Set(-2);
  Frame();
  EXPECT_EQ(panel_->Slider()->GetValueXRounded(), -2);
  EXPECT_GT(panel_->Slider()->GetKnobPosition()[0], left);
  EXPECT_EQ(Speed(), -2) << "following the setting writes nothing back";
}

// frameAndCount clears the pending request on every frame, so each post is counted separately.
// Exactly one stop is allowed across the press, the release and five more frames. Next, by
// contrast, is seen through the scene's advance flag.
TEST_F(AutoPlayPanelTest, StopPostsOneRequestAndNextEndsThePageWait) {
  int stops = 0;
  auto frameAndCount = [&] {
    Frame();
    if (const char* pending = s_->GetPendingRequest()) {
      if (std::string(pending) == "autoplay_end") ++stops;
      s_->ClearPendingRequest();
    }
  };
  const SpriteDrawState* s = panel_->StopButton()->GetDrawState();
  plat::InjectMouseMove(static_cast<int>(s->x) + s->width / 2, static_cast<int>(s->y) + s->height / 2);
  frameAndCount();
  plat::InjectButton(0, true);
  frameAndCount();
  plat::InjectButton(0, false);
  for (int i = 0; i < 5; ++i) frameAndCount();
  EXPECT_EQ(stops, 1);

  EXPECT_FALSE(scene_->AdvanceRequested());
  ClickOn(panel_->NextButton());
  EXPECT_TRUE(scene_->AdvanceRequested());
}

// After the close effect, the panel and its next button must be hidden, and the focus that was on
// the button must be gone from the root.
TEST_F(AutoPlayPanelTest, CloseHidesThePanelAndDropsTheFocus) {
  panel_->NextButton()->SetFocus();
  Frame();
  panel_->RequestEffect("close");
  Frame();
  EXPECT_FALSE(panel_->IsOpen());
  EXPECT_EQ(panel_->IsVisible(), 0);
  EXPECT_EQ(panel_->NextButton()->IsVisible(), 0);
  EXPECT_EQ(Root()->GetFocus(), nullptr);
}

}  // namespace
