#pragma once
// The surface sprites draw into: a back buffer with its dirty rectangles. Operations in table order.
#include <cstdint>

#include "engine/interfaces/sprite.h"

struct IKBg;

struct IKDrawTarget : IUnknown {
  virtual std::int32_t GetKind() = 0;  // 1: the two-dimensional target
  virtual HRESULT SetSize(const std::int32_t* size) = 0;
  virtual const std::int32_t* GetSize() = 0;
  virtual HRESULT SetClearColor(std::uint32_t color) = 0;  // 0xAABBGGRR
  virtual HRESULT Clear(const KivoRect* rect) = 0;
  virtual IKMultiRects* GetDirtyRects() = 0;  // lent, no reference
  virtual IKBg* GetImage() = 0;               // lent, null before sizing
  virtual ~IKDrawTarget() = default;
};
