// Buttons driven frame by frame through the root job: status words, values, the focus lock, and
// the state names of the ready-made button.
#include <string>

#include "engine/graphics/widgets/basic_button.h"
#include "engine/graphics/widgets/sprite_parts.h"
#include "tests/support/frame_script.h"

namespace {

using plat::VK_ESCAPE;
using plat::VK_RETURN;
using plat::VK_RIGHT;

// Each test places buttons on the root job and runs scripted frames. After every frame it compares
// the button's status word and an "on"/"off" string, with " locked" added while a focus lock is
// held.
class ButtonTest : public FrameScriptTest {
 protected:
  // A button at (100, 100), 50 x 30, with key navigation; over it (110, 110), off it (300, 300).
  ref_ptr<KivoUIButton> Add(std::int32_t type, bool actOnRelease, int x = 100) {
    // The second argument picks whether the value changes on release (true) or in the press frame
    // (false).
    ref_ptr<KivoUIButton> b(new KivoUIButton(type, actOnRelease));
    b->SetPosition(x, 100, 0);
    b->SetSize(50, 30);
    // An empty navigation set turns on key navigation; with it the focus stays on the button after
    // the pointer leaves, and without it the focus follows the pointer.
    NavigationLinks nav;
    b->SetNavigation(&nav);
    root_->AddChild(b.Get(), 0);
    return b;
  }
  void Run(KivoUIButton* b, const std::vector<ScriptFrame>& frames) {
    FrameScriptTest::Run(
        frames, [b] { return b->GetStatus(); },
        [this, b] {
          std::string s = b->IsOn() ? "on" : "off";
          // Reports any focus lock on the root, not only one held by this button.
          if (root_->GetFocusLock()) s += " locked";
          return s;
        });
  }
};

// (110, 110) lies inside the 50 x 30 box at (100, 100); (300, 300) lies outside every button these
// tests place.
const ScriptEvent kOver = MoveTo(110, 110), kOff = MoveTo(300, 300);

// The first click turns the latch on. The second press and release leave it on, and the release
// frame's status differs from the first release's.
TEST_F(ButtonTest, LatchStaysOnAndItsSecondClickIsNoChange) {
  auto b = Add(KivoUIButton::kLatch, true);
  Run(b.Get(), {{{kOver}, 0x1010, "off"},
                {{ButtonDown()}, 0x112, "off locked"},
                {{}, 0x12, "off locked"},
                {{ButtonUp()}, 0x4211, "on"},
                {{}, 0x11, "on"},
                {{ButtonDown()}, 0x113, "on locked"},
                {{ButtonUp()}, 0x211, "on"}});
}

TEST_F(ButtonTest, ToggleFlipsOnEachClick) {
  auto b = Add(KivoUIButton::kToggle, true);
  Run(b.Get(), {{{kOver}, 0x1010},
                {{ButtonDown()}, 0x112},
                {{ButtonUp()}, 0x4211, "on"},
                {{ButtonDown()}, 0x113},
                {{ButtonUp()}, 0x4210, "off"},
                {{}, 0x10, "off"}});
}

TEST_F(ButtonTest, ActingOnPressChangesInThePressFrame) {
  auto b = Add(KivoUIButton::kLatch, false);
  // With action on press, the value is already on in the press frame while the lock is still held;
  // the release only lets go of the lock.
  Run(b.Get(), {{{kOver}, 0x1010}, {{ButtonDown()}, 0x4113, "on locked"}, {{ButtonUp()}, 0x211, "on"}});
}

// Moving off before releasing cancels the click, so the toggle stays off and the lock ends in the
// release frame.
TEST_F(ButtonTest, ReleasedOffTheButtonIsACancel) {
  auto b = Add(KivoUIButton::kToggle, true);
  Run(b.Get(), {{{kOver}, 0x1010},
                {{ButtonDown()}, 0x112, "off locked"},
                {{kOff}, 0x12, "off locked"},
                {{ButtonUp()}, 0x610, "off"},
                {{}, 0x10, "off"}});
}

TEST_F(ButtonTest, DecideAndCancelKeysPressAndCancel) {
  auto b = Add(KivoUIButton::kToggle, true);
  // One frame runs with the button attached before it takes the focus, so the script's first frame
  // starts focused without any pointer move.
  Step();
  b->SetFocus();
  Run(b.Get(), {{{}, 0x1010},
                {{KeyDown(VK_RETURN)}, 0x112, "off locked"},
                {{}, 0x12},
                {{KeyUp(VK_RETURN)}, 0x4211, "on"},
                {{KeyDown(VK_RETURN)}, 0x113},
                {{KeyDown(VK_ESCAPE)}, 0x611, "on"},  // the value stays
                {{KeyUp(VK_RETURN), KeyUp(VK_ESCAPE)}, 0x11}});
}

TEST_F(ButtonTest, MomentaryIsOnForExactlyOneFrame) {
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "by key" : "by pointer");
    // Each round makes a new button at the same place, so the rounds check the pointer and the key
    // in turn.
    auto b = Add(KivoUIButton::kMomentary, true);
    const ScriptEvent down = byKey ? KeyDown(VK_RETURN) : ButtonDown();
    const ScriptEvent up = byKey ? KeyUp(VK_RETURN) : ButtonUp();
    // The momentary button turns on in the frame after the press and off one frame later, and the
    // release then changes nothing.
    Run(b.Get(), {{{kOver}, 0x1010},
                  {{down}, 0x112, "off locked"},
                  {{}, 0x4211, "on"},
                  {{}, 0x10, "off"},
                  {{up}, 0x10, "off"}});
    // Detaching and moving the pointer away leaves no focus for the next round's button.
    b->Detach();
    Step({kOff});
  }
}

