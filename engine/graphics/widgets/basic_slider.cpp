/*
 * Keeps a two-axis slider's position as fractions normX_ and normY_ of each axis range.
 * UpdateInput turns pointer drags and arrow keys into new fractions; Recompute limits them to
 * 0..1, snaps them to the step and derives the knob offsets inside the track and the values;
 * Update then places the knob and sets the parts states. A drag saves the fractions so a cancel
 * can restore them, and holds the root's focus lock until it ends.
 */
#include "engine/graphics/widgets/basic_slider.h"

#include <cmath>

#include "engine/graphics/widgets/sprite_parts.h"
#include "engine/interfaces/input.h"

namespace {

// Virtual keys of the mouse buttons, read as keys: left, right, middle.
constexpr std::int32_t kMouseKeys[] = {1, 2, 4};
constexpr std::int32_t kShiftKey = 16;

// v limited to min..max and rounded to the nearest step from the lower end (halves up).
float Snap(float v, float min, float max, float step) {
  // A zero step returns v as it is, unlimited; min and max may come in either order. Example with
  // lo 0, hi 10, step 3: v 7.4 leaves r 1.4 and gives 6, v 7.6 leaves r 1.6 and gives 9.
  if (step == 0) return v;
  const float lo = std::fmin(min, max), hi = std::fmax(min, max);
  if (v <= lo) return lo;
  if (v >= hi) return hi;
  const float d = v - lo;
  const float r = std::fmod(d, step);
  const float s = r < step * 0.5f ? lo + d - r : lo + d + (step - r);
  return s < lo ? lo : s > hi ? hi : s;
}

// Limited to 0..1; anything that is not a number reads as 0.
float Unit(float n) { return n >= 0 ? (n > 1 ? 1 : n) : 0; }

// The position of one axis snapped to the range, as a fraction of it.
float SnapNorm(float norm, float min, float max, float step) {
  // Equal bounds give 0. Example: range 0..10, step 1, norm 0.34 is value 3.4, snapped to 3,
  // fraction 0.3.
  if (min == max) return 0;
  return (Snap(min + norm * (max - min), min, max, step) - min) / (max - min);
}

// The knob travels the track length less its own size; track 0..200, knob 20 and norm 0.5 give 0 +
// lround(180 * 0.5) = 90.
std::int32_t KnobOffset(std::int32_t from, std::int32_t to, std::int32_t knob, float norm) {
  const float span = static_cast<float>(std::int64_t{to} - from - knob);
  return static_cast<std::int32_t>(from + std::lround(span * norm));
}

// The inverse of KnobOffset: the fraction at which the knob's centre lies under p.
float PointerNorm(float p, std::int32_t from, std::int32_t to, std::int32_t knob) {
  // Same track: p 100 gives (100 - 10 - 0) / 180 = 0.5. The result is not limited here; Recompute
  // clamps it through Unit.
  const std::int64_t span = std::int64_t{to} - from - knob;
  if (span == 0) return 0;
  return (p - static_cast<float>(knob / 2) - static_cast<float>(from)) / static_cast<float>(span);
}

}  // namespace

// A missing knob is replaced by a 1x1 parts sprite so knob_ is never null; the bar becomes a child
// at priority 0, the knob at 1, and the knob's size is read once here.
KivoBasicSlider::KivoBasicSlider(IKSpriteParts* bar, IKSpriteParts* knob, bool fineWithShift)
    : fineWithShift_(fineWithShift) {
  if (bar) {
    bar_.Assign(bar);
    AddChild(bar, 0);
  }
  if (knob) {
    knob_.Assign(knob);
  } else {
    knob_ = ref_ptr<IKSpriteParts>(new KivoSpriteParts());
    knob_->SetSize(1, 1);
  }
  AddChild(knob_.Get(), 1);
  const std::int32_t* knobSize = knob_->GetSize();
  knobWidth_ = knobSize[0];
  knobHeight_ = knobSize[1];
  if (bar) base_.SetSize(bar->GetSize());
  SetTrackRect(nullptr);
}

