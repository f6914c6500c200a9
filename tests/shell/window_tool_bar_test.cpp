// The window tool bar: the drop and the leave frame by frame, the pointer band (the title bar
// above the client area included), mute and master volume in the interpreter's global data, the
// quit through the close confirmation and the screen button with the picture swap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/jobs/callback.h"
#include "engine/runtime/app/app_manager.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/parts_button.h"
#include "game/shell/window_tool_bar.h"
#include "platform/event_injection.h"
#include "platform/message_box.h"
#include "platform/display_modes.h"
#include "platform/window.h"
#include "tests/shell/tool_test.h"

namespace {

constexpr int kPriority = 40000;

class WindowToolBarTest : public ToolTest {
 protected:
  void TearDown() override {
    if (bar_) bar_->Detach();
    Frame();
    bar_.Release();
    ToolTest::TearDown();
  }
  WindowToolBar* AddBar() {
    bar_ = ref_ptr<WindowToolBar>(new WindowToolBar());
    Root()->AddChild(bar_.Get(), kPriority);
    Frame();
    return bar_.Get();
  }
  // Brings the bar fully down with the pointer at (x, y) in the band.
  void Drop(int x = 400, int y = 20) {
    MoveTo(x, 0);
    ASSERT_TRUE(RunUntil([&] { return bar_->GetPhase() == WindowToolBar::kShown; }, 40));
    MoveTo(x, y);
  }
  int BgY() { return static_cast<int>(bar_->Background()->GetPosition()[1]); }
  // The centre of a control on screen (the background is at its rest position).
  void PointAt(IKSprite* control) {
    const float* p = control->GetPosition();
    const std::int32_t* s = control->GetSize();
    plat::InjectMouseMove(static_cast<int>(p[0]) + s[0] / 2, static_cast<int>(p[1]) + s[1] / 2);
  }
  void ClickControl(IKSprite* control) {
    PointAt(control);
    Frame();
    plat::InjectButton(0, true);
    Frame();
    plat::InjectButton(0, false);
    Frames(2);
  }
  std::int32_t Global(const char* path) { return CdbLong(engine_->GetGlobalCDB(), path, -99); }
  void SetGlobal(const char* path, std::int32_t v) { engine_->GetGlobalCDB()->GetOrCreateLong(path)->Set(v); }

