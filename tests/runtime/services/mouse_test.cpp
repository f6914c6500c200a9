// KivoMouse: latched buttons, cancelling through capture loss, the wheel, the position, the
// cursor glide and the cursor-hiding job, through injected device events and the fake clock.
#include <vector>

#include "engine/runtime/services/window.h"
#include "tests/support/input_fixture.h"

using namespace plat;

namespace {

// Button indices for GetButton; queries outside 0 to 2 answer 0.
constexpr std::int32_t kLeft = 0, kRight = 1, kMiddle = 2;

// The expected values read as bits. 0x01 marks the press frame, 0x08 a button held past the frame,
// 0x02 the release frame, 0x10 a cancelled press and 0x04 a press from a double-click message. A
// click between frames is therefore 0x01|0x02 = 0x03.
TEST_F(InputTest, ClickBetweenFramesIsPressAndReleaseThenNothing) {
  InjectMouseMove(100, 100);
  InjectButton(kLeft, true);
  InjectButton(kLeft, false);
  Frame();
  EXPECT_EQ(mouse_->GetButton(kLeft), 0x03);
  Frame();
  EXPECT_EQ(mouse_->GetButton(kLeft), 0);

  InjectButton(kMiddle, true);
  Frame();
  EXPECT_EQ(mouse_->GetButton(kMiddle), 0x09);
  // A held button takes mouse capture for the test window, and its release gives it back.
  EXPECT_EQ(GetCapture(), Hwnd());
  Frame();
  EXPECT_EQ(mouse_->GetButton(kMiddle), 0x08);
  InjectButton(kMiddle, false);
  Frame();
  EXPECT_EQ(mouse_->GetButton(kMiddle), 0x02);
  EXPECT_EQ(GetCapture(), nullptr);
  Frame();
  EXPECT_EQ(mouse_->GetButton(kMiddle), 0);
}

TEST_F(InputTest, ReleasingAnotherButtonCancelsTheHeldOne) {
  InjectButton(kLeft, true);
  Frame();
  ASSERT_EQ(mouse_->GetButton(kLeft), 0x09);
  InjectButton(kRight, true);
  InjectButton(kRight, false);
  Frame();
  // Another button's click cancels the held left press. The left button reads 0x10 with no held
  // bit, and capture is dropped.
  EXPECT_EQ(mouse_->GetButton(kLeft), 0x10);
  EXPECT_EQ(mouse_->GetButton(kRight), 0x03);
  EXPECT_EQ(GetCapture(), nullptr);
  InjectButton(kLeft, false);  // its press already ended: no release of its own
  Frame();
  EXPECT_EQ(mouse_->GetButton(kLeft), 0);
}

TEST_F(InputTest, LosingCaptureCancelsHeldButtons) {
  InjectButton(kLeft, true);
  InjectButton(kRight, true);
  Frame();
  ASSERT_EQ(mouse_->GetButton(kRight), 0x09);
  // Focus loss makes the window lose capture, which cancels every held button in the next frame.
  InjectFocus(false);
  Frame();
  EXPECT_EQ(mouse_->GetButton(kLeft), 0x10);
  EXPECT_EQ(mouse_->GetButton(kRight), 0x10);
  InjectFocus(true);
  Frame();
}

TEST_F(InputTest, SecondPressWithoutReleaseCancels) {
  InjectButton(kLeft, true);
  InjectButton(kLeft, true);
  Frame();
  // 0x11 is a press and a cancel in the same frame, and no capture is kept.
  EXPECT_EQ(mouse_->GetButton(kLeft), 0x11);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, DoubleClickMessageCountsAsPress) {
  SendMessage(Hwnd(), WM_LBUTTONDBLCLK, 0, 0);  // the engine's window class never gets these from SDL
  Frame();
  // 0x0C is held plus the double-click bit, with no 0x01 press bit.
  EXPECT_EQ(mouse_->GetButton(kLeft), 0x0C);
}

TEST_F(InputTest, WheelSumsTheFrameDeltas) {
  InjectWheel(1);
  InjectWheel(1);
  InjectWheel(-1);
  Frame();
  // Deltas 1 + 1 − 1 sum to one notch, read as 120. The sum is cleared each frame, and −2 reads as
  // −240.
  EXPECT_EQ(mouse_->GetWheel(), 120);
  Frame();
  EXPECT_EQ(mouse_->GetWheel(), 0);
  InjectWheel(-2);
  Frame();
  EXPECT_EQ(mouse_->GetWheel(), -240);
}

TEST_F(InputTest, ButtonQueriesOutsideRangeOrSuspendedAnswerZero) {
  InjectButton(kLeft, true);
  Frame();
  EXPECT_EQ(mouse_->GetButton(3), 0);
  EXPECT_EQ(mouse_->GetButton(-1), 0);
  // SuspendButtons zeroes button reads only until the next update, where the left button shows as
  // held.
  mouse_->SuspendButtons();
  EXPECT_EQ(mouse_->GetButton(kLeft), 0);
  Frame();
  EXPECT_EQ(mouse_->GetButton(kLeft), 0x08);
}

TEST_F(InputTest, PositionIsPolledAtUpdateInClientCoordinates) {
  InjectMouseMove(120, 80);
  Frame();
  EXPECT_EQ(mouse_->GetPos()[0], 120);
  EXPECT_EQ(mouse_->GetPos()[1], 80);
  EXPECT_TRUE(mouse_->HasMoved());
  Frame();
  EXPECT_FALSE(mouse_->HasMoved());
  // ForceMoved takes effect at the next update and reports movement for that frame only.
  mouse_->ForceMoved();
  EXPECT_FALSE(mouse_->HasMoved());
  Frame();
  EXPECT_TRUE(mouse_->HasMoved());
  Frame();
  EXPECT_FALSE(mouse_->HasMoved());

  // A mouse with no window keeps the position (0, 0) through its update.
  ref_ptr<IKMouse> loose = KivoCreate<IKMouse>(kivo_id::CLSID_KivoMouse);  // no window
  loose->Update(1);
  EXPECT_EQ(loose->GetPos()[0], 0);
  EXPECT_EQ(loose->GetPos()[1], 0);
}

class GlideTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    InjectMouseMove(100, 100);
    Frame();
    Frame();  // settled: HasMoved is false
  }
};

