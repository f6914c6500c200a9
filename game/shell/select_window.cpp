/*
 * Builds and runs a pop-up choice list. Each Build (run on attach) copies the items queued by
 * AddItem into shown_, renders them, pads them to the widest and turns them into latching buttons
 * stacked inside a frame stretched to fit; itemMap_ maps each id to its shown index. Each frame,
 * UpdateEffect drives the open and close fades and gives the initial item the focus.
 * UpdateInputAndFocus then reads cancel input, takes the first button that is on as the result and
 * moves the focus frame, which pulses before a choice and blinks after it. RunSelectWindow strings
 * these steps together for a caller.
 */
#include "game/shell/select_window.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/core/sprite_matrix.h"
#include "engine/graphics/image/bg_info.h"
#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/message_window.h"
#include "game/shell/parts_button.h"
#include "game/shell/text_literal.h"
#include "game/shell/text_styles.h"
#include "game/shell/window_guard.h"

namespace {

// Effect timings in milliseconds; kBlinkMs is each half of the chosen frame's blink.
constexpr std::int32_t kOpenMs = 100;
constexpr std::int32_t kCloseHoldMs = 100;
constexpr std::int32_t kCloseFadeMs = 50;
constexpr std::int32_t kBlinkMs = 150;

// The item's text as a picture of its own size (margins 5, 3, 5, 3); empty for an empty text.
ref_ptr<IKBg> RenderItem(const std::string& text, const GUID& main, const GUID& ruby) {
  ref_ptr<KivoTextSprite> sprite(new KivoTextSprite());
  KivoTextFontInfo info;
  info.Set(main, ruby, 0, 10);
  sprite->SetFontInfo(info);
  sprite->SetAutoSize(true, true);
  sprite->SetMargins(5, 3, 5, 3);
  SetTextLiteral(sprite.Get(), text.c_str());
  ref_ptr<IKBg> image;
  IKBg* made = nullptr;
  // A failed render leaves the image null, which ImageSize then treats as 0 x 0.
  if (sprite->RenderToImage(&made) >= 0 && made) image = ref_ptr<IKBg>::Adopt(made);
  return image;
}

void ImageSize(IKBg* image, std::int32_t* w, std::int32_t* h) {
  *w = *h = 0;
  if (image) image->GetSize(w, h);
}

}  // namespace

SelectWindow::SelectWindow() : mainSet_(font_set::LargeLight), rubySet_(kivo_id::FontSet_DefaultRuby) {
  windowPicture_ = LoadImage(kMessageFramePath, 5);
  selectPicture_ = LoadImage(kSelectFramePath, 5);
  Base().SetFlags(0x7001);
}

HRESULT SelectWindow::AddItem(std::int32_t id, const char* text) {
  Item item;
  item.id = id;
  item.text = text ? text : "";
  items_.push_back(std::move(item));
  return S_OK;
}

HRESULT SelectWindow::SetFontSets(const GUID& main, const GUID& ruby) {
  mainSet_ = main;
  rubySet_ = ruby;
  return S_OK;
}

HRESULT SelectWindow::SetInitialItem(std::int32_t id) {
  initialItem_ = id;
  return S_OK;
}

HRESULT SelectWindow::OnAttach() {
  CommonWindow::OnAttach();
  framesSinceOpen_ = 0;
  Build();
  return S_OK;
}

