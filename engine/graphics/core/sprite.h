#pragma once
// KivoSprite: the plain sprite. It draws nothing itself; it is a positioned, clippable,
// transformable group for child sprites and the base of sprites with content.
#include "engine/graphics/core/sprite_forward.h"

class KivoSprite : public KivoSpriteForward<IKSprite> {
 public:
  KivoSprite() = default;
  ~KivoSprite() override = default;
};
