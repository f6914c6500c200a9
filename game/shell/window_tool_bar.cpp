/*
 * Builds the drop-down window tool bar, with screen-mode, mute, quit and volume controls placed by
 * named layers of the base picture, and runs it each frame. Update first mirrors the display's
 * full-screen flag into the screen button and acts on the quit and screen buttons by sending
 * messages to the main window. It then keeps the mute button and slider in step with the global
 * volume values, and finally steps the drop, stay and leave phases, which are driven by where the
 * pointer sits at the top of the screen.
 */
#include "game/shell/window_tool_bar.h"

#include <cmath>

#include "adv/scenario/scenario.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/core/sprite_matrix.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/input.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/object/accessors.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/parts_button.h"
#include "platform/window.h"

namespace {

constexpr std::int32_t kDropMs = 300;
constexpr std::int32_t kStayMs = 1000;
constexpr std::int32_t kLeaveMs = 700;
constexpr float kDropHeight = 40.0f;
constexpr float kDropScale = 1.3f;
constexpr double kHalfPi = 3.14159265358979323846 / 2;
// The strip the pointer opens the bar from, and the band that keeps it down.
constexpr std::int32_t kScreenWidth = 800;
// A pointer y from -10 to 9 drops the bar; once it is shown, any y up to 39 keeps it down.
constexpr std::int32_t kTriggerTop = -10, kTriggerBottom = 10, kKeepBottom = 40;
constexpr char kMutePath[] = "config/volume/mute";
constexpr char kMasterPath[] = "config/volume/master";
// Slider range in the same units as the stored master value; when muted, the slider shows the
// minimum.
constexpr std::int32_t kMinVolume = -10, kMaxVolume = 0;

PartsButton* CellButton(const char* path) {
  ref_ptr<IKBg> picture = LoadImage(path, 5);
  return new SimplePartsButton(picture.Get(), 0, true);
}

ref_ptr<KivoBasicButton> MakeButton(const char* path, std::int32_t type) {
  ref_ptr<KivoBasicButton> button(new KivoBasicButton(CellButton(path), type, false));
  NavigationLinks links;
  // All four directions search, so arrow keys move between the bar's controls.
  links.left = links.right = links.up = links.down = KIVO_NAV_SEARCH;
  links.reserved = 0;
  button->SetNavigation(&links);
  return button;
}

void PlaceAtLayer(IKSprite* sprite, IKBg* base, const char* layer) {
  const KivoRect r = LayerRect(base, layer);
  sprite->SetPosition(r.x0, r.y0, 0);
}

IKCDBDataLong* GlobalLong(const char* path) {
  IKScenario* engine = GetAdvEngine();
  IKCDBNode* global = engine ? engine->GetGlobalCDB() : nullptr;
  // A missing interpreter or global store gives null, and StepSound then leaves that value out of
  // step.
  return global ? global->GetOrCreateLong(path) : nullptr;
}

void SendToMainWindow(UINT msg, WPARAM wParam) {
  IKWindow* window = GetMainWindow();
  // Nothing is sent without a main window or its handle.
  if (HWND hwnd = window ? window->GetHWND() : nullptr) plat::SendMessage(hwnd, msg, wParam, 0);
}

}  // namespace

WindowToolBar::WindowToolBar() {
  Base().SetFlags(0x5001);
  SetSize(kScreenWidth, 10);

  ref_ptr<IKBg> base = LoadImage(kToolBarBasePath, 5);
  background_ = CreateSpriteBg();
  if (background_) {
    if (base) background_->SetImage(base.Get(), nullptr);
    AddChild(background_.Get(), 0);
  }

  screen_ = MakeButton(kToolBarFullPath, KivoUIButton::kMomentary);
  mute_ = MakeButton(kToolBarMutePath, KivoUIButton::kToggle);
  quit_ = MakeButton(kToolBarQuitPath, KivoUIButton::kLatch);
  const struct {
    IKSprite* control;
    const char* layer;
  } controls[] = {{screen_.Get(), "%screen"}, {mute_.Get(), "%mute"}, {quit_.Get(), "%quit"}};

  ref_ptr<IKBg> bar = LoadImage(kToolBarVolumePath, 5);
  const FrameTable barFrames = {0, 1, 2, 3, -1, -1};
  slider_ = ref_ptr<ToolBarVolumeSlider>(
      new ToolBarVolumeSlider(new PartsStateButton(bar.Get(), 0, barFrames), CellButton(kToolBarKnobPath)));
  // Replaces the slider's own 0-10 range with -10 to 0 before its value is first read.
  slider_->SetRangeX(kMinVolume, kMaxVolume, 0);
  // The starting value, so StepSound writes to the store only after the user moves the slider away
  // from it.
  lastVolume_ = slider_->GetValueXRounded();

  // Controls ride on the background so they drop, scale and fade with it; without a background
  // they go on the bar itself.
  IKSprite* parent = background_ ? static_cast<IKSprite*>(background_.Get()) : this;
  for (const auto& c : controls) {
    parent->AddChild(c.control, 0);
    PlaceAtLayer(c.control, base.Get(), c.layer);
  }
  parent->AddChild(slider_.Get(), 0);
  PlaceAtLayer(slider_.Get(), base.Get(), "%volume");
}

HRESULT WindowToolBar::OnAttach() {
  KivoUISprite::OnAttach();
  EnterPhase(kHidden);
  return S_OK;
}

