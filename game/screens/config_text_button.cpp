/*
 * Draws a configuration choice as a framed button with a text whose look follows the button's
 * state. The parts sprite's state names map to one of six style states. Each style holds font
 * sets, an offset and its own rendered text image. SetText fills those images, and Update picks
 * and centres the one for the current state.
 */
#include "game/screens/config_text_button.h"

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/ids.h"

namespace {

ConfigTextStyle DefaultStyle() {
  ConfigTextStyle style;
  style.mainSet = kivo_id::FontSet_DefaultText;
  style.rubySet = kivo_id::FontSet_DefaultRuby;
  return style;
}

}  // namespace

std::int32_t ConfigTextStateOf(IKSpriteParts* parts) {
  const bool focus = parts->HasState("focus");
  // Disable is tested first, so a disabled button ignores focus: disable with on gives 5, disable
  // alone 2, and on with focus gives 3 + 1 = 4.
  if (parts->HasState("disable")) return parts->HasState("on") ? kTextDisabledOn : kTextDisabled;
  if (parts->HasState("on")) return kTextOn + (focus ? 1 : 0);
  if (parts->HasState("off")) return kTextOff + (focus ? 1 : 0);
  return kTextOff;
}

ConfigTextButton::ConfigTextButton(IKBg* picture, std::int32_t partsIndex)
    : PartsButton(picture, partsIndex, kConfigTextButtonFrames, false) {
  styles_[kTextOff] = DefaultStyle();
  text_ = CreateSpriteBg();
  if (text_) AddChild(text_.Get(), 0);
}

HRESULT ConfigTextButton::SetStateStyle(std::int32_t state, std::int32_t x, std::int32_t y, const GUID& mainSet,
                                        const GUID& rubySet) {
  auto it = styles_.find(state);
  if (it == styles_.end()) it = styles_.emplace(state, DefaultStyle()).first;
  it->second.mainSet = mainSet;
  it->second.rubySet = rubySet;
  it->second.x = x;
  it->second.y = y;
  return S_OK;
}

HRESULT ConfigTextButton::SetText(const char* text) {
  textShown_ = text ? text : "";
  // Only the styles present at this point get an image; the copies made below carry the freshly
  // rendered one.
  for (auto& [state, style] : styles_)
    style.image = ref_ptr<IKBg>::Adopt(CreateTextImage(text ? text : "", 2, style.mainSet, style.rubySet));
  // Order matters: a missing state 3 is copied from state 0 first, and states 4 and 5 then copy
  // that copy.
  for (std::int32_t state : {kTextOffFocus, kTextDisabled, kTextOn})
    if (!styles_.count(state)) styles_[state] = styles_[kTextOff];
  for (std::int32_t state : {kTextOnFocus, kTextDisabledOn})
    if (!styles_.count(state)) styles_[state] = styles_[kTextOn];
  return S_OK;
}

const ConfigTextStyle* ConfigTextButton::Style(std::int32_t state) const {
  const auto it = styles_.find(state);
  return it == styles_.end() ? nullptr : &it->second;
}

HRESULT ConfigTextButton::Update() {
  PartsButton::Update();
  const std::int32_t state = ConfigTextStateOf(this);
  auto it = styles_.find(state);
  // Reached only for a state not yet entered, before SetText; that style has no image, so the text
  // sprite shows none.
  if (it == styles_.end()) it = styles_.emplace(state, DefaultStyle()).first;
  const ConfigTextStyle& style = it->second;
  if (!text_) return S_OK;
  text_->SetImage(style.image.Get());
  std::int32_t tw = 0, th = 0;
  if (style.image) style.image->GetSize(&tw, &th);
  const std::int32_t* size = GetSize();
  const std::int32_t bw = size ? size[0] : 0, bh = size ? size[1] : 0;
  // Centred on the button plus the offset: a 200-wide button and a 120-wide text with x = 4 place
  // the text at 44.
  text_->SetPosition(style.x + (bw - tw) / 2, style.y + (bh - th) / 2, 0);
  return S_OK;
}
