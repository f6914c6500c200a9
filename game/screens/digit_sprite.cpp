/*
 * Implements one digit of a number display as a single picture sprite whose selected cell is the
 * digit; the factory below hands the number sprite a new one for each digit.
 */
#include "game/screens/digit_sprite.h"

#include "engine/graphics/core/sprite_bg_create.h"
#include "game/shell/frame_helpers.h"

namespace {
constexpr std::int32_t kImageMode = 5;
}  // namespace

DigitSprite::DigitSprite() : picture_(CreateSpriteBg()) {
  if (picture_) AddChild(picture_.Get(), 0);
}

DigitSprite::~DigitSprite() {
  // Takes the picture out of this sprite's tree before the reference is dropped.
  if (picture_) picture_->Detach();
}

HRESULT DigitSprite::Update() {
  if (picture_) picture_->SetVisible(shown_ == 1 ? 1 : 0);
  return S_OK;
}

HRESULT DigitSprite::SetImageFile(const char* path, std::int32_t, std::int32_t) {
  if (!picture_) return E_FAIL;
  ref_ptr<IKBg> picture = LoadImage(path ? path : "", kImageMode);
  return picture_->SetImage(picture.Get());
}

HRESULT DigitSprite::SetShown(std::int32_t shown) {
  shown_ = shown;
  return S_OK;
}

std::int32_t DigitSprite::GetShown() { return shown_; }

HRESULT DigitSprite::SetCell(std::int32_t n) {
  cell_ = n;
  // cell_ is stored even without a picture, so GetCell answers the requested value.
  return picture_ ? picture_->SelectCell(n) : S_OK;
}

std::int32_t DigitSprite::GetCell() { return cell_; }

HRESULT DigitSprite::SetShownAndCell(std::int32_t, std::int32_t, std::int32_t shown) {
  // Any non-zero shown value becomes 1, unlike SetShown, which keeps 2 as given.
  shown_ = shown != 0 ? 1 : 0;
  return SetCell(cell_);
}

ref_ptr<IKDigitFactory> MakeDigitFactory() { return ref_ptr<IKDigitFactory>(new KivoFactory<DigitSprite>()); }
