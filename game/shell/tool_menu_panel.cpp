/*
 * Drives one tool-menu panel through its slide and fade phases. Each frame it reads the phase
 * counter's state and elapsed time, places the panel at an offset from its open position, and
 * either consumes or keeps the pending request. Open, Close, Show and Hide only store request_;
 * Update acts on it, so a request that arrives mid-move is seen when the move ends. The owning
 * menu reads the buttons back through GetOnKey, GetFocusedKey and IsHovered, and clears them with
 * TurnOffAll.
 */
#include "game/shell/tool_menu_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/interfaces/input.h"
#include "engine/runtime/object/accessors.h"
#include "game/shell/common_window.h"

namespace {

constexpr std::int32_t kComeInMs = 400;
constexpr std::int32_t kOpenMs = 400;
constexpr std::int32_t kCloseMs = 500;
constexpr std::int32_t kFadeOutMs = 700;
// Pixels the panel sinks while it fades out.
constexpr double kFadeDrop = 200.0;
constexpr double kHalfPi = 3.14159265358979323846 / 2;

// Quadratic ease-out weight over the duration: 0 at the start, 1 at the end. Written as a
// division so that the ends come out exact (1 / 160000 and 1 / 250000 are the curves' factors).
double EaseOutWeight(std::int32_t t, std::int32_t duration) {
  // Example: duration 400 and t = 100 give d = -300 and a weight of 1 - 90000/160000 = 0.4375; t =
  // 0 gives 0 and t = 400 gives 1.
  const double d = static_cast<double>(t) - duration;
  return 1.0 - d * d / (static_cast<double>(duration) * duration);
}

// Truncates toward zero, so fractional positive offsets round toward the open position.
std::int32_t Trunc(double v) { return static_cast<std::int32_t>(v); }

}  // namespace

ToolMenuPanel::ToolMenuPanel(std::int32_t shownX, std::int32_t shownY) : shownX_(shownX), shownY_(shownY) {}

void ToolMenuPanel::SetBase(PartsButton* parts) {
  // A replaced strip is detached first, so only one base shows.
  if (base_) base_->Detach();
  base_.Assign(parts);
  if (!parts) return;
  AddChild(parts, 0);
  parts->SetStates("off");
}

void ToolMenuPanel::AddButton(std::int32_t key, PartsButton* parts) {
  Button b;
  b.key = key;
  b.parts.Assign(parts);
  // A latching button stays on after a click until TurnOffAll or SetOn clears it, which is how the
  // menu reads a pick.
  b.button = ref_ptr<KivoBasicButton>(new KivoBasicButton(parts, KivoUIButton::kLatch, false));
  AddChild(b.button.Get(), 0);
  buttons_.push_back(std::move(b));
}

HRESULT ToolMenuPanel::OnAttach() {
  KivoUISprite::OnAttach();
  // Every attach restarts the panel hidden, unsuppressed and with no pending focus; request_ is
  // kept, so a Show asked before attaching still takes effect.
  EnterPhase(kPhaseHidden);
  suppress_ = false;
  selectedKey_ = 0;
  const std::int32_t* baseSize = base_ ? base_->GetSize() : nullptr;
  const std::int32_t baseW = baseSize ? baseSize[0] : 0, baseH = baseSize ? baseSize[1] : 0;
  std::int32_t y = 0, widest = 0;
  for (Button& b : buttons_) {
    // Example: a base 30 wide with buttons of 120 x 40 and 150 x 40 gives a panel 180 wide and
    // max(80, base height) tall; a button without a size takes no room.
    b.x = baseW;
    b.y = y;
    b.button->SetPosition(b.x, b.y, 0);
    const std::int32_t* size = b.button->GetSize();
    if (size) {
      y += size[1];
      widest = std::max(widest, size[0]);
    }
  }
  SetSize(baseW + widest, std::max(y, baseH));
  return S_OK;
}

void ToolMenuPanel::PlaceAt(std::int32_t offsetX, std::int32_t offsetY) {
  SetPosition(shownX_ + offsetX, shownY_ + offsetY, 0);
}

