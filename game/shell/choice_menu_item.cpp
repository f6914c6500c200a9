/*
 * Draws one choice as a stretched picture cell with a text sprite over it. The constructor cuts
 * every cell of the item picture into a look stretched to the item width, then places the text at
 * the "%text" layer. Each state change passes to the sprite base first and then to ApplyLook,
 * which chooses a look by state and shows it through ShowPart.
 */
#include "game/shell/choice_menu_item.h"

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "engine/interfaces/ids.h"
#include "game/shell/common_window.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/text_styles.h"

namespace {
constexpr std::uint8_t kDisabledTextOpacity = 150;
}  // namespace

ChoiceMenuItem::ChoiceMenuItem(const char* text, std::int32_t width) : picture_(CreateSpriteBg()) {
  // Mode 5 is the tag mode the game passes for every picture.
  ref_ptr<IKBg> picture = LoadImage(kChoiceItemPath, 5);

  text_ = ref_ptr<KivoTextSprite>(new KivoTextSprite());
  KivoTextFontInfo info;
  info.Set(font_set::Choice, kivo_id::FontSet_DefaultRuby, 0, 10);
  text_->SetFontInfo(info);
  text_->SetMargins(0, 0, 0, 0);
  text_->SetAutoSize(true, false);
  text_->SaveDefaultAttrib();

  if (picture) {
    KivoBgInfo layers(picture.Get());
    const std::int32_t cells = layers.GetCellCount();
    const KivoRect whole = PictureRect(picture.Get());
    for (std::int32_t k = 0; k < cells; ++k) {
      KivoRect cell{0, 0, 0, 0};
      layers.GetCellRect(k, &cell);
      // Each cell is stretched to the requested width and to the full height of the picture.
      parts_.push_back(MakeZoomedBg(picture.Get(), &cell, width, whole.y1));
    }
  }
  // Look 0 is set before the size is read, so the item takes the size of the sprite as this look
  // left it.
  ShowPart(0);

  // Without a picture this rectangle is all 0, so the text is 0 × 0 at the origin.
  const KivoRect area = LayerRect(picture.Get(), "%text");
  text_->SetSize(area.x1 - area.x0, area.y1 - area.y0);
  text_->SetPosition(area.x0, area.y0, 0);
  // The item text is data: it passes as the argument of a constant format.
  text_->SetTextF("%s", text ? text : "");

  const std::int32_t* size = picture_ ? picture_->GetSize() : nullptr;
  SetSize(size ? size[0] : 0, size ? size[1] : 0);
  if (picture_) AddChild(picture_.Get(), 0);
  AddChild(text_.Get(), 0);
}

ChoiceMenuItem::~ChoiceMenuItem() {
  if (text_) text_->Detach();
  if (picture_) picture_->Detach();
}

void ChoiceMenuItem::ShowPart(std::int32_t k) {
  if (!picture_) return;
  if (parts_.empty()) {
    picture_->SetImage(nullptr);
    picture_->SetSize(0, 0);
    shown_ = -1;
    return;
  }
  // A look past the last cell falls back to the last cell. For example, look 4 with three cells
  // shows cell 2.
  if (k >= static_cast<std::int32_t>(parts_.size())) k = static_cast<std::int32_t>(parts_.size()) - 1;
  picture_->SetImage(parts_[static_cast<std::size_t>(k)].Get(), nullptr);
  shown_ = k;
}

void ChoiceMenuItem::ApplyLook() {
  // "disable" overrides every other state and dims the text.
  if (HasState("disable")) {
    ShowPart(4);
    text_->SetOpacity(kDisabledTextOpacity);
    return;
  }
  text_->SetOpacity(255);
  // "on" is checked before "off"; a state set matching none of these keeps the current look.
  if (HasState("on"))
    ShowPart(2);
  else if (HasState("off") && HasState("focus"))
    ShowPart(3);
  else if (HasState("off"))
    ShowPart(1);
}

HRESULT ChoiceMenuItem::SetStates(const char* names) {
  // The base result is returned even when the look changes.
  const HRESULT hr = KivoSpriteParts::SetStates(names);
  ApplyLook();
  return hr;
}

HRESULT ChoiceMenuItem::AddStates(const char* names) {
  const HRESULT hr = KivoSpriteParts::AddStates(names);
  ApplyLook();
  return hr;
}

HRESULT ChoiceMenuItem::RemoveStates(const char* names) {
  const HRESULT hr = KivoSpriteParts::RemoveStates(names);
  ApplyLook();
  return hr;
}
