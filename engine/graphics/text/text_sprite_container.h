#pragma once
// KivoTextSpriteContainer: the sprite of one glyph of a text sprite. The text sprite's layout
// gives it its rectangle and visibility, the reveal its opacity; every frame it takes both over.
// Its picture is made only when it first becomes visible: a child background sprite at the
// glyph box's left and top, so that unrevealed glyphs cost no picture.
#include <cstdint>

#include "engine/graphics/core/sprite.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoTextSprite;
struct TextGlyphRecord;

class KivoTextSpriteContainer final : public KivoSprite {
 public:
  // owner is not counted: the text sprite clears it (SetGlyph(null, null)) before it goes.
  explicit KivoTextSpriteContainer(KivoTextSprite* owner);
  ~KivoTextSpriteContainer() override;

  // Drops the picture and stores the record (owned by the text sprite). 0.
  HRESULT SetGlyph(KivoTextSprite* owner, const TextGlyphRecord* glyph);
  HRESULT SetRect(const KivoRect& rect) {
    rect_ = rect;
    return S_OK;
  }
  const KivoRect& GetRect() const { return rect_; }
  HRESULT SetAlpha(std::uint8_t opacity) {
    opacity_ = opacity;
    return S_OK;
  }
  std::uint8_t GetAlpha() const { return opacity_; }
  // The picture (lent), or null when none is built.
  IKBg* GetImage() const { return image_.Get(); }
  bool HasChild() const { return static_cast<bool>(child_); }
  // Makes the picture and its child sprite unless they exist.
  HRESULT BuildSprite();
  // Detaches the child and drops child and picture.
  HRESULT ResetSprite();

  HRESULT Update() override;

 private:
  KivoTextSprite* owner_;
  const TextGlyphRecord* glyph_ = nullptr;
  std::uint8_t opacity_ = 0;
  KivoRect rect_{};
  ref_ptr<IKSpriteBg> child_;
  ref_ptr<IKBg> image_;
};