HRESULT KivoBasicSlider::SetSize(std::int32_t width, std::int32_t height) {
  // With a bar the size stays the bar's and the call is ignored with S_OK; otherwise the track is
  // reset to the whole new size, replacing any track set before.
  if (bar_) return S_OK;
  base_.SetSize(width, height);
  return SetTrackRect(nullptr);
}

HRESULT KivoBasicSlider::SetSize(const std::int32_t* size) {
  if (!size) return E_FAIL;
  return SetSize(size[0], size[1]);
}

HRESULT KivoBasicSlider::SetTrackRect(const KivoRect* track) {
  if (track) {
    track_ = *track;
  } else {
    const std::int32_t* size = GetSize();
    track_ = {0, 0, size[0], size[1]};
  }
  return S_OK;
}

HRESULT KivoBasicSlider::SetRangeX(std::int32_t min, std::int32_t max, std::int32_t step) {
  minX_ = static_cast<float>(min);
  maxX_ = static_cast<float>(max);
  // An integer step of 0 becomes 1, while the float setters keep 0, which turns snapping off.
  // Equal bounds mark the axis as absent, so its knob offset stays 0.
  stepX_ = static_cast<float>(step == 0 ? 1 : step);
  hasX_ = min != max;
  return S_OK;
}

HRESULT KivoBasicSlider::SetRangeXFloat(float min, float max, float step) {
  minX_ = min;
  maxX_ = max;
  stepX_ = step;
  hasX_ = min != max;
  return S_OK;
}

HRESULT KivoBasicSlider::SetRangeYFloat(float min, float max, float step) {
  minY_ = min;
  maxY_ = max;
  stepY_ = step;
  hasY_ = min != max;
  return S_OK;
}

HRESULT KivoBasicSlider::SetValueX(float value) {
  // The value is snapped and turned into a fraction of the range; a reversed range works too: min
  // 10, max 0, value 2 gives (2 - 10) / (0 - 10) = 0.8.
  normX_ = minX_ == maxX_ ? 0 : (Snap(value, minX_, maxX_, stepX_) - minX_) / (maxX_ - minX_);
  Recompute();
  return S_OK;
}

HRESULT KivoBasicSlider::SetValueXInt(std::int32_t value) { return SetValueX(static_cast<float>(value)); }

HRESULT KivoBasicSlider::SetValueY(float value) {
  normY_ = minY_ == maxY_ ? 0 : (Snap(value, minY_, maxY_, stepY_) - minY_) / (maxY_ - minY_);
  Recompute();
  return S_OK;
}

std::int32_t KivoBasicSlider::GetValueXRounded() const { return static_cast<std::int32_t>(std::lround(GetValueX())); }

void KivoBasicSlider::Recompute() {
  // Fractions are snapped first so the knob offsets and values below come from the snapped ones.
  normX_ = SnapNorm(Unit(normX_), minX_, maxX_, stepX_);
  normY_ = SnapNorm(Unit(normY_), minY_, maxY_, stepY_);
  knobX_ = hasX_ ? KnobOffset(track_.x0, track_.x1, knobWidth_, normX_) : 0;
  knobY_ = hasY_ ? KnobOffset(track_.y0, track_.y1, knobHeight_, normY_) : 0;
  valueX_ = minX_ + normX_ * (maxX_ - minX_);
  valueY_ = minY_ + normY_ * (maxY_ - minY_);
}

HRESULT KivoBasicSlider::MoveByDirection(std::int32_t direction, std::int32_t count, std::int32_t fine) {
  // A move is count whole steps plus fine times the fine step: step 1 with count 5 moves 5 units.
  const float sx = static_cast<float>(count) * stepX_ + static_cast<float>(fine) * fineStepX_;
  const float sy = static_cast<float>(count) * stepY_ + static_cast<float>(fine) * fineStepY_;
  // Left and up move towards the minimum, whichever side of the maximum it lies.
  switch (direction) {
    case kLeft: return SetValueX(minX_ < maxX_ ? valueX_ - sx : valueX_ + sx);
    case kRight: return SetValueX(minX_ < maxX_ ? valueX_ + sx : valueX_ - sx);
    case kUp: return SetValueY(minY_ < maxY_ ? valueY_ - sy : valueY_ + sy);
    case kDown: return SetValueY(minY_ < maxY_ ? valueY_ + sy : valueY_ - sy);
    default: return S_OK;
  }
}

