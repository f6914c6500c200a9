#pragma once
// The surface sprites draw into: a back buffer with its dirty rectangles and a clear colour.
// Main thread only; the root job fills the dirty set while it prepares a frame and draws and
// clears it in the same frame. Pointers it answers are lent.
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
  // Two ints; replaces the back buffer by a fresh one cleared to 0 and empties the dirty set.
  // E_FAIL for null. When no image can be made the old one is gone all the same, GetImage
  // answers null and the answer is still S_OK.
  virtual HRESULT SetSize(const std::int32_t* size) = 0;
  virtual const std::int32_t* GetSize() = 0;  // two ints; (0, 0) until sized
  // Bytes red, green, blue, alpha in memory (0xAABBGGRR); opaque black at start.
  virtual HRESULT SetClearColor(std::uint32_t color) = 0;
  // Fills rect (null: the whole image) with the clear colour at its alpha, now; nothing when the
  // alpha is 0 or there is no image.
  virtual HRESULT Clear(const KivoRect* rect) = 0;
  virtual IKMultiRects* GetDirtyRects() = 0;
  virtual IKBg* GetImage() = 0;  // null before sizing
  virtual ~IKDrawTarget() = default;
};
