#pragma once
// The set-up shared by the rectangle blits: which source part to read, which destination part to
// write, and for a stretched blit the integer stepping of the destination walk.
#include <cstdint>

#include "engine/interfaces/geometry.h"

namespace blit {

struct BlitGeometry {
  KivoRect src;
  KivoRect dst;
  std::uint8_t unscaled;
  std::int32_t errorX, errorY;
  std::int32_t remX, remY;
  std::int32_t stepX, stepY;
  std::int32_t dstW, dstH;
};

// A zero record with its unscaled flag set, as a new image holds.
BlitGeometry EmptyGeometry();

// False when nothing is to be drawn. The clip is kept inside the destination and, for a one-to-one
// blit, the source rectangle inside the source image; a stretched walk skips samples outside it.
bool ComputeBlitGeometry(BlitGeometry& g, const KivoRect& srcBounds, const KivoRect& dstBounds, std::int32_t x,
                         std::int32_t y, const KivoRect* srcRect, const KivoSize* dstSize, const KivoRect* clip);

KivoRect Intersect(const KivoRect& a, const KivoRect& b);
inline bool IsEmpty(const KivoRect& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }

}  // namespace blit
