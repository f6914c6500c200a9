#include "engine/graphics/text/text_sprite_container.h"

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/text/text_sprite.h"

KivoTextSpriteContainer::KivoTextSpriteContainer(KivoTextSprite* owner) : owner_(owner) {}

KivoTextSpriteContainer::~KivoTextSpriteContainer() = default;

HRESULT KivoTextSpriteContainer::SetGlyph(KivoTextSprite* owner, const TextGlyphRecord* glyph) {
  owner_ = owner;
  child_.Release();
  glyph_ = glyph;
  return S_OK;
}

HRESULT KivoTextSpriteContainer::BuildSprite() {
  if (child_ || !owner_ || !glyph_) return S_OK;
  ref_ptr<IKSpriteBg> child = CreateSpriteBg();
  if (!child) return E_FAIL;
  IKBg* raw = nullptr;
  KivoRect box{};
  owner_->RealizeBg(*glyph_, &raw, &box, nullptr);
  image_ = ref_ptr<IKBg>::Adopt(raw);
  // A glyph of nothing (advance 0) keeps an empty child, so it is not asked for again.
  if (image_) child->SetImage(image_.Get());
  child_ = child;
  AddChild(child_.Get(), 0);
  // Dressed glyphs carry their effect margins at the box's left and top.
  child_->SetPosition(box.x0, box.y0, 0);
  return S_OK;
}

HRESULT KivoTextSpriteContainer::ResetSprite() {
  if (!child_) return S_OK;
  child_->Detach();
  child_.Release();
  image_.Release();
  return S_OK;
}

HRESULT KivoTextSpriteContainer::Update() {
  if (!glyph_) return S_OK;
  if (!child_ && IsVisible()) BuildSprite();
  if (!glyph_->attr || !glyph_->attr->effector) {
    SetPosition(rect_.x0, rect_.y0, 0);
    SetOpacity(opacity_);
  }
  return S_OK;
}
