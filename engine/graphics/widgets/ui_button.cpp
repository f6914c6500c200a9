/*
 * Drives one button each frame through UpdateInput. It records the previous frame's status, starts
 * a press from the pointer or the decide key, and ends that press by EndAsClick or Cancel. It then
 * derives the kOn and kChanged bits and the focus transitions from the difference between the two
 * frames. pressing_, byPointer_ and quickEnd_ carry a press across frames; BeginPress takes the
 * root's focus lock and every path that ends a press releases it.
 */
#include "engine/graphics/widgets/ui_button.h"

#include "engine/interfaces/input.h"
#include "engine/runtime/services/output.h"

namespace {

constexpr const char* kBadType = "ボタンタイプが異常";

// With no mouse, the button reads as having no flags.
std::int32_t PointerButton(IKMouse* mouse) { return mouse ? mouse->GetButton(0) : 0; }

}  // namespace

KivoUIButton::KivoUIButton(std::int32_t type, bool actOnRelease) : type_(type), actOnRelease_(actOnRelease) {}

HRESULT KivoUIButton::OnAttach() {
  pressing_ = false;
  quickEnd_ = QuickEnd::kNone;
  status_ = previousStatus_ = 0;
  return S_OK;
}

HRESULT KivoUIButton::OnDetach() {
  // The lock is held only while a press is open, so it is released only then.
  if (pressing_) LockFocus(false);
  pressing_ = false;
  quickEnd_ = QuickEnd::kNone;
  status_ = previousStatus_ = 0;
  return S_OK;
}

HRESULT KivoUIButton::SetType(std::int32_t type, bool actOnRelease) {
  type_ = type;
  actOnRelease_ = actOnRelease;
  reportedType_ = false;
  return S_OK;
}

HRESULT KivoUIButton::GetType(std::int32_t* type, bool* actOnRelease) {
  if (type) *type = type_;
  if (actOnRelease) *actOnRelease = actOnRelease_;
  return S_OK;
}

void KivoUIButton::SetOn(bool on) {
  if (on == on_) return;
  on_ = on;
  if (on || type_ == kToggle) OnChanged();
}

bool KivoUIButton::CheckType() {
  if (type_ == kLatch || type_ == kToggle || type_ == kMomentary) return true;
  if (!reportedType_) {
    reportedType_ = true;
    // Reported only once, until SetType clears reportedType_.
    SystemError("%s", kBadType);
  }
  return false;
}

void KivoUIButton::Click() {
  if (!CheckType()) return;
  if (type_ == kToggle) {
    on_ = !on_;
    OnChanged();
  } else if (!on_) {
    on_ = true;
    OnChanged();
  }
}

void KivoUIButton::LockFocus(bool lock) {
  IKRootJob* root = GetRoot();
  if (!root) return;
  if (lock)
    root->SetFocusLock(this);
  else if (root->GetFocusLock() == static_cast<IKJob*>(this))
    root->SetFocusLock(nullptr);
}

bool KivoUIButton::PointerOver(IKMouse* mouse) { return mouse && HitTest(mouse->GetPos()); }

void KivoUIButton::BeginPress(bool byPointer, std::int32_t buttonFlags) {
  LockFocus(true);
  pressing_ = true;
  byPointer_ = byPointer;
  // A click made, or a press cut, inside this one frame has no release left to wait for: the
  // press ends in the next frame instead of holding the focus lock for ever.
  quickEnd_ = QuickEnd::kNone;
  // Example: PRESSED and RELEASED without DOWN in the same frame gives kReleased. The next frame
  // then clicks if the pointer is still over the button.
  if (byPointer && !(buttonFlags & KIVO_BUTTON_DOWN))
    quickEnd_ = (buttonFlags & KIVO_BUTTON_RELEASED) ? QuickEnd::kReleased : QuickEnd::kCut;
  OnPress();
  // With actOnRelease false the value changes at the press, and EndAsClick skips Click.
  if (!actOnRelease_) Click();
  status_ |= kPressBegan;
}

void KivoUIButton::EndAsClick() {
  OnRelease(false);
  pressing_ = false;
  quickEnd_ = QuickEnd::kNone;
  if (actOnRelease_) Click();
  status_ |= kPressEnded;
  LockFocus(false);
}

void KivoUIButton::Cancel() {
  OnRelease(true);
  pressing_ = false;
  quickEnd_ = QuickEnd::kNone;
  LockFocus(false);
  status_ |= kPressEnded | kCancelled;
}

bool KivoUIButton::UpdateInput(std::uint32_t state, IKMouse* mouse, IKInput* input) {
  // The frame-to-frame tests below compare status_ with this saved copy.
  previousStatus_ = status_;
  status_ = 0;
  if (state & KIVO_UI_DISABLED) status_ |= kDisabled;
  if (state & KIVO_UI_MARKED) status_ |= kMarked;

  const bool focused = HasFocus();
  if (focused) {
    status_ |= kFocused;
    const std::int32_t button = PointerButton(mouse);
    if (!pressing_) {
      // A press is not also judged as held in the frame it begins.
      if ((button & (KIVO_BUTTON_PRESSED | KIVO_BUTTON_DOUBLE)) && PointerOver(mouse))
        BeginPress(true, button);
      else if (input && (input->GetKeyState(KIVO_KEY_DECIDE) & KIVO_KEYSTATE_PRESSED))
        BeginPress(false, 0);
    } else if (!byPointer_) {
      // The ending checks come before the cancel check.
      if (!input || type_ == kMomentary || (input->GetKeyState(KIVO_KEY_DECIDE) & KIVO_KEYSTATE_RELEASED))
        EndAsClick();
      else if (input->GetKeyState(KIVO_KEY_CANCEL) & KIVO_KEYSTATE_TRIGGER)
        Cancel();
    } else if (!mouse) {
      Cancel();
    } else if (quickEnd_ != QuickEnd::kNone) {
      if (quickEnd_ == QuickEnd::kReleased && PointerOver(mouse))
        EndAsClick();
      else
        Cancel();
    } else if (type_ == kMomentary || (button & KIVO_BUTTON_RELEASED)) {
      // A momentary pointer press ends in the next frame; whether it is a click depends only on
      // the pointer being over the button.
      if (PointerOver(mouse))
        EndAsClick();
      else
        Cancel();
    } else if (button & KIVO_BUTTON_CANCELLED) {
      Cancel();
    }
  }

  if (pressing_) status_ |= kPressing;
  // A momentary button is on for exactly one frame; the reset is not a change.
  if (type_ == kMomentary && (previousStatus_ & kOn))
    on_ = false;
  else if (on_)
    status_ |= kOn;

  if (CheckType()) {
    // Toggle: any change in kOn; other types: only off to on.
    const bool changed = type_ == kToggle ? ((previousStatus_ ^ status_) & kOn) != 0
                                          : !(previousStatus_ & kOn) && (status_ & kOn);
    if (changed) status_ |= kChanged;
  }

  // A press stays open while the button is unfocused, because the press logic above runs only with
  // focus.
  if (!(previousStatus_ & kFocused) && (status_ & kFocused)) {
    status_ |= kFocusArrived;
    OnFocusEnter();
  } else if ((previousStatus_ & kFocused) && !(status_ & kFocused)) {
    status_ |= kFocusLeft;
    OnFocusLeave();
  }
  UpdateAppearance();
  return focused;
}