void KivoBasicSlider::LockFocus(bool lock) {
  IKRootJob* root = GetRoot();
  if (!root) return;
  // Unlocking clears the lock only while this slider holds it, so another job's lock stays.
  if (lock)
    root->SetFocusLock(this);
  else if (root->GetFocusLock() == static_cast<IKJob*>(this))
    root->SetFocusLock(nullptr);
}

bool KivoBasicSlider::LocalPointer(IKMouse* mouse, float* local) {
  if (!mouse) return false;
  const std::int32_t* pos = mouse->GetPos();
  const float screen[3] = {static_cast<float>(pos[0]), static_cast<float>(pos[1]), 0};
  ScreenToLocal(local, screen);
  return true;
}

bool KivoBasicSlider::PointerInside(IKMouse* mouse) {
  float p[3];
  if (!LocalPointer(mouse, p)) return false;
  const std::int32_t* size = GetSize();
  return 0 <= p[0] && p[0] < static_cast<float>(size[0]) && 0 <= p[1] && p[1] < static_cast<float>(size[1]);
}

void KivoBasicSlider::FollowPointer(IKMouse* mouse) {
  float p[3];
  if (!LocalPointer(mouse, p)) return;
  normX_ = PointerNorm(p[0], track_.x0, track_.x1, knobWidth_);
  normY_ = PointerNorm(p[1], track_.y0, track_.y1, knobHeight_);
}

void KivoBasicSlider::BeginDrag(bool byPointer, std::int32_t buttonFlags) {
  savedX_ = normX_;
  savedY_ = normY_;
  dragging_ = true;
  dragByPointer_ = byPointer;
  // A click made, or a press cut, inside this one frame has no release left to wait for: the
  // drag ends in the next frame instead of holding the focus lock for ever.
  quickEnd_ = QuickEnd::kNone;
  if (byPointer && !(buttonFlags & KIVO_BUTTON_DOWN))
    quickEnd_ = (buttonFlags & KIVO_BUTTON_RELEASED) ? QuickEnd::kReleased : QuickEnd::kCut;
  LockFocus(true);
  status_ |= byPointer ? kDragBegan | kPointerDrag : kDragBegan;
}

void KivoBasicSlider::EndDrag() {
  LockFocus(false);
  status_ |= kDragEnded;
  dragging_ = false;
  quickEnd_ = QuickEnd::kNone;
}

void KivoBasicSlider::CancelDrag() {
  LockFocus(false);
  normX_ = savedX_;
  normY_ = savedY_;
  dragging_ = false;
  quickEnd_ = QuickEnd::kNone;
  status_ |= kDragEnded | kDragCancelled;
}

void KivoBasicSlider::KeySteps(IKInput* input) {
  std::int32_t count = 1, fine = 0;
  if (input->GetKeyState(kShiftKey) & KIVO_KEYSTATE_DOWN) {
    // With Shift, fineWithShift_ moves by one fine step only, otherwise by five whole steps.
    count = fineWithShift_ ? 0 : 5;
    fine = fineWithShift_ ? 1 : 0;
  }
  const struct {
    std::int32_t key, direction;
  } arrows[] = {{KIVO_KEY_LEFT, kLeft}, {KIVO_KEY_RIGHT, kRight}, {KIVO_KEY_UP, kUp}, {KIVO_KEY_DOWN, kDown}};
  for (const auto& a : arrows)
    if (input->GetKeyState(a.key) & KIVO_KEYSTATE_TRIGGER) MoveByDirection(a.direction, count, fine);
}

