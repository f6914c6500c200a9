/*
 * Works out the source and destination rectangles of a blit in 64-bit arithmetic, then narrows
 * them back to 32 bits. One-to-one blits clip both rectangles together. Stretched blits clip the
 * destination's low edges by moving the source start and the error terms; the walk then steps by
 * stepX and remX.
 */
#include "modules/blitcore/blit_geometry.h"

#include <algorithm>
#include <limits>

namespace blit {

namespace {

using i64 = std::int64_t;

bool FitsInt32(i64 v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// 64-bit working copy, so that far-off positions cannot overflow before the emptiness tests.
struct Rect64 {
  i64 x0, y0, x1, y1;
};

Rect64 Widen(const KivoRect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

bool Narrow(const Rect64& r, KivoRect& out) {
  if (!FitsInt32(r.x0) || !FitsInt32(r.y0) || !FitsInt32(r.x1) || !FitsInt32(r.y1)) return false;
  out = {static_cast<std::int32_t>(r.x0), static_cast<std::int32_t>(r.y0), static_cast<std::int32_t>(r.x1),
         static_cast<std::int32_t>(r.y1)};
  return true;
}

// One axis of a stretched clip at the low edge: n destination pixels cut off.
void ClipStretchLow(i64 n, i64 srcLen, i64 dstLen, i64& srcLow, i64& error, i64& dstLow, i64 clipLow) {
  if (n <= 0) return;
  // e is the source distance covered by n cut destination pixels, less one destination length.
  // Example: srcLen 100, dstLen 200, n 10 gives e 800 and q 5, so the source moves 5 and the error
  // becomes -200. If e is not positive, the source start stays put.
  const i64 e = -dstLen + srcLen * n;
  error = e;
  if (e > 0) {
    const i64 q = e / dstLen + 1;
    srcLow += q;
    error = e - dstLen * q;
  }
  dstLow = clipLow;
}

}  // namespace

BlitGeometry EmptyGeometry() {
  BlitGeometry g{};
  g.unscaled = 1;
  return g;
}

KivoRect Intersect(const KivoRect& a, const KivoRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool ComputeBlitGeometry(BlitGeometry& g, const KivoRect& srcBounds, const KivoRect& dstBounds, std::int32_t x,
                         std::int32_t y, const KivoRect* srcRect, const KivoSize* dstSize, const KivoRect* clipArg) {
  Rect64 src = Widen(srcRect ? *srcRect : srcBounds);
  const Rect64 clip = Widen(clipArg ? Intersect(*clipArg, dstBounds) : dstBounds);
  const i64 sw = src.x1 - src.x0;
  const i64 sh = src.y1 - src.y0;
  Rect64 dst;

  // A requested size equal to the source size is treated as unscaled.
  if (!dstSize || (dstSize->cx == sw && dstSize->cy == sh)) {
    g.unscaled = 1;
    dst = {x, y, x + sw, y + sh};
    // Example: x -5 with clip.x0 0 skips 5 source columns and starts drawing at 0.
    if (clip.x0 - x > 0) {
      src.x0 += clip.x0 - x;
      dst.x0 = clip.x0;
    }
    if (clip.y0 - y > 0) {
      src.y0 += clip.y0 - y;
      dst.y0 = clip.y0;
    }
    if (x + sw - clip.x1 > 0) {
      src.x1 -= x + sw - clip.x1;
      dst.x1 = clip.x1;
    }
    if (y + sh - clip.y1 > 0) {
      src.y1 -= y + sh - clip.y1;
      dst.y1 = clip.y1;
    }
    // Keep the reads inside the source image; the destination moves with the source edges.
    if (src.x0 < srcBounds.x0) {
      dst.x0 += srcBounds.x0 - src.x0;
      src.x0 = srcBounds.x0;
    }
    if (src.y0 < srcBounds.y0) {
      dst.y0 += srcBounds.y0 - src.y0;
      src.y0 = srcBounds.y0;
    }
    if (src.x1 > srcBounds.x1) {
      dst.x1 -= src.x1 - srcBounds.x1;
      src.x1 = srcBounds.x1;
    }
    if (src.y1 > srcBounds.y1) {
      dst.y1 -= src.y1 - srcBounds.y1;
      src.y1 = srcBounds.y1;
    }
    // Only the source is tested for emptiness, because the destination has moved by the same
    // amounts.
    if (src.x0 >= src.x1 || src.y0 >= src.y1) return false;
    return Narrow(src, g.src) && Narrow(dst, g.dst);
  }

  const i64 dw = dstSize->cx;
  const i64 dh = dstSize->cy;
  g.unscaled = 0;
  // A zero width or height would divide by zero below; such a blit draws nothing.
  if (dw == 0 || dh == 0) return false;
  dst = {x, y, x + dw, y + dh};
  i64 errorX = -dw, errorY = -dh;
  ClipStretchLow(clip.x0 - x, sw, dw, src.x0, errorX, dst.x0, clip.x0);
  ClipStretchLow(clip.y0 - y, sh, dh, src.y0, errorY, dst.y0, clip.y0);
  // Clipping the right and bottom edges only shortens the destination, since the walk stops at
  // dst.x1 and dst.y1.
  dst.x1 = std::min(dst.x1, clip.x1);
  dst.y1 = std::min(dst.y1, clip.y1);
  if (src.x0 >= src.x1 || src.y0 >= src.y1 || dst.x0 >= dst.x1 || dst.y0 >= dst.y1) return false;
  // A negative size leaves an empty destination above; what remains is positive.
  if (!Narrow(src, g.src) || !Narrow(dst, g.dst)) return false;
  // Example: a source 300 wide stretched to 200 gives step 1 and remainder 100, so every other
  // pixel also takes an extra column.
  g.stepX = static_cast<std::int32_t>(sw / dw);
  g.remX = static_cast<std::int32_t>(sw % dw);
  g.stepY = static_cast<std::int32_t>(sh / dh);
  g.remY = static_cast<std::int32_t>(sh % dh);
  // Subtracting 1 lets the walk's test ex >= 0 fire exactly where ex > 0 would on the unadjusted
  // error.
  g.errorX = static_cast<std::int32_t>(errorX - 1);
  g.errorY = static_cast<std::int32_t>(errorY - 1);
  g.dstW = static_cast<std::int32_t>(dw);
  g.dstH = static_cast<std::int32_t>(dh);
  return true;
}

}  // namespace blit