TEST_F(ButtonTest, APressLocksTheFocusUntilItEnds) {
  auto a = Add(KivoUIButton::kLatch, true, 100);
  auto other = Add(KivoUIButton::kLatch, true, 200);
  const ScriptEvent overOther = MoveTo(210, 110);
  // While the press lasts, neither crossing the other button nor the Right key moves the focus.
  // Only the first move after the release hands it to the other button.
  Run(a.Get(), {{{kOver}, 0x1010},
                {{ButtonDown()}, 0x112, "off locked"},
                {{overOther}, 0x12, "off locked"},          // the pointer crosses the other button
                {{KeyDown(VK_RIGHT)}, 0x12, "off locked"},  // and navigation would move right
                {{KeyUp(VK_RIGHT), ButtonUp()}, 0x610, "off"},
                {{MoveTo(211, 110)}, 0x2000, "off"}});
  EXPECT_EQ(root_->GetFocus(), static_cast<IKJob*>(other.Get()));
}

TEST_F(ButtonTest, DisabledButtonNeverPresses) {
  auto b = Add(KivoUIButton::kLatch, false);
  b->Enable(false);
  // The status stays the same in every frame, and no lock or focus is ever taken.
  Run(b.Get(), {{{kOver}, 0x4, "off"}, {{ButtonDown()}, 0x4, "off"}, {{ButtonUp()}, 0x4, "off"}});
  EXPECT_EQ(root_->GetFocus(), nullptr);
}

// A click made inside one frame (0x03) or a press cut in its own frame (0x11) has no later
// release: the press must still end, in the next frame, or the lock would freeze the whole UI.
TEST_F(ButtonTest, PressEndedInItsOwnFrameReleasesTheLockNextFrame) {
  auto b = Add(KivoUIButton::kToggle, true);
  // A press and release inside one frame still ends as a click one frame later. A press cut by the
  // window losing focus ends as a cancel once the window comes back, leaving the value on.
  Run(b.Get(), {{{kOver, ButtonDown(), ButtonUp()}, 0x1112, "off locked"},
                {{}, 0x4211, "on"},
                {{ButtonDown(), ButtonUp()}, 0x113, "on locked"},
                {{kOff}, 0x611, "on"},  // the pointer left before the press ended: a cancel
                {{kOver, ButtonDown(), WindowFocus(false)}, 0x113, "on locked"},
                {{WindowFocus(true)}, 0x611, "on"},
                {{}, 0x11, "on"}});
}

TEST_F(ButtonTest, UnknownTypeIsReportedOnceAndNeverChanges) {
  auto b = Add(5, true);
  // Type 5 is none of the known kinds: presses lock and release as usual but the value never
  // changes, and across two clicks only one box is raised.
  Run(b.Get(), {{{kOver}, 0x1010},
                {{ButtonDown()}, 0x112},
                {{ButtonUp()}, 0x210, "off"},
                {{ButtonDown()}, 0x112},
                {{ButtonUp()}, 0x210, "off"}});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "ボタンタイプが異常");
}

// Records the hooks a game's button overrides.
class HookButton final : public KivoUIButton {
 public:
  HookButton() : KivoUIButton(kToggle, true) {}
  HRESULT OnFocusEnter() override { return Log("enter"); }
  HRESULT OnFocusLeave() override { return Log("leave"); }
  HRESULT OnPress() override { return Log("press"); }
  HRESULT OnRelease(bool cancelled) override { return Log(cancelled ? "cancel" : "release"); }
  HRESULT OnChanged() override { return Log(IsOn() ? "changed:on" : "changed:off"); }
  // Counted rather than logged, so the log holds only the focus, press and value hooks.
  HRESULT UpdateAppearance() override {
    ++appearances;
    return S_OK;
  }
  HRESULT Log(const char* what) {
    // Joins entries with single spaces, with no leading space.
    log += log.empty() ? what : std::string(" ") + what;
    return S_OK;
  }
  std::string log;
  int appearances = 0;
};

