/*
 * Runs one slide-in plate. SetPicture and SetTextSprite attach content and call ClipToPart to size
 * the part and clip both to it. Open and Close only request an effect. UpdateEffect then sets
 * open_ and moves picture and text each frame through Place with a sine ease.
 */
#include "game/shell/text_window_part.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/graphics/core/sprite_bg_create.h"

namespace {

// sin(x * pi / 2) for x in 0..1.
double EaseSine(double x) { return std::sin(x * 3.14159265358979323846 / 2.0); }

}  // namespace

TextWindowPart::TextWindowPart() : picture_(CreateSpriteBg()) {
  if (picture_) AddChild(picture_.Get(), 0);
}

TextWindowPart::~TextWindowPart() {
  if (text_) text_->Detach();
  if (picture_) picture_->Detach();
}

HRESULT TextWindowPart::SetVisible(std::uint8_t visible) {
  return picture_ ? picture_->SetVisible(visible) : S_OK;
}

HRESULT TextWindowPart::SetOpacity(std::uint8_t opacity) {
  return picture_ ? picture_->SetOpacity(opacity) : S_OK;
}

void TextWindowPart::SetPicture(IKBg* picture, const char* layer, std::int32_t index) {
  if (!picture_) return;
  picture_->SetImage(picture, layer, index);
  // With a null picture the sprite is forced to 0 x 0, so ClipToPart gets an empty clip.
  if (!picture) picture_->SetSize(0, 0);
  ClipToPart();
}

void TextWindowPart::SetTextSprite(KivoTextSprite* text, std::int32_t x, std::int32_t y) {
  if (text_ && text_.Get() != text) text_->Detach();
  text_ = ref_ptr<KivoTextSprite>(text);
  textX_ = x;
  textY_ = y;
  if (text_) {
    AddChild(text_.Get(), 0);
    text_->SetPosition(x, y, 0);
  }
  ClipToPart();
}

void TextWindowPart::ClipToPart() {
  const std::int32_t* size = picture_ ? picture_->GetSize() : nullptr;
  const std::int32_t w = size ? size[0] : 0, h = size ? size[1] : 0;
  CommonWindow::SetSize(w, h);
  const KivoRect clip{0, 0, w, h};
  if (picture_) picture_->SetClipRect(&clip);
  if (text_) text_->SetClipRect(&clip);
}

// open_ changes only when UpdateEffect first runs the effect, so a second Open before then
// restarts the request.
void TextWindowPart::Open() {
  if (open_) return;
  ResetEffect();
  RequestEffect("open");
}

void TextWindowPart::Close() {
  if (!open_) return;
  ResetEffect();
  RequestEffect("close");
}

void TextWindowPart::Place(std::int32_t d, bool textShown) {
  if (picture_) picture_->SetPosition(0, d, 0);
  if (text_) {
    text_->SetPosition(textX_, textY_ + d, 0);
    text_->SetVisible(textShown ? 1 : 0);
  }
}

void TextWindowPart::UpdateEffect(std::int32_t t) {
  const std::string effect = GetEffectName();
  if (effect.empty()) return;
  if (effect == "open") {
    open_ = 1;
    SetVisible(1);
    if (t > kOpenMs || IsSkipRequested()) {
      Place(0, true);
      ResetEffect();
      return;
    }
    // The open offset is d = 30 * (1 - sin(x*pi/2)) with x = t/160. t = 0 gives 30, t = 80 gives x
    // 0.5 and d 8, and t = 160 gives 0.
    const double x = t < 0 ? 0.0 : std::min(t, kOpenMs) / static_cast<double>(kOpenMs);
    Place(static_cast<std::int32_t>(kSlide * (1.0 - EaseSine(x))), true);
  } else if (effect == "close") {
    open_ = 0;
    if (t > kCloseMs || IsSkipRequested()) {
      SetVisible(0);
      if (text_) text_->SetVisible(0);
      ResetEffect();
      return;
    }
    SetVisible(1);
    // Close runs the other way, d = 30 * sin(x*pi/2) with x = t/100. t = 50 gives 21, and past 100
    // ms the part hides.
    const double x = t < 0 ? 0.0 : std::min(t, kCloseMs) / static_cast<double>(kCloseMs);
    Place(static_cast<std::int32_t>(kSlide * EaseSine(x)), true);
  } else {
    // Any other effect name is dropped at once.
    ResetEffect();
  }
}