// The logical position jumps to the target at once, and the glide is not counted as movement.
TEST_F(GlideTest, GlideEasesOutOverTwoHundredMs) {
  mouse_->MoveCursor(300, 100, true);
  EXPECT_EQ(mouse_->GetPos()[0], 300);
  EXPECT_FALSE(mouse_->HasMoved());
  const struct {
    std::uint32_t t;
    int x;
  } steps[] = {{0, 100}, {50, 187}, {100, 250}, {150, 287}, {199, 299}, {200, 300}};
  std::uint32_t now = 0;
  for (const auto& s : steps) {
    Frame(s.t - now);
    now = s.t;
    EXPECT_EQ(Cursor().x, s.x) << "at " << s.t;
    EXPECT_EQ(Cursor().y, 100);
    EXPECT_EQ(mouse_->GetPos()[0], 300);
    EXPECT_FALSE(mouse_->HasMoved());
  }
  Frame(100);
  EXPECT_EQ(Cursor().x, 300);
  EXPECT_FALSE(mouse_->HasMoved());
}

TEST_F(GlideTest, MovingTheMouseStopsTheGlide) {
  mouse_->MoveCursor(300, 100, true);
  Frame(0);
  Frame(50);
  ASSERT_EQ(Cursor().x, 187);
  InjectMouseMove(400, 300);
  Frame(16);
  EXPECT_EQ(Cursor().x, 400);  // not pulled back
  // The user's move ends the glide. The position still holds the glide target for this frame and
  // reports the user's position on the next one.
  EXPECT_EQ(mouse_->GetPos()[0], 300);
  Frame(16);
  EXPECT_EQ(mouse_->GetPos()[0], 400);
  EXPECT_EQ(mouse_->GetPos()[1], 300);
  EXPECT_TRUE(mouse_->HasMoved());
  Frame(200);
  EXPECT_EQ(Cursor().x, 400);
}

