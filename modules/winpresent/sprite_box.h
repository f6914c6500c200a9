#pragma once
// KivoSpriteBox: fills its rectangle with one colour (screen covers, fades to a colour, shaded
// backgrounds behind windows), blended or added.
#include <cstdint>

#include "engine/graphics/core/sprite_forward.h"
#include "engine/interfaces/sprite_box.h"

class KivoSpriteBox final : public KivoSpriteForward<IKSpriteBox> {
 public:
  KivoSpriteBox();
  ~KivoSpriteBox() override = default;

  HRESULT SetColor(std::uint32_t color) override;
  HRESULT GetColor(std::uint32_t* color) override;
  HRESULT SetAdditive(std::int32_t additive) override;
  std::int32_t GetAdditive() override { return additive_; }

  bool UpdateDrawState(const SpriteDrawState* parent, IKDrawTarget* target) override;
  HRESULT Draw(IKBg* image, const SpriteDrawState* state, const KivoRect* rect) override;

  // The fill's opacity for a sprite opacity and a colour alpha.
  static std::uint32_t FillOpacity(std::uint8_t opacity, std::uint8_t alpha) {
    return ((opacity + (opacity >> 7)) * static_cast<std::uint32_t>(alpha)) >> 8;
  }

 private:
  std::int32_t drawnAdditive_ = 0;
  std::uint32_t drawnColor_ = 0xFFFFFFFF;
  std::int32_t additive_ = 0;
  std::uint32_t color_ = 0xFFFFFFFF;  // bytes R, G, B, A
};
