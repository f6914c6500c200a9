/*
 * Draws textured and solid quadrilaterals into 32-bit surfaces. QuadRasterizer yields clipped
 * destination spans, and each kernel picks one span operator from fast_spans.h or fast_over.h
 * before any span runs, based on whether the destination and the source are ARGB and whether op is
 * 255. In a textured quad each span carries source coordinates u and v with 20 fractional bits,
 * which fall by du and dv per destination column. Restrict solves, once per span, the run of
 * columns whose texels lie inside the source, and TextureSpans gathers those texels into a stack
 * buffer for the operator.
 */
#include "modules/blitcore/fast_quad_kernels.h"

#include <algorithm>

#include "modules/blitcore/fast_over.h"
#include "modules/blitcore/fast_spans.h"
#include "modules/blitcore/quad_rasterizer.h"
#include "modules/blitcore/rect_kernels.h"
#include "modules/blitcore/surface.h"

namespace blit {

namespace {

using i64 = std::int64_t;
using i128 = __int128;
using Span = QuadRasterizer::Span;

// C++ division truncates toward zero, so a negative a with a remainder comes out one too high and
// is stepped down: a = -7, b = 2 gives q = -3, and q * b = -6 > -7, so the result is -4.
i128 FloorDiv(i128 a, i128 b) {  // b > 0
  const i128 q = a / b;
  return q * b > a ? q - 1 : q;
}

// Narrows [lo, hi) to the k for which low <= p - k * step < high.
void Restrict(i64 p, i64 step, i64 low, i64 high, i64& lo, i64& hi) {
  // With no step the coordinate is the same for every k, so the range is either kept whole or
  // emptied.
  if (step == 0) {
    if (p < low || p >= high) hi = lo;
    return;
  }
  // Mirror a rising walk into a falling one over the negated bounds.
  i128 q = p, s = step, l = low, h = high;
  // The work is done in 128 bits so that negating or subtracting 64-bit inputs cannot overflow.
  // The integer bounds low <= x < high become -high + 1 <= -x < -low + 1.
  if (s < 0) {
    q = -q;
    s = -s;
    const i128 t = -l;
    l = -h + 1;
    h = t + 1;
  }
  // q - k*s < h  <=>  k > (q - h) / s;  q - k*s >= l  <=>  k <= (q - l) / s.
  const i128 first = FloorDiv(q - h, s) + 1;
  // first to end is the half-open run of k meeting both bounds: p = 10, step = 3, low = 0, high =
  // 8 gives first = floor(2/3) + 1 = 1 and end = floor(10/3) + 1 = 4, the k whose p - 3k are 7, 4
  // and 1.
  const i128 end = FloorDiv(q - l, s) + 1;
  // Clamping end to at least newLo makes a run that misses [lo, hi) come out empty (hi == lo)
  // rather than inverted.
  const i128 newLo = std::clamp<i128>(first, lo, hi);
  hi = static_cast<i64>(std::clamp<i128>(end, newLo, hi));
  lo = static_cast<i64>(newLo);
}

// Runs span(d, texels, n) over the pieces of a quad's spans whose texels lie inside the source.
template <class SpanOp>
void TextureSpans(QuadRasterizer& raster, const SurfaceBase& src, SpanOp&& op) {
  // Only x1 and y1 of the bounds are read, as the source width and height; the texel limits are
  // these shifted up by the 20 fractional bits.
  const i64 w = src.GetBounds().x1, h = src.GetBounds().y1;
  constexpr i64 kChunk = 256;
  std::uint32_t texels[kChunk];
  // Each coordinate is linear in the column, so each Restrict leaves a single contiguous run;
  // destination columns outside it are left untouched.
  raster.ForEachSpan([&](std::uint32_t* row, i64 x0, i64 x1, const Span& s) {
    i64 lo = 0, hi = x1 - x0;
    Restrict(s.u, s.du, 0, w << 20, lo, hi);
    Restrict(s.v, s.dv, 0, h << 20, lo, hi);
    for (i64 k = lo; k < hi; k += kChunk) {
      const i64 n = std::min(kChunk, hi - k);
      // Each chunk restarts the walk from the span's start. Inside the run, u and v stay within
      // [0, limit), so the shifts give valid texel indices.
      i64 u = s.u - k * s.du, v = s.v - k * s.dv;
      for (i64 i = 0; i < n; ++i) {
        texels[i] = src.Row(v >> 20)[u >> 20];
        u -= s.du;
        v -= s.dv;
      }
      op(row + x0 + k, texels, static_cast<std::size_t>(n));
    }
  });
}

template <class F>
void FillSpans(QuadRasterizer& raster, F&& f) {
  raster.ForEachSpan([&](std::uint32_t* row, i64 x0, i64 x1, const Span&) {
    f(row + x0, static_cast<std::size_t>(x1 - x0));
  });
}

}  // namespace

void FastBltQuadKernel(IKBg* dstImage, IKBg* srcImage, const KivoPoint* srcQuad, const KivoPoint* dstQuad,
                       std::uint32_t op, const KivoRect* clip, bool stepByWidth) {
  const Surface<PixelXRGB> dst(dstImage);
  const Surface<PixelXRGB> src(srcImage);
  QuadRasterizer raster(dst, dstQuad, clip, &src, srcQuad, stepByWidth);
  const bool srcArgb = IsArgbSource(srcImage);
  using D = std::uint32_t*;
  using S = const std::uint32_t*;
  if (IsArgbDestination(dstImage)) {
    if (srcArgb) {
      TextureSpans(raster, src, [op](D d, S s, std::size_t n) { fast::OverArgbSpan(d, s, n, op); });
    } else if (op == 255) {
      TextureSpans(raster, src, [](D d, S s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) d[i] = s[i] | 0xFF000000u;
      });
    } else {
      // The table is built once per blit and captured by reference, which lasts because
      // TextureSpans finishes before over leaves scope.
      const fast::ConstantOver over(op);
      TextureSpans(raster, src, [&over](D d, S s, std::size_t n) { over.Span(d, s, n); });
    }
    return;
  }
  if (srcArgb && op == 255)
    TextureSpans(raster, src, [](D d, S s, std::size_t n) { fast::MixSpan(d, s, n, fast::kMixAlpha, 255); });
  else if (srcArgb)
    TextureSpans(raster, src, [op](D d, S s, std::size_t n) { fast::MixSpan(d, s, n, fast::kMixAlphaScaled, op); });
  else if (op == 255)
    TextureSpans(raster, src, [](D d, S s, std::size_t n) { fast::CopySpan(d, s, n); });
  else
    TextureSpans(raster, src, [op](D d, S s, std::size_t n) { fast::MixSpan(d, s, n, fast::kMixConstant, op); });
}