HRESULT ToolMenuPanel::Update() {
  const std::int32_t p = phase_.GetState();
  const std::int32_t t = phase_.Get();
  for (Button& b : buttons_) b.button->SetMark(p == kPhaseOpen ? suppress_ : true);
  // Reset every frame; only the hidden and fading phases lower them again below.
  SetOpacity(255);
  SetVisible(1);

  switch (p) {
    case kPhaseHidden:
      SetVisible(0);
      if (request_ == kOpen) {
        EnterPhase(kPhaseComingIn);  // the request stays: the panel opens once it is in
      } else if (request_ == kClose || request_ == kShow) {
        EnterPhase(kPhaseComingIn);
        request_ = kNoRequest;
      } else if (request_ == kHide) {
        request_ = kNoRequest;
      }
      // Placed at the hidden offset in the same frame the slide begins, so there is no frame at
      // the old place.
      if (phase_.GetState() == kPhaseComingIn) PlaceAt(kHiddenOffset, 0);
      break;
    case kPhaseComingIn:
      if (t >= kComeInMs) {
        EnterPhase(kPhaseAtRest);
        PlaceAt(kPeekOffset, 0);
      } else {
        const double w = EaseOutWeight(t, kComeInMs);
        // Example: t = 200 gives w = 0.75 and an offset of trunc(0.25 * 247 + 0.75 * 184) =
        // trunc(199.75) = 199.
        PlaceAt(Trunc((1 - w) * kHiddenOffset + w * kPeekOffset), 0);
      }
      break;
    case kPhaseAtRest:
      PlaceAt(kPeekOffset, 0);
      if (request_ == kOpen) {
        EnterPhase(kPhaseOpening);
        request_ = kNoRequest;
      } else if (request_ == kHide) {
        EnterPhase(kPhaseFadingOut);
        request_ = kNoRequest;
      } else if (request_ == kClose || request_ == kShow) {
        request_ = kNoRequest;
      }
      break;
    case kPhaseOpening:
      if (t >= kOpenMs) {
        for (Button& b : buttons_) {
          // Positions are restored and marks set from suppression as the panel arrives, so the
          // buttons respond in the first open frame.
          b.button->SetPosition(b.x, b.y, 0);
          b.button->SetMark(suppress_);
        }
        EnterPhase(kPhaseOpen);
        PlaceAt(0, 0);
        // A forced move lets hover and the buttons react to a pointer that already rests over the
        // opened panel.
        if (IKMouse* mouse = GetMouse()) mouse->ForceMoved();
      } else {
        // The offset falls from 184 to 0; at t = 200 it is (1 - 0.75) * 184 = 46.
        PlaceAt(Trunc((1 - EaseOutWeight(t, kOpenMs)) * kPeekOffset), 0);
      }
      break;
    case kPhaseOpen:
      PlaceAt(0, 0);
      if (selectedKey_ != 0) {
        // A remembered key gets the focus once, and only after the panel is fully open.
        if (KivoBasicButton* b = ButtonOf(selectedKey_)) b->SetFocus();
        selectedKey_ = 0;
      }
      if (request_ == kClose || request_ == kHide) {
        EnterPhase(kPhaseClosing);  // a hide stays: the panel fades out once it is back
        if (request_ == kClose) request_ = kNoRequest;
      } else if (request_ == kOpen || request_ == kShow) {
        request_ = kNoRequest;
      }
      break;
    case kPhaseClosing:
      if (t >= kCloseMs) {
        EnterPhase(kPhaseAtRest);
        PlaceAt(kPeekOffset, 0);
      } else {
        // Mirrors opening: at t = 250 of 500 the weight is 0.75 and the offset is 138.
        PlaceAt(Trunc(EaseOutWeight(t, kCloseMs) * kPeekOffset), 0);
      }
      break;
    case kPhaseFadingOut:
      if (t >= kFadeOutMs) {
        SetOpacity(0);
        SetVisible(0);
        EnterPhase(kPhaseHidden);
      } else {
        // Example: at t = 350 the drop is 200 * (1 - cos(pi / 4)), about 58 pixels; it reaches 200
        // at 700 ms.
        const double d = kFadeDrop * (1 - std::cos(static_cast<double>(t) / kFadeOutMs * kHalfPi));
        PlaceAt(kPeekOffset, Trunc(d));
        SetOpacity(EaseByte(1, kFadeOutMs, t, 255, 0));
      }
      break;
    default:
      EnterPhase(kPhaseHidden);
      break;
  }

  for (Button& b : buttons_)
    if (b.key == 0) b.button->Enable(false);
  return S_OK;
}

bool ToolMenuPanel::IsHovered() {
  IKMouse* mouse = GetMouse();
  if (!mouse) return false;
  const std::int32_t p = phase_.GetState();
  // At rest, a pointer that stays still over the strip does not count; it must have moved in this
  // frame.
  if (p == kPhaseAtRest) return mouse->HasMoved() && HitTest(mouse->GetPos());
  if (p == kPhaseOpen) return HitTest(mouse->GetPos());
  return false;
}

std::int32_t ToolMenuPanel::GetOnKey() const {
  for (const Button& b : buttons_)
    if (b.button->IsOn()) return b.key;
  return 0;
}

KivoBasicButton* ToolMenuPanel::ButtonOf(std::int32_t key) const {
  for (const Button& b : buttons_)
    if (b.key == key) return b.button.Get();
  return nullptr;
}

void ToolMenuPanel::EnableKey(std::int32_t key, bool enable) {
  if (KivoBasicButton* b = ButtonOf(key)) b->Enable(enable);
}

void ToolMenuPanel::SetSelectedKey(std::int32_t key) {
  // Keys of other panels are ignored, so the owner may pass one key to every panel.
  if (ButtonOf(key)) selectedKey_ = key;
}

std::int32_t ToolMenuPanel::GetFocusedKey() {
  for (const Button& b : buttons_)
    if (b.button->HasFocus()) return b.key;
  return 0;
}

void ToolMenuPanel::TurnOffAll() {
  for (const Button& b : buttons_)
    if (b.button->IsOn()) b.button->SetOn(false);
}

void ToolMenuPanel::SetNavigationAll(bool on) {
  NavigationLinks links;
  links.left = KIVO_NAV_NONE;
  links.right = KIVO_NAV_NONE;
  // Up and down search for the nearest button; left and right lead nowhere.
  links.up = KIVO_NAV_SEARCH;
  links.down = KIVO_NAV_SEARCH;
  links.reserved = 0;
  for (const Button& b : buttons_) b.button->SetNavigation(on ? &links : nullptr);
}