void SelectWindow::Build() {
  // Buttons from a previous build are detached before shown_ is replaced, so a rebuild leaves no
  // stale buttons in the window.
  for (Item& item : shown_)
    if (item.button) item.button->Detach();
  itemMap_.clear();
  // This is a copy of items_, so items added later appear only at the next build.
  shown_ = items_;

  std::int32_t maxW = 0, totalH = 0;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    Item& item = shown_[i];
    item.button.Release();
    item.image = RenderItem(item.text, mainSet_, rubySet_);
    // A repeated id overwrites the mapping, so the later item wins: ids 3, 3 map 3 to index 1.
    itemMap_[item.id] = i;
    std::int32_t w, h;
    ImageSize(item.image.Get(), &w, &h);
    maxW = std::max(maxW, w);
    totalH += h;
  }

  KivoRect area = LayerRect(windowPicture_.Get(), "%text");
  KivoRect cell{0, 0, 0, 0};
  if (windowPicture_) KivoBgInfo(windowPicture_.Get()).GetCellRect(0, &cell);
  // The window size is the border around the %text area plus the items' extent: a cell 200 wide
  // with a text area 160 wide and a widest item of 120 gives 160.
  const std::int32_t w = (cell.x1 - cell.x0) - (area.x1 - area.x0) + maxW;
  const std::int32_t h = (cell.y1 - cell.y0) - (area.y1 - area.y0) + totalH;
  ref_ptr<IKBg> frame = MakeZoomedBg(windowPicture_.Get(), &cell, w, h);
  if (background_) background_->Detach();
  background_ = CreateSpriteBg();
  std::int32_t width = w, height = h;
  if (background_) {
    background_->SetImage(frame.Get(), nullptr);
    AddChild(background_.Get(), 0);
    // The sprite's own size is used when it has one and a frame image exists; otherwise the
    // computed size stands.
    if (const std::int32_t* size = background_->GetSize(); size && frame) {
      width = size[0];
      height = size[1];
    }
  }

  // Items stack downward from the top of the text area, each at its left edge.
  std::int32_t y = area.y0;
  for (Item& item : shown_) {
    std::int32_t iw, ih;
    ImageSize(item.image.Get(), &iw, &ih);
    // Every item as wide as the widest, its text on the left.
    ref_ptr<IKBg> padded = CreateBg(maxW, ih, 1, 0);
    if (padded && item.image) padded->Blt(item.image.Get(), 0, 0, 255, nullptr, nullptr, nullptr);
    item.image = padded;
    const FrameTable frames{0, -1, -1, -1, -1, -1};
    item.button = ref_ptr<KivoBasicButton>(
        new KivoBasicButton(new PartsStateButton(padded.Get(), 0, frames), KivoUIButton::kLatch, false));
    NavigationLinks links;
    links.left = links.right = links.up = links.down = -1;
    links.reserved = 0;
    item.button->SetNavigation(&links);
    AddChild(item.button.Get(), 0);
    item.button->SetPosition(area.x0, y, 0);
    y += ih;
  }
  SetSize(width, height);
}

void SelectWindow::UpdateEffect(std::int32_t t) {
  const std::string effect = GetEffectName();
  if (effect.empty()) {
    SetMark(false);
    // After the open effect ends, framesSinceOpen_ is reset to 0 and the first idle frame raises
    // it to 1, so the focus is set on the second idle frame. initialItem_ becomes -1 either way,
    // so an id that is not shown is tried only once.
    if (framesSinceOpen_ == 1 && initialItem_ != -1) {
      const auto it = itemMap_.find(initialItem_);
      if (it != itemMap_.end() && shown_[it->second].button) shown_[it->second].button->SetFocus();
      initialItem_ = -1;
    }
    ++framesSinceOpen_;
  } else if (effect == "open") {
    SetMark(true);
    SetOpacity(EaseByte(1, kOpenMs, t, 0, 255));
    // At the end the opacity is forced to 255, so the window ends fully opaque whatever EaseByte
    // gave at t.
    if (t >= kOpenMs) {
      framesSinceOpen_ = 0;
      SetOpacity(255);
      ResetEffect();
    }
  } else if (effect == "close") {
    SetMark(true);
    StepHoldThenFade(t, kCloseHoldMs, kCloseFadeMs);
  } else {
    // Any other effect name ends at once.
    SetMark(true);
    ResetEffect();
  }
  // Input and focus run on every frame, including frames with an effect running.
  UpdateInputAndFocus();
}