void FastBltQuadAddKernel(IKBg* dstImage, IKBg* srcImage, const KivoPoint* srcQuad, const KivoPoint* dstQuad,
                          std::uint32_t op, const KivoRect* clip, bool stepByWidth) {
  const Surface<PixelXRGB> dst(dstImage);
  const Surface<PixelXRGB> src(srcImage);
  QuadRasterizer raster(dst, dstQuad, clip, &src, srcQuad, stepByWidth);
  if (IsArgbSource(srcImage))
    TextureSpans(raster, src, [op](std::uint32_t* d, const std::uint32_t* s, std::size_t n) { fast::AddAlphaSpan(d, s, n, op); });
  else
    TextureSpans(raster, src, [op](std::uint32_t* d, const std::uint32_t* s, std::size_t n) { fast::AddColourSpan(d, s, n, op); });
}

void FastFillQuadKernel(IKBg* dstImage, const KivoPoint* quad, std::uint32_t colour, std::uint32_t op,
                        const KivoRect* clip) {
  const Surface<PixelXRGB> dst(dstImage);
  QuadRasterizer raster(dst, quad, clip);
  if (IsArgbDestination(dstImage)) {
    // One kernel for every opacity, as the plain one: at 255 it stores the colour, opaque.
    fast::ConstantOver over(op);
    over.SetColour(colour);
    FillSpans(raster, [&over](std::uint32_t* d, std::size_t n) { over.Fill(d, n); });
  } else {
    FillSpans(raster, [colour, op](std::uint32_t* d, std::size_t n) { fast::MixFillSpan(d, n, colour, op); });
  }
}

void FastFillQuadAddKernel(IKBg* dstImage, const KivoPoint* quad, std::uint32_t colour, std::uint32_t op,
                           const KivoRect* clip) {
  const Surface<PixelXRGB> dst(dstImage);
  QuadRasterizer raster(dst, quad, clip);
  FillSpans(raster, [colour, op](std::uint32_t* d, std::size_t n) { fast::AddFillSpan(d, n, colour, op); });
}

}  // namespace blit