  ref_ptr<WindowToolBar> bar_;
};

TEST_F(WindowToolBarTest, ThePointerAtTheTopEdgeBringsItDown) {
  AddBar();
  EXPECT_EQ(bar_->GetSize()[0], 800);
  EXPECT_EQ(bar_->GetSize()[1], 10);
  EXPECT_EQ(bar_->GetFlags() & 0x4000u, 0x4000u);
  const struct {
    int x, y;
    bool drops;
  } cases[] = {{400, 10, false}, {400, -11, false}, {-1, 0, false}, {800, 0, false}, {400, 40, false},
               {400, 9, true},   {0, -10, true},    {799, -5, true}, {400, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    bar_->Detach();
    Frame();
    MoveTo(c.x, c.y);  // the pointer is there before the bar comes back
    Root()->AddChild(bar_.Get(), kPriority);
    Frames(2);
    EXPECT_EQ(bar_->GetPhase(), c.drops ? WindowToolBar::kDropping : WindowToolBar::kHidden);
    EXPECT_EQ(bar_->IsVisible(), c.drops ? 1 : 0);
  }
}

TEST_F(WindowToolBarTest, ItDropsWithAShrinkingScaleAndLeavesFading) {
  AddBar();
  MoveTo(400, 0);
  ASSERT_EQ(bar_->GetPhase(), WindowToolBar::kDropping);
  const struct {
    std::uint32_t ms;
    int y;
    float scale;  // 0: no matrix
    int phase;
  } drop[] = {{75, -22, 1.16875f, 2}, {75, -10, 1.075f, 2}, {75, -2, 1.01875f, 2}, {75, 0, 0, 1}};
  EXPECT_EQ(BgY(), -40);
  ASSERT_NE(bar_->Background()->GetMatrix(), nullptr);
  EXPECT_FLOAT_EQ(bar_->Background()->GetMatrix()[0], 1.3f);
  for (const auto& s : drop) {
    Frame(s.ms);
    SCOPED_TRACE(s.ms);
    EXPECT_EQ(bar_->GetPhase(), s.phase);
    EXPECT_EQ(BgY(), s.y);
    const float* m = bar_->Background()->GetMatrix();
    if (s.scale == 0) {
      EXPECT_EQ(m, nullptr);
    } else {
      ASSERT_NE(m, nullptr);
      EXPECT_NEAR(m[0], s.scale, 1e-5);
      EXPECT_NEAR(m[5], s.scale, 1e-5);
    }
  }

  // Below the band the bar stays 1000 ms, then rises and fades over 700 ms.
  MoveTo(400, 40);  // 16 ms since the pointer was last in the band
  Frame(984);
  EXPECT_EQ(bar_->GetPhase(), WindowToolBar::kShown);
  Frame(1);
  ASSERT_EQ(bar_->GetPhase(), WindowToolBar::kLeaving);
  const struct {
    std::uint32_t ms;
    int y, opacity, phase;
  } leave[] = {{175, -3, 235, 3}, {175, -11, 180, 3}, {175, -24, 97, 3}, {175, -40, 255, 0}};
  for (const auto& s : leave) {
    Frame(s.ms);
    SCOPED_TRACE(s.ms);
    EXPECT_EQ(bar_->GetPhase(), s.phase);
    EXPECT_EQ(BgY(), s.y);
    EXPECT_EQ(bar_->Background()->GetOpacity(), s.opacity);
  }
  Frame();
  EXPECT_EQ(bar_->IsVisible(), 0);
}

TEST_F(WindowToolBarTest, ThePointerInTheBandKeepsItDown) {
  AddBar();
  Drop(400, 39);
  for (int i = 0; i < 5; ++i) {
    Frame(900);
    EXPECT_EQ(bar_->GetPhase(), WindowToolBar::kShown);
  }
  MoveTo(400, -10);  // over the title bar
  Frame(900);
  EXPECT_EQ(bar_->GetPhase(), WindowToolBar::kShown);
  MoveTo(820, 10);  // beside the window
  Frame(1000);
  Frame(1);
  EXPECT_EQ(bar_->GetPhase(), WindowToolBar::kLeaving);
}

TEST_F(WindowToolBarTest, MuteTogglesBothWaysAndFollowsTheSetting) {
  SetGlobal("config/volume/master", -3);
  SetGlobal("config/volume/mute", 0);
  AddBar();
  Drop();
  EXPECT_TRUE(bar_->MuteButton()->IsOn()) << "on means sound on";
  EXPECT_EQ(bar_->Slider()->GetValueXRounded(), -3);
  ClickControl(bar_->MuteButton());
  EXPECT_EQ(Global("config/volume/mute"), 1);
  EXPECT_EQ(Global("config/volume/master"), -3) << "muting keeps the master value";
  EXPECT_EQ(bar_->Slider()->GetValueXRounded(), -10) << "muted shows as -10";
  ClickControl(bar_->MuteButton());
  EXPECT_EQ(Global("config/volume/mute"), 0);
  EXPECT_EQ(bar_->Slider()->GetValueXRounded(), -3);
  // Changed elsewhere (the "mute" key): the button follows.
  SetGlobal("config/volume/mute", 5);
  Frames(3);
  EXPECT_FALSE(bar_->MuteButton()->IsOn());
  EXPECT_NE(Global("config/volume/mute"), 0);
  // A master value out of range is shown clamped and not written back.
  SetGlobal("config/volume/mute", 0);
  SetGlobal("config/volume/master", 7);
  Frames(3);
  EXPECT_EQ(bar_->Slider()->GetValueXRounded(), 0);
  EXPECT_EQ(Global("config/volume/master"), 7);
}

// Dragging the knob: each new value is written (and unmutes); holding it on the value last
// written writes nothing, so a mute set meanwhile stays.
TEST_F(WindowToolBarTest, SliderWritesEachNewValueAndNothingForTheSameOne) {
  SetGlobal("config/volume/master", 0);
  SetGlobal("config/volume/mute", 1);
  AddBar();
  Drop();
  ToolBarVolumeSlider* slider = bar_->Slider();
  EXPECT_EQ(slider->GetValueXRounded(), -10) << "muted shows as -10";
  const int left = static_cast<int>(slider->GetPosition()[0]);
  const int mid = static_cast<int>(slider->GetPosition()[1]) + slider->GetSize()[1] / 2;
  const int knob = left + static_cast<int>(slider->GetKnobPosition()[0]) + 2;
  MoveTo(knob, mid);
  plat::InjectButton(0, true);
  Frame();
  std::vector<std::int32_t> written;
  std::int32_t last = Global("config/volume/master");
  for (int x = knob; x <= left + slider->GetSize()[0]; x += 2) {
    MoveTo(x, mid);
    const std::int32_t master = Global("config/volume/master");
    if (master != last) written.push_back(last = master);
  }
  EXPECT_EQ(Global("config/volume/mute"), 0) << "moving the slider turns the sound on";
  EXPECT_EQ(written, (std::vector<std::int32_t>{-9, -8, -7, -6, -5, -4, -3, -2, -1, 0}));
  EXPECT_EQ(bar_->LastVolume(), 0);
  // Still held on 0, the value last written: a mute set now is not undone.
  SetGlobal("config/volume/mute", 1);
  Frames(4);
  EXPECT_EQ(Global("config/volume/mute"), 1);
  plat::InjectButton(0, false);
  Frames(2);
  EXPECT_EQ(Global("config/volume/mute"), 1);
  EXPECT_EQ(slider->GetValueXRounded(), -10);
}

class ToolBarWindowTest : public WindowToolBarTest {
 protected:
  // The application's window commands as its window procedure handles them, recorded.
  long OnMessage(HWND, UINT msg, WPARAM wParam, LPARAM, KivoWindowCallbackInfo& info) {
    if (msg != plat::WM_COMMAND) return 0;
    commands_.push_back(static_cast<int>(wParam & 0xFFFF));
    info.handled = true;
    if (wParam == kCommandFullScreen32) Display()->RequestMode(800, 600, 32, 1);
    if (wParam == kCommandWindow32) Display()->RequestMode(800, 600, 32, 0);
    return 0;
  }
  void SetUp() override {
    WindowToolBarTest::SetUp();
    if (HasFatalFailure()) return;
    callback_ = KivoCreateCallBack_mr5(this, &ToolBarWindowTest::OnMessage);
    window_->AddCallback(callback_.Get());
  }
  void TearDown() override {
    if (window_ && callback_) window_->RemoveCallback(callback_.Get());
    WindowToolBarTest::TearDown();
  }
  std::string ScreenPicture() {
    auto* parts = static_cast<PartsButton*>(bar_->ScreenButton()->GetParts());
    IKBg* picture = nullptr;
    KivoRect r;
    if (!parts || !parts->FrameSprite() || parts->FrameSprite()->GetImage(&picture, &r) < 0 || !picture) return "";
    ref_ptr<IKBg> held = ref_ptr<IKBg>::Adopt(picture);
    return held.Get() == LoadImage(kToolBarWindowPath, 5).Get() ? "win" : "full";
  }

  // Close confirmations asked since the last call.
  int Asked() {
    int n = 0;
    for (const CapturedBox& box : boxes_) n += box.text == "終了してもよろしいですか？";
    boxes_.clear();
    return n;
  }

  std::vector<int> commands_;
  ref_ptr<IKWindowCallback> callback_;
};

TEST_F(ToolBarWindowTest, TheScreenButtonSwitchesModesAndThePictureSwapsTheNextFrame) {
  AddBar();
  Drop();
  EXPECT_EQ(ScreenPicture(), "full");
  PointAt(bar_->ScreenButton());
  Frame();
  plat::InjectButton(0, true);
  Frame();  // on for this frame
  Frame();  // the bar sends the command; the display takes the mode
  EXPECT_EQ(commands_, (std::vector<int>{10002}));
  std::uint8_t full = 0;
  Display()->GetMode(nullptr, nullptr, nullptr, &full);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(ScreenPicture(), "full");
  Frame();
  EXPECT_TRUE(plat::IsFullScreen(Hwnd())) << "the display applied the mode";
  EXPECT_EQ(ScreenPicture(), "win") << "the frame after the change";
  plat::InjectButton(0, false);
  Frames(2);

  // Back to a window with the button, and a change by other means (Alt+Enter) swaps too.
  ClickControl(bar_->ScreenButton());
  EXPECT_EQ(commands_, (std::vector<int>{10002, 10003}));
  EXPECT_EQ(ScreenPicture(), "full");
  Display()->RequestMode(800, 600, 32, 1);
  Frame();
  EXPECT_EQ(ScreenPicture(), "win");
}

TEST_F(ToolBarWindowTest, QuitAsksAndANoLeavesTheBarDown) {
  EnableCloseToQuit();
  AddBar();
  boxAnswer_ = plat::IDCANCEL;
  Asked();
  bool quit = RunModal(
      [&] {
        for (int i = 0; i < 100; ++i) StepFrame();
      },
      [&](int n) {
        if (n == 1) plat::InjectMouseMove(400, 0);
        if (n == 30) PointAt(bar_->QuitButton());
        if (n == 32) plat::InjectButton(0, true);
        if (n == 33) plat::InjectButton(0, false);
      });
  EXPECT_FALSE(quit) << "answered no, the game runs on";
  EXPECT_EQ(Asked(), 1);
  EXPECT_EQ(bar_->GetPhase(), WindowToolBar::kShown);
  EXPECT_FALSE(bar_->QuitButton()->IsOn());

  boxAnswer_ = plat::IDOK;
  quit = RunModal(
      [&] {
        for (int i = 0; i < 100; ++i) StepFrame();
      },
      [&](int n) {
        if (n == 1) PointAt(bar_->QuitButton());
        if (n == 3) plat::InjectButton(0, true);
        if (n == 4) plat::InjectButton(0, false);
      });
  EXPECT_TRUE(quit);
  EXPECT_EQ(Asked(), 1);
}

TEST_F(WindowToolBarTest, FullyDroppedOverASampleBackground) {
  ref_ptr<IKSpriteBg> bg = CreateSpriteBg();
  ref_ptr<IKBg> picture = LoadImage("pic/bg/bg002.lyr", 5);
  ASSERT_TRUE(bg && picture);
  bg->SetImage(picture.Get(), nullptr);
  Root()->AddChild(bg.Get(), 0);
  SetGlobal("config/volume/master", -4);
  AddBar();
  Drop(300, 25);
  Frames(3);
  ExpectFrame("shell/tool_bar_dropped");
}

// Without its pictures the bar still drops and leaves; its controls are empty.
TEST_F(WindowToolBarTest, MissingPicturesLeaveAnEmptyBarThatStillMoves) {
  SetResourceAliases("nopic", "scenario", "se", "voice", "music");
  AddBar();
  boxes_.clear();
  EXPECT_EQ(bar_->ScreenButton()->GetSize()[0], 0);
  MoveTo(400, 0);
  ASSERT_TRUE(RunUntil([&] { return bar_->GetPhase() == WindowToolBar::kShown; }, 40));
  MoveTo(400, 300);
  ASSERT_TRUE(RunUntil([&] { return bar_->GetPhase() == WindowToolBar::kHidden; }, 200));
}

}  // namespace
