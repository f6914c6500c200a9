/*
 * Shows a question in a picture frame with yes and no latch buttons, and runs it as a blocking
 * question. On attach, Build renders the question to an image and stretches the frame picture
 * around it. It copies the image into the "%text" area and places the buttons by the "%yes" and
 * "%no" layers, moved by however much the frame grew. Each frame, UpdateEffect runs the "open" or
 * "close" effect and then TrackAnswer reads the buttons' focus and on-state. ConfirmYesNo attaches
 * the dialog hidden and steps one frame so it gets built, places it, and plays "open". It then
 * steps frames until a button is on, plays "close", and returns the answer.
 */
#include "game/shell/yes_no_dialog.h"

#include <algorithm>

#include "engine/graphics/core/sprite_bg_create.h"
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

constexpr std::int32_t kOpenMs = 300;
constexpr std::int32_t kCloseHoldMs = 200;
constexpr std::int32_t kCloseFadeMs = 400;

// Both answers are latch buttons on parts of one picture; every navigation link is set to -1.
ref_ptr<KivoBasicButton> MakeButton(IKBg* picture, std::int32_t partsIndex) {
  ref_ptr<KivoBasicButton> button(
      new KivoBasicButton(new SimplePartsButton(picture, partsIndex, true), KivoUIButton::kLatch, false));
  NavigationLinks links;
  links.left = links.right = links.up = links.down = -1;
  links.reserved = 0;
  button->SetNavigation(&links);
  return button;
}

}  // namespace

YesNoDialog::YesNoDialog() : mainSet_(font_set::LargeLight), rubySet_(kivo_id::FontSet_DefaultRuby) {
  Base().SetFlags(0x7001);
}

HRESULT YesNoDialog::OnAttach() {
  CommonWindow::OnAttach();
  Build();
  return S_OK;
}

void YesNoDialog::Build() {
  ref_ptr<IKBg> picture = LoadImage(kYesNoFramePath, 5);

  // The question as a picture of its own size.
  ref_ptr<KivoTextSprite> text(new KivoTextSprite());
  KivoTextFontInfo info;
  info.Set(mainSet_, rubySet_, 0, 10);
  text->SetFontInfo(info);
  text->SetMargins(5, 5, 5, 5);
  text->SetAutoSize(true, true);
  SetTextLiteral(text.Get(), question_.c_str());
  ref_ptr<IKBg> questionImage;
  {
    IKBg* made = nullptr;
    // The rendered image is adopted into questionImage. If rendering fails, questionImage stays
    // null, qw and qh stay 0, and the frame shrinks by the whole "%text" area.
    if (text->RenderToImage(&made) >= 0 && made) questionImage = ref_ptr<IKBg>::Adopt(made);
  }
  std::int32_t qw = 0, qh = 0;
  if (questionImage) questionImage->GetSize(&qw, &qh);

  const KivoRect pic = PictureRect(picture.Get());
  const KivoRect area = LayerRect(picture.Get(), "%text");
  // Width never drops below the picture's own width, but height follows the question both ways.
  // Example: a 400 x 200 picture with a 300 x 100 "%text" area and a 500 x 60 question gives 600 x
  // 160.
  const std::int32_t w = std::max(pic.x1, pic.x1 - (area.x1 - area.x0) + qw);
  const std::int32_t h = pic.y1 - (area.y1 - area.y0) + qh;
  ref_ptr<IKBg> frame = MakeZoomedBg(picture.Get(), nullptr, w, h);
  if (frame && questionImage) frame->Blt(questionImage.Get(), area.x0, area.y0, 255, nullptr, nullptr, nullptr);

  // Build runs on every attach, so old sprites are detached first; otherwise a second attach would
  // leave duplicates in the tree.
  if (background_) background_->Detach();
  background_ = CreateSpriteBg();
  std::int32_t width = w, height = h;
  if (background_) {
    background_->SetImage(frame.Get(), nullptr);
    AddChild(background_.Get(), 0);
    // The sprite's own size is used when it reports one and a frame exists; otherwise the computed
    // w and h stand.
    if (const std::int32_t* size = background_->GetSize(); size && frame) {
      width = size[0];
      height = size[1];
    }
  }
  SetSize(width, height);

  ref_ptr<IKBg> buttons = LoadImage(kCommonButtonsPath, 5);
  if (yes_) yes_->Detach();
  if (no_) no_->Detach();
  yes_ = MakeButton(buttons.Get(), 0);
  no_ = MakeButton(buttons.Get(), 1);
  AddChild(yes_.Get(), 1);
  AddChild(no_.Get(), 1);
  const KivoRect yesRect = LayerRect(picture.Get(), "%yes");
  const KivoRect noRect = LayerRect(picture.Get(), "%no");
  // Each button keeps its distance from the right and bottom edges. Example: pic.x1 400, width 600
  // and "%yes" at x0 150 puts yes at x 350.
  yes_->SetPosition(yesRect.x0 + width - pic.x1, yesRect.y0 + height - pic.y1, 0);
  no_->SetPosition(noRect.x0 + width - pic.x1, noRect.y0 + height - pic.y1, 0);
}

