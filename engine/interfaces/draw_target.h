#pragma once
// The surface sprites draw into: a back buffer with its dirty rectangles and a clear colour.
// Operations in table order.
#include <cstdint>

#include "engine/interfaces/sprite.h"

struct IKBg;

// Kinds of draw target; the root job picks its frame steps by kind.
enum : std::int32_t {
  KIVO_DRAW_TARGET_2D = 1,  // prepare, input and draw
  KIVO_DRAW_TARGET_PREPARE_ONLY = 2,  // prepare and input
};

struct IKDrawTarget : IUnknown {
  virtual std::int32_t GetKind() = 0;
  // Two ints; gives a fresh blank back buffer and an empty dirty set.
  virtual HRESULT SetSize(const std::int32_t* size) = 0;
  virtual const std::int32_t* GetSize() = 0;
  // Bytes red, green, blue, alpha in memory (0xAABBGGRR); alpha 0 makes Clear draw nothing.
  virtual HRESULT SetClearColor(std::uint32_t color) = 0;
  virtual HRESULT Clear(const KivoRect* rect) = 0;
  virtual IKMultiRects* GetDirtyRects() = 0;  // lent, no reference
  virtual IKBg* GetImage() = 0;               // lent, null before sizing
  virtual ~IKDrawTarget() = default;
};