void SelectWindow::UpdateInputAndFocus() {
  // cancelled reflects only this frame's input: it is cleared first, then set by the cancel key,
  // the right button, or a left click outside the window.
  cancelled = false;
  if (IKInput* input = GetInput()) {
    if ((input->GetKeyState(kCancelKey) & 1) || (input->GetKeyState(kRightButtonKey) & 1)) cancelled = true;
    if (input->GetKeyState(kLeftButtonKey) & 1) {
      IKMouse* mouse = GetMouse();
      const std::int32_t* pos = mouse ? mouse->GetPos() : nullptr;
      if (pos && !HitTest(pos)) cancelled = true;
    }
  }

  focused_ = -1;
  for (const Item& item : shown_) {
    if (!item.button) continue;
    // The first button that is on decides the result: its id becomes both the result and the
    // focus, and the loop stops. Set(0, 1) runs only while the timer's state is 0, and a non-zero
    // state switches UpdateFocusFrame from pulsing to blinking.
    if (item.button->IsOn()) {
      chosen_ = focused_ = item.id;
      if (frameTimer_.GetState() == 0) frameTimer_.Set(0, 1);
      break;
    }
    // Otherwise the last focused button found sets focused_, which stays -1 when no button has the
    // focus.
    if (item.button->HasFocus()) focused_ = item.id;
  }
  // chosen_ is never reset here, so once a choice is made the mark stays on in every later frame.
  if (chosen_ != -1) SetMark(true);
  UpdateFocusFrame();
}

void SelectWindow::UpdateFocusFrame() {
  if (focused_ == -1) {
    if (focusFrame_) focusFrame_->SetVisible(0);
  } else {
    if (!focusFrame_) {
      focusFrame_ = CreateSpriteBg();
      if (focusFrame_) AddChild(focusFrame_.Get(), 1);
    }
    if (focusFrame_) {
      const auto it = itemMap_.find(focused_);
      KivoBasicButton* button = it == itemMap_.end() ? nullptr : shown_[it->second].button.Get();
      if (!button) {
        focusFrame_->SetVisible(0);
      } else {
        const std::int32_t* want = button->GetSize();
        const std::int32_t* have = focusFrame_->GetSize();
        const std::int32_t bw = want ? want[0] : 0, bh = want ? want[1] : 0;
        // The frame image is rebuilt only when the button's size differs from the sprite's, so
        // moving between items of the same size reuses it.
        if (!have || have[0] != bw || have[1] != bh) {
          ref_ptr<IKBg> image = MakeZoomedBg(selectPicture_.Get(), nullptr, bw, bh);
          focusFrame_->SetImage(image.Get(), nullptr);
        }
        focusFrame_->SetVisible(1);
        focusFrame_->SetPosition(button->GetPosition());
      }
    }
  }
  if (!focusFrame_) return;

  const std::int32_t time = frameTimer_.Get();
  if (frameTimer_.GetState() != 0) {
    // With kBlinkMs at 150, the frame is hidden for times 0 to 149, shown for 150 to 299, and so
    // on; clearing the matrix makes the blink show at normal scale.
    focusFrame_->SetVisible((time / kBlinkMs) % 2 != 0 ? 1 : 0);
    focusFrame_->SetMatrix(nullptr);
  } else {
    const std::int32_t* size = focusFrame_->GetSize();
    const double s = SelectPulseScale(time, size ? size[0] : 0);
    KivoSpriteMatrix matrix;
    matrix.SetScale(static_cast<float>(s), static_cast<float>(s));
    matrix.Compose(focusFrame_.Get());
  }
}

double SelectPulseScale(std::int32_t timeMs, std::int32_t width) {
  // No frame picture: nothing to pulse (and no width to divide by).
  if (width <= 0) return 1.0;
  // At t = 500 with width 100: sin(1.5708) is 1, so the scale is (1 + 1) x 0.1 + 1 = 1.2.
  return (std::sin(timeMs * 0.00314159) + 1.0) * (10.0 / width) + 1.0;
}

std::int32_t RunSelectWindow(SelectWindow* window, std::int32_t priority) {
  IKRootJob* root = GetRootJob();
  if (!root || !window) {
    ReportError("%s", "RunSelectWindow: no root job or window");
    return -1;
  }
  // The guard holds a reference to the window for the whole run.
  WindowGuard<SelectWindow> guard{ref_ptr<SelectWindow>(window)};
  root->AddChild(window, priority);
  window->RequestEffect("open");
  while (window->IsEffectRunning()) StepFrame();
  while (window->GetResult() == -1 && !window->cancelled) StepFrame();
  window->RequestEffect("close");
  while (window->IsEffectRunning()) StepFrame();
  // The result is read after the close effect, so it is the chosen id, or -1 after a cancel with
  // nothing chosen.
  return window->GetResult();
}