void YesNoDialog::UpdateEffect(std::int32_t t) {
  const std::string effect = GetEffectName();
  if (effect.empty()) {
    SetMark(false);
  } else if (effect == "open") {
    // During "open" the initial focus is forced back every frame. It is cleared to -1 only when
    // the effect ends, so focus can move freely after that.
    SetOpacity(EaseByte(1, kOpenMs, t, 0, 255));
    if (initialFocus_ == 1 && yes_) yes_->SetFocus();
    if (initialFocus_ == 0 && no_) no_->SetFocus();
    if (t >= kOpenMs) {
      initialFocus_ = -1;
      SetOpacity(255);
      ResetEffect();
    }
  } else if (effect == "close") {
    SetMark(true);
    StepHoldThenFade(t, kCloseHoldMs, kCloseFadeMs);
  } else {
    // An unknown effect name ends at once with the mark set.
    SetMark(true);
    ResetEffect();
  }
  TrackAnswer();
}

void YesNoDialog::TrackAnswer() {
  focused_ = -1;
  if (yes_ && yes_->HasFocus()) focused_ = 1;
  if (no_ && no_->HasFocus()) focused_ = 0;
  // The on-states are checked after focus, and no is checked after yes, so no wins when both are
  // on. Nothing here resets answer_ to -1 once it is set.
  if (yes_ && yes_->IsOn()) focused_ = answer_ = 1;
  if (no_ && no_->IsOn()) focused_ = answer_ = 0;
  if (answer_ != -1) SetMark(true);
}

bool ConfirmYesNo(const char* question, std::int32_t initialFocus, std::int32_t priority, const std::int32_t* position) {
  IKRootJob* root = GetRootJob();
  if (!root) {
    ReportError("%s", "ConfirmYesNo: no root job");
    return false;
  }
  ref_ptr<YesNoDialog> made(new YesNoDialog());
  made->SetQuestion(question);
  made->SetInitialFocus(initialFocus);
  // From here the guard holds the dialog; made gives up its reference.
  WindowGuard<YesNoDialog> dialog(made);
  made.Release();
  root->AddChild(dialog.Get(), priority);
  // The dialog is kept hidden for the first frame, because its size only exists after Build has
  // run on attach.
  dialog->SetVisible(0);
  StepFrame();

  if (position) {
    dialog->SetPosition(position[0], position[1], 0);
  } else {
    const std::int32_t* size = dialog->GetSize();
    const std::int32_t w = size ? size[0] : 0, h = size ? size[1] : 0;
    // Example: a 400 x 200 dialog is placed at (200, 200). A dialog with no size is placed at
    // (400, 300).
    dialog->SetPosition((800 - w) / 2, (600 - h) / 2, 0);
  }
  dialog->SetVisible(1);
  dialog->RequestEffect("open");
  while (dialog->IsEffectRunning()) StepFrame();

  while (dialog->Answer() == -1) {
    IKInput* input = GetInput();
    // Cancel turns yes off and no on; TrackAnswer then records 0 on the next StepFrame, which ends
    // the loop.
    if (input && input->GetKeyState(kScenarioCancelKey) != 0 && dialog->YesButton() && dialog->NoButton()) {
      dialog->YesButton()->SetOn(false);
      dialog->NoButton()->SetOn(true);
    }
    StepFrame();
  }
  dialog->RequestEffect("close");
  while (dialog->IsEffectRunning()) StepFrame();
  // Only the answer 0 gives false.
  return dialog->Answer() != 0;
}