HRESULT WindowToolBar::Update() {
  std::uint8_t full = 0;
  if (IKDisplay* display = GetDisplay()) display->GetMode(nullptr, nullptr, nullptr, &full);
  FollowScreenMode(full != 0);

  if (quit_->IsOn()) {
    // The application's close handling follows (its confirmation included); a "no" leaves the
    // bar as it is, with the button off.
    SendToMainWindow(plat::WM_CLOSE, 0);
    quit_->SetOn(false);
  }
  if (screen_->IsOn()) {
    // The command is chosen from the last known mode; FollowScreenMode swaps the picture once the
    // display reports the new mode.
    SendToMainWindow(plat::WM_COMMAND, fullScreen_ ? kCommandWindow32 : kCommandFullScreen32);
    fullScreen_ = full != 0;
  }
  StepSound();
  StepPhase();
  return S_OK;
}

// The screen button shows what it would switch to: the window picture in full screen. Any mode
// change (the bar's own, Alt+Enter, the maximise box) shows in the next frame.
void WindowToolBar::FollowScreenMode(bool full) {
  if (full == fullScreen_) return;
  fullScreen_ = full;
  screen_->SetParts(CellButton(full ? kToolBarWindowPath : kToolBarFullPath));
}

void WindowToolBar::StepSound() {
  IKCDBDataLong* mute = GlobalLong(kMutePath);
  IKCDBDataLong* master = GlobalLong(kMasterPath);
  // A click on the mute button wins this frame; otherwise the button follows the stored value, so
  // changes made elsewhere show up.
  if (mute_->GetStatus() & KivoUIButton::kChanged) {
    if (mute) mute->Set(mute_->IsOn() ? 0 : 1);  // on means sound on
  } else if (mute) {
    mute_->SetOn(mute->Get() == 0);
  }

  const std::int32_t value = slider_->GetValueXRounded();
  // Both a change flag and a new rounded value are needed: a drag within one step reports a change
  // without altering the stored volume.
  if ((slider_->GetStatus() & KivoBasicSlider::kValueChanged) && value != lastVolume_) {
    lastVolume_ = value;
    if (mute) mute->Set(0);  // moving the slider turns the sound back on
    if (master) master->Set(value);
  } else if (mute && master) {
    // Example: a stored master of -4 with mute 0 puts the knob at -4; any nonzero mute puts it at
    // -10.
    slider_->SetValueXInt(mute->Get() != 0 ? kMinVolume : master->Get());
  }
}

void WindowToolBar::StepPhase() {
  std::int32_t t = phase_.Get();
  IKMouse* mouse = GetMouse();
  const std::int32_t* pos = mouse ? mouse->GetPos() : nullptr;
  // The pointer must lie within the 800-pixel width; the y test differs by phase.
  const bool overTop = pos && pos[0] >= 0 && pos[0] < kScreenWidth;
  switch (phase_.GetState()) {
    case kHidden:
      SetVisible(0);
      if (!(overTop && pos[1] >= kTriggerTop && pos[1] < kTriggerBottom)) break;
      // It starts falling in this frame, from above and enlarged.
      EnterPhase(kDropping);
      // Time zero for the fall-through, since the counter was read before the phase reset.
      t = 0;
      [[fallthrough]];
    case kDropping:
      SetVisible(1);
      if (!background_) {
        // Without a background, only the timing runs.
        if (t >= kDropMs) EnterPhase(kShown);
      } else if (t >= kDropMs) {
        background_->SetPosition(0, 0, 0);
        // Clears the scale left over from the last drop frame.
        background_->SetMatrix(nullptr);
        EnterPhase(kShown);
      } else {
        // Quadratic ease-out; 1 / 90000 is the curve's factor over 300 ms.
        const float d = static_cast<float>(t - kDropMs);
        // Example: t = 150 gives d = -150, w = 1 - 22500/90000 = 0.75, y = -40 * 0.25 = -10 and a
        // scale of 0.75 + 0.25 * 1.3 = 1.075.
        const float w = 1.0f - d * d / (static_cast<float>(kDropMs) * kDropMs);
        background_->SetPosition(0, static_cast<std::int32_t>(-kDropHeight * (1.0f - w)), 0);
        KivoSpriteMatrix m;
        const float s = w + (1.0f - w) * kDropScale;
        m.SetScale(s, s);
        m.Compose(background_.Get());
      }
      break;
    case kShown:
      SetVisible(1);
      if (overTop && pos[1] >= kTriggerTop && pos[1] < kKeepBottom) {
        // Restarting the counter while the pointer is in the band delays leaving until 1000 ms
        // after it goes.
        phase_.Set(0, kShown);
      } else if (t > kStayMs) {
        EnterPhase(kLeaving);
      }
      break;
    case kLeaving:
      SetVisible(1);
      if (!background_) {
        if (t >= kLeaveMs) EnterPhase(kHidden);
      } else if (t >= kLeaveMs) {
        background_->SetPosition(0, static_cast<std::int32_t>(-kDropHeight), 0);
        // Full opacity is restored here because the drop phase never sets opacity itself.
        background_->SetOpacity(255);
        EnterPhase(kHidden);
      } else {
        // Example: t = 350 gives c of about 0.707, y = -11 and opacity 180.
        const double c = std::cos(static_cast<double>(t) / kLeaveMs * kHalfPi);
        background_->SetPosition(0, static_cast<std::int32_t>(-kDropHeight * (1.0 - c)), 0);
        background_->SetOpacity(static_cast<std::uint8_t>(255.0 * c));
      }
      break;
    default:
      // Unknown phases fall back to hidden.
      EnterPhase(kHidden);
      break;
  }
}
