#pragma once
// The box sprite: fills its rectangle (or its transformed quadrilateral) with one colour.
// Operations follow IKSprite's in table order.
#include <cstdint>

#include "engine/interfaces/sprite.h"

struct IKSpriteBox : IKSprite {
  // Bytes red, green, blue, alpha in memory (0xAABBGGRR); initially opaque white.
  virtual HRESULT SetColor(std::uint32_t color) = 0;
  virtual HRESULT GetColor(std::uint32_t* color) = 0;
  virtual HRESULT SetAdditive(std::int32_t additive) = 0;
  virtual std::int32_t GetAdditive() = 0;
  virtual ~IKSpriteBox() = default;
};