TEST_F(GlideTest, MoveWithoutGlideIsImmediate) {
  mouse_->MoveCursor(200, 150, false);
  EXPECT_EQ(Cursor().x, 200);
  EXPECT_EQ(Cursor().y, 150);
  Frame();
  EXPECT_EQ(mouse_->GetPos()[0], 200);
  EXPECT_EQ(mouse_->GetPos()[1], 150);
  // A move made by the program, glided or not, never sets HasMoved.
  EXPECT_FALSE(mouse_->HasMoved());
}

TEST_F(GlideTest, MoveCursorIgnoresTargetsOutsideAndUserMovement) {
  const struct {
    int x, y;
  } outside[] = {{800, 10}, {10, 600}, {-1, 10}, {10, -1}};
  for (const auto& p : outside) {
    mouse_->MoveCursor(p.x, p.y, false);
    EXPECT_EQ(Cursor().x, 100) << p.x << "," << p.y;
    EXPECT_EQ(Cursor().y, 100);
  }
  InjectMouseMove(50, 50);
  Frame();
  ASSERT_TRUE(mouse_->HasMoved());
  // Once the user has moved the mouse, MoveCursor is ignored.
  mouse_->MoveCursor(200, 200, false);
  EXPECT_EQ(Cursor().x, 50);

  ref_ptr<IKMouse> loose = KivoCreate<IKMouse>(kivo_id::CLSID_KivoMouse);
  // A mouse with no window ignores MoveCursor too.
  loose->MoveCursor(200, 200, false);
  EXPECT_EQ(Cursor().x, 50);
}

class HideTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Frame();
    mng_ = Mouse()->Manager();
    mng_->OnAttach();  // starts the idle stopwatch
    idle_ = 0;
  }
  // Runs frames up to idle time t (ms since the stopwatch started) and answers whether shown.
  bool At(std::uint32_t t) {
    Frame(t - idle_);
    idle_ = t;
    mng_->Update();
    // ShowCursor(true) returns the new display count, so subtracting 1 gives the count before the
    // call. The following ShowCursor(false) puts the count back.
    const int count = ShowCursor(true) - 1;
    ShowCursor(false);
    EXPECT_EQ(count >= 0, mng_->CursorShown()) << "at " << t;
    return mng_->CursorShown();
  }
  KivoMouse::MouseMng* mng_ = nullptr;
  std::uint32_t idle_ = 0;
};

TEST_F(HideTest, CursorBlinksTwiceThenHides) {
  const struct {
    std::uint32_t t;
    bool shown;
  } timeline[] = {{16, true},    {5000, true},  {5149, true},  {5150, false}, {5299, false}, {5300, true},
                  {5449, true},  {5450, false}, {5599, false}, {5600, false}, {9000, false}};
  for (const auto& s : timeline) EXPECT_EQ(At(s.t), s.shown) << "at " << s.t;

  InjectMouseMove(300, 300);
  EXPECT_TRUE(At(9016));
  EXPECT_TRUE(At(9016 + 5000));  // idle counts again from the movement
  EXPECT_FALSE(At(9016 + 5150));
  mouse_->ResetIdle();
  EXPECT_TRUE(At(9016 + 5200));
}

TEST_F(HideTest, HideDelayZeroNeverHidesAndChangesRestartTheIdleTime) {
  EXPECT_EQ(mng_->HideDelay(), 5000);
  EXPECT_TRUE(At(4000));
  // Setting the same delay does not restart the idle time, so 5200 is already past the first hide
  // at 5150.
  mouse_->SetHideDelay(5000);  // unchanged: no restart
  EXPECT_FALSE(At(5200));
  mouse_->SetHideDelay(0);
  EXPECT_TRUE(At(100000));
  // The new delay restarts the idle time. The first hide comes at 1150, then a show at 1300, and
  // it stays hidden from 1450, so 1700 is hidden.
  mouse_->SetHideDelay(1000);
  EXPECT_TRUE(At(100000 + 1000));
  EXPECT_FALSE(At(100000 + 1700));
}

