/*
 * Shows a modal message: a text sprite over a frame picture zoomed to fit the text, with an
 * optional button. ShowMessage sets the text before the buttons, because SetButtons calls Build,
 * which sizes the frame from the text sprite. It then centres the window on (400, 260) and
 * attaches it to the root. Frames are stepped through the open effect, then until IsDone, then
 * through the close effect. IsDone ends on the close timer, the button, or any key.
 */
#include "game/shell/message_window.h"

#include "adv/scenario/scenario.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/text_literal.h"
#include "game/shell/text_styles.h"
#include "game/shell/window_guard.h"

namespace {

constexpr std::int32_t kOpenMs = 300;
constexpr std::int32_t kCloseMs = 200;

}  // namespace

MessageWindow::MessageWindow() {
  Base().SetFlags(Base().GetFlags() | 0x6000);
  SetFontSets(font_set::LargeLight, kivo_id::FontSet_DefaultRuby);
}

// Applies at once to an existing text sprite. Either way, SetText reads the stored sets for each
// new sprite.
HRESULT MessageWindow::SetFontSets(const GUID& main, const GUID& ruby) {
  mainSet_ = main;
  rubySet_ = ruby;
  if (text_) {
    KivoTextFontInfo info;
    info.Set(mainSet_, rubySet_, 0, 10);
    text_->SetFontInfo(info);
  }
  return S_OK;
}

HRESULT MessageWindow::SetText(const char* text) {
  ref_ptr<KivoTextSprite> sprite(new KivoTextSprite());
  sprite->SetAutoSize(true, true);
  sprite->SetMargins(5, 5, 5, 5);
  KivoTextFontInfo info;
  info.Set(mainSet_, rubySet_, 0, 10);
  sprite->SetFontInfo(info);
  SetTextLiteral(sprite.Get(), text ? text : "");
  sprite->Layout();
  // A text replaced while shown leaves with the old sprite.
  if (text_ && GetRoot()) {
    text_->Detach();
    AddChild(sprite.Get(), 1);
  }
  text_ = sprite;
  return S_OK;
}

HRESULT MessageWindow::SetButtons(std::int32_t mode) {
  // Any mode other than 1 means no button, and the old button is always detached before the frame
  // is rebuilt.
  mode_ = mode == 1 ? 1 : 0;
  if (button_) button_->Detach();
  button_.Release();
  if (mode_ == 1) {
    ref_ptr<IKBg> picture = LoadImage(kCommonButtonsPath, 5);
    button_ = ref_ptr<CommonButton>(new CommonButton(picture.Get(), 5, KivoUIButton::kMomentary, true));
    AddChild(button_.Get(), 1);
  }
  Build();
  return S_OK;
}

void MessageWindow::Build() {
  std::int32_t textW = 0, textH = 0;
  if (text_) {
    if (const std::int32_t* size = text_->GetSize()) {
      textW = size[0];
      textH = size[1];
    }
  }
  if (!background_) background_ = CreateSpriteBg();
  ref_ptr<IKBg> picture = LoadImage(kMessageFramePath, 5);
  const KivoRect pic = PictureRect(picture.Get());
  const KivoRect area = LayerRect(picture.Get(), "%text");
  // The frame is the picture's size with its %text area replaced by the text's size: a 400 x 200
  // picture with a 300 x 100 area and 250 x 60 text gives 350 x 160.
  const std::int32_t w = pic.x1 - (area.x1 - area.x0) + textW;
  const std::int32_t h = pic.y1 - (area.y1 - area.y0) + textH;
  ref_ptr<IKBg> frame = MakeZoomedBg(picture.Get(), nullptr, w, h);
  width_ = w;
  height_ = h;
  if (background_) {
    background_->SetImage(frame.Get(), nullptr);
    if (frame) {
      const std::int32_t* size = background_->GetSize();
      // When a zoomed frame exists, the size the background reports replaces the computed one.
      width_ = size ? size[0] : w;
      height_ = size ? size[1] : h;
    }
  }
  SetSize(width_, height_);
  if (text_) text_->SetPosition(area.x0, area.y0, 0);
  if (mode_ == 1 && button_) {
    const KivoRect yes = LayerRect(picture.Get(), "%yes");
    // The %yes spot is shifted by how much the frame differs from the picture, so the button keeps
    // its distance from the bottom-right corner.
    button_->SetPosition(yes.x0 + width_ - pic.x1, yes.y0 + height_ - pic.y1, 0);
  }
}

HRESULT MessageWindow::OnAttach() {
  CommonWindow::OnAttach();
  // The text at priority 1 goes above the background at 0.
  if (text_) AddChild(text_.Get(), 1);
  if (background_) AddChild(background_.Get(), 0);
  return S_OK;
}

void MessageWindow::UpdateEffect(std::int32_t t) {
  const std::string effect = GetEffectName();
  if (effect.empty()) return;
  if (effect == "open") {
    // Open fades in over 300 ms (t 150 gives 127). Its end starts closeTimer_, which the
    // auto-close counts from. Close fades out over 200 ms (t 50 gives 191).
    if (t >= kOpenMs) {
      closeTimer_.Set(0, 1);
      SetMark(false);
      SetOpacity(255);
      ResetEffect();
      return;
    }
    SetMark(true);
    SetOpacity(static_cast<std::uint8_t>(255 * (t < 0 ? 0 : t) / kOpenMs));
  } else if (effect == "close") {
    if (t >= kCloseMs) {
      SetOpacity(0);
      ResetEffect();
      return;
    }
    SetMark(true);
    SetOpacity(static_cast<std::uint8_t>(255 * (kCloseMs - (t < 0 ? 0 : t)) / kCloseMs));
  } else {
    ResetEffect();
  }
}

bool MessageWindow::IsDone() {
  // Auto-close applies only after closeTimer_ has been started and with a nonzero closeAfter_. In
  // button mode, only the button ends the wait. Otherwise any key press ends it.
  if (closeTimer_.GetState() != 0 && closeAfter_ != 0 && closeTimer_.Get() > closeAfter_) return true;
  if (mode_ == 1 && button_) return button_->IsOn();
  IKInput* input = GetInput();
  return input && input->IsAnyKeyPressed();
}

HRESULT ShowMessage(const char* text, std::int32_t mode, std::int32_t closeAfter, std::int32_t priority) {
  IKRootJob* root = GetRootJob();
  if (!root) {
    ReportError("%s", "ShowMessage: no root job");
    return E_FAIL;
  }
  ref_ptr<MessageWindow> made(new MessageWindow());
  made->SetText(text);
  made->SetButtons(mode);
  made->SetCloseAfter(closeAfter);
  made->SetPosition(400 - made->Width() / 2, 260 - made->Height() / 2, 0);
  WindowGuard<MessageWindow> window(made);
  made.Release();
  root->AddChild(window.Get(), priority);

  window->RequestEffect("open");
  while (window->IsEffectRunning()) StepFrame();
  while (!window->IsDone()) {
    // Scenario requests are processed on each waiting frame, so the scenario keeps running under
    // the message.
    if (IKScenario* engine = GetAdvEngine()) engine->ProcessRequest();
    StepFrame();
  }
  window->RequestEffect("close");
  while (window->IsEffectRunning()) StepFrame();
  return S_OK;
}