bool KivoBasicSlider::UpdateInput(std::uint32_t, IKMouse* mouse, IKInput* input) {
  const float startX = normX_, startY = normY_;
  previousStatus_ = status_;
  // status_ is rebuilt from nothing each frame; without focus no input is read.
  status_ = 0;

  const bool focused = HasFocus();
  if (focused) {
    status_ |= kFocused;
    const std::int32_t button = mouse ? mouse->GetButton(0) : 0;
    if (!dragging_) {
      // A press or double-click inside the slider starts a pointer drag; the decide key starts a
      // key drag.
      if ((button & (KIVO_BUTTON_PRESSED | KIVO_BUTTON_DOUBLE)) && PointerInside(mouse))
        BeginDrag(true, button);
      else if (input && (input->GetKeyState(KIVO_KEY_DECIDE) & KIVO_KEYSTATE_PRESSED))
        BeginDrag(false, 0);
    } else if (dragByPointer_) {
      status_ |= kDragging | kPointerDrag;
      if (!mouse) {
        CancelDrag();
      } else if (quickEnd_ != QuickEnd::kNone) {
        // The button was already up when the drag began: the pointer is followed once, then the
        // drag commits if it was released inside, else it is cancelled.
        FollowPointer(mouse);
        if (quickEnd_ == QuickEnd::kReleased && PointerInside(mouse))
          EndDrag();
        else
          CancelDrag();
      } else {
        // The release commits first and the pointer is still followed this frame, so the committed
        // position is the release position; a cancel afterwards restores the saved fractions.
        if (button & KIVO_BUTTON_RELEASED) EndDrag();
        FollowPointer(mouse);
        if (button & KIVO_BUTTON_CANCELLED) CancelDrag();
      }
    } else {
      status_ |= kDragging;
      bool mouseDown = false;
      if (input)
        for (std::int32_t vk : kMouseKeys) mouseDown |= (input->GetKeyState(vk) & KIVO_KEYSTATE_PRESSED) != 0;
      // A key drag commits on decide; the cancel key in any state or a press of any mouse button
      // cancels it; otherwise the arrows step the value.
      if (!input)
        CancelDrag();
      else if (input->GetKeyState(KIVO_KEY_DECIDE) & KIVO_KEYSTATE_PRESSED)
        EndDrag();
      else if (input->GetKeyState(KIVO_KEY_CANCEL) != 0 || mouseDown)
        CancelDrag();
      else
        KeySteps(input);
    }
  }

  // Snapping happens before the change test, so a pointer move within one step is no change: range
  // 0..10, step 1, fraction 0.3 moved to 0.33 snaps back to 0.3.
  Recompute();
  if ((status_ & kFocused) && !(previousStatus_ & kFocused)) {
    status_ |= kFocusArrived;
    OnFocusEnter();
  } else if (!(status_ & kFocused) && (previousStatus_ & kFocused)) {
    status_ |= kFocusLeft;
    OnFocusLeave();
  }
  if (normX_ != startX || normY_ != startY) {
    status_ |= kValueChanged;
    OnValueChanged();
  }
  if (status_ & kDragBegan) OnDragBegin();
  // Cancel wins over commit, since CancelDrag sets kDragEnded too.
  if (status_ & kDragCancelled)
    OnDragCancel();
  else if (status_ & kDragEnded)
    OnDragCommit();
  return focused;
}

HRESULT KivoBasicSlider::OnDetach() {
  // A drag cut by detaching is undone like CancelDrag, but without status bits or callbacks.
  if (dragging_) {
    LockFocus(false);
    normX_ = savedX_;
    normY_ = savedY_;
    dragging_ = false;
    quickEnd_ = QuickEnd::kNone;
  }
  return S_OK;
}

HRESULT KivoBasicSlider::Update() {
  UpdateAppearance();
  return S_OK;
}

void KivoBasicSlider::UpdateAppearance() {
  knob_->SetPosition(knobX_, knobY_, 0);
  if (!(status_ & kFocused))
    knob_->SetStates("off");
  else
    knob_->SetStates(status_ & kDragging ? "focus|on" : "focus|off");
  if (bar_) bar_->SetStates(status_ & kFocused ? "off|focus" : "off");
}