TEST_F(HideTest, ShowAndHideStepTheDisplayCountPastZero) {
  ShowCursor(false);
  // Two outside calls bring the count down to −2. Showing steps the count up until it is at least
  // 0.
  ShowCursor(false);  // someone else hid it twice: count -2
  EXPECT_FALSE(At(6000));
  mouse_->ResetIdle();
  EXPECT_TRUE(At(6016));  // shown means a count of 0 or more whatever happened before
  EXPECT_TRUE(IsCursorShown());
}

TEST_F(InputTest, DetachingAndDestroyingTakeTheCallbackBack) {
  auto* window = static_cast<KivoWindow*>(window_.Get());
  const std::size_t attached = window->CallbackCount();
  // Detaching removes the mouse's callback from the window, so button events no longer reach it.
  mouse_->Attach(nullptr);
  EXPECT_EQ(window->CallbackCount(), attached - 1);
  InjectButton(kLeft, true);
  Frame();
  EXPECT_EQ(mouse_->GetButton(kLeft), 0);
  InjectButton(kLeft, false);
  Frame();

  ref_ptr<IKMouse> other = KivoCreate<IKMouse>(kivo_id::CLSID_KivoMouse);
  other->Attach(window_.Get());
  EXPECT_EQ(window->CallbackCount(), attached);
  // Releasing the last reference to a mouse takes its callback off the window.
  other.Release();
  EXPECT_EQ(window->CallbackCount(), attached - 1);
  InjectButton(kLeft, true);  // reaches no dead mouse
  InjectButton(kLeft, false);
  Frame();
}

TEST_F(InputTest, HideJobRunsInTheRootJobAndLeavesWithItsMouse) {
  ref_ptr<IKRootJob> root = KivoCreate<IKRootJob>(kivo_id::CLSID_KivoRootJob);
  ASSERT_TRUE(root);
  KivoIfSingleton<IKRootJob>::Set(kivo_id::IID_RootJob, root.Get());
  ref_ptr<IKMouse> other = KivoCreate<IKMouse>(kivo_id::CLSID_KivoMouse);
  other->Attach(window_.Get());
  ref_ptr<IKJob> job(static_cast<KivoMouse*>(other.Get())->Manager());
  auto frame = [&](std::uint32_t ms) {
    Frame(ms);
    other->Update(1);
    root->RunFrame();
  };
  frame(16);
  EXPECT_EQ(job->GetParent(), root.Get());
  EXPECT_EQ(job->GetPriority(), 0);
  // 16 + 52·100 = 5216 ms of idle time falls within the first hidden span, 5150 to 5299, of the
  // timeline above.
  for (int i = 0; i < 52; ++i) frame(100);
  EXPECT_FALSE(IsCursorShown());
  InjectMouseMove(10, 10);
  frame(16);
  EXPECT_TRUE(IsCursorShown());

  other.Release();
  // The job outlives its mouse. Its update still returns S_OK, and the next root frame removes it
  // from the root job.
  EXPECT_EQ(job->Update(), S_OK);  // reads no dead mouse
  root->RunFrame();
  EXPECT_FALSE(job->HasParent());
}

TEST_F(InputTest, FlagsAndCursorBitmap) {
  // A new mouse starts with flag 1 and second flag 0.
  EXPECT_EQ(mouse_->GetFlag(), 1);
  mouse_->SetFlag(7);
  EXPECT_EQ(mouse_->GetFlag(), 7);
  EXPECT_EQ(mouse_->GetSecondFlag(), 0);
  // Each bitmap is freed by the mouse: the leak checker of the sanitizer build watches this.
  EXPECT_TRUE(mouse_->SetCursorBitmap(CreateBitmap(16, 16)));
  EXPECT_TRUE(mouse_->SetCursorBitmap(CreateBitmap(32, 32)));
  // A zero-width request gives no bitmap.
  EXPECT_EQ(CreateBitmap(0, 16), nullptr);
}

}  // namespace