TEST_F(ButtonTest, HooksRunInStepAndDetachingLetsGoOfTheLock) {
  ref_ptr<HookButton> b(new HookButton());
  b->SetPosition(100, 100, 0);
  b->SetSize(50, 30);
  root_->AddChild(b.Get(), 0);
  Step({kOver});
  Step({ButtonDown()});
  Step({ButtonUp()});
  Step({ButtonDown()});
  Step({kOff, ButtonUp()});
  // No navigation set is given, so moving away drops the focus and "leave" is logged.
  Step({MoveTo(301, 300)});  // without navigation links the focus goes with the pointer
  EXPECT_EQ(b->log, "enter press release changed:on press cancel leave");
  // Six frames were stepped, and the expected count is six.
  EXPECT_EQ(b->appearances, 6);

  // A direct SetOn outside any frame runs the change hook at once.
  b->SetOn(false);  // a toggle reports turning off too
  EXPECT_EQ(b->log, "enter press release changed:on press cancel leave changed:off");

  Step({kOver});
  Step({ButtonDown()});
  ASSERT_EQ(root_->GetFocusLock(), static_cast<IKJob*>(b.Get()));
  // Detached while holding the lock from this press; the next frame must clear both the lock and
  // the focus.
  b->Detach();
  Step();
  EXPECT_EQ(root_->GetFocusLock(), nullptr);
  EXPECT_EQ(root_->GetFocus(), nullptr);
}

class BasicButtonTest : public ButtonTest {};

TEST_F(BasicButtonTest, PartsShowValueWithDisableOverFocus) {
  ref_ptr<KivoSpriteParts> parts(new KivoSpriteParts());
  parts->SetSize(40, 20);
  // The button takes its size from the parts sprite (40 x 20) and becomes the parts' parent.
  ref_ptr<KivoBasicButton> b(new KivoBasicButton(parts.Get(), KivoUIButton::kLatch, true));
  EXPECT_EQ(b->GetSize()[0], 40);
  EXPECT_EQ(b->GetSize()[1], 20);
  EXPECT_EQ(b->GetParts(), static_cast<IKSpriteParts*>(parts.Get()));
  EXPECT_EQ(parts->GetParent(), static_cast<IKJob*>(b.Get()));
  EXPECT_TRUE(parts->HasState("off"));
  b->SetPosition(100, 100, 0);
  NavigationLinks nav;
  b->SetNavigation(&nav);
  root_->AddChild(b.Get(), 0);

  auto names = [&] {
    std::string s;
    // Joins state names with "|", stopping at the first null name.
    for (std::int32_t i = 0; const char* n = parts->GetStateName(i); ++i) s += (i ? "|" : "") + std::string(n);
    return s;
  };
  FrameScriptTest::Run({{{}, 0x0, "off"},
                        {{kOver}, 0x1010, "focus|off"},
                        {{ButtonDown()}, 0x112, "focus|on"},  // pressing shows "on"
                        {{ButtonUp()}, 0x4211, "focus|on"},
                        {{kOff}, 0x11, "focus|on"}},  // navigation keeps the focus
                       [&] { return b->GetStatus(); }, names);
  // Disabled while on, the parts show "disable|on" and the focus is kept.
  b->Enable(false);
  FrameScriptTest::Run({{{}, 0x15, "disable|on"}}, [&] { return b->GetStatus(); }, names);
  b->SetOn(false);
  // Turned off and with no press holding a lock, the focus can be cleared, and the parts show
  // "disable|off".
  root_->SetFocus(nullptr);  // the lock is free, so the focus can go
  FrameScriptTest::Run({{{}, 0x2004, "disable|off"}}, [&] { return b->GetStatus(); }, names);

  // Another parts sprite takes the place of the first.
  ref_ptr<KivoSpriteParts> second(new KivoSpriteParts());
  second->SetSize(10, 10);
  // After one frame the old parts have no parent and the button's size follows the new 10 x 10
  // parts.
  b->SetParts(second.Get());
  Step();
  EXPECT_FALSE(parts->HasParent());
  EXPECT_EQ(b->GetSize()[0], 10);
  EXPECT_TRUE(second->HasState("off"));
}

}  // namespace
