/*
 * Runs the rectangle kernels. BltKernel reads both images' alpha modes and picks one of four
 * RunBlt instantiations. RunBlt builds the blit geometry, then sends ARGB destinations to the
 * scalar walk-B kernels and XRGB destinations to the packed walk-A kernels. BltAdd and FillAlpha
 * take geometry their callers already set up. The two rectangle fills walk bounds ∩ clip ∩ rect
 * directly. Each kernel chooses its per-pixel lambda once, by op == 255 and source alpha, so no
 * pixel loop tests these.
 */
#include "modules/blitcore/rect_kernels.h"

#include "modules/blitcore/blend_tables.h"
#include "modules/blitcore/blit_walk.h"
#include "modules/blitcore/pixel_ops.h"
#include "modules/blitcore/surface.h"

namespace blit {

namespace {

// Copies a byte into the three colour channels, for example kGrey(0x40) = 0x404040; callers pass
// op or 255 - op, so v stays within 0 to 255 and no channel carries into the next.
constexpr std::uint32_t kGrey(std::uint32_t v) { return v * 0x010101u; }

// Scalar kernels onto ARGB destinations (walk B).
template <class S>
void BltOntoArgb(const Surface<PixelARGB>& dst, const Surface<S>& src, const BlitGeometry& g, std::uint32_t op) {
  if constexpr (S::kAlpha) {
    if (op == 255)
      WalkB(g, dst, src, [](std::uint32_t& d, std::uint32_t s) { BlendOver(d, s); });
    else
      WalkB(g, dst, src, [op](std::uint32_t& d, std::uint32_t s) { BlendOverScaled(d, s, op); });
  } else {
    if (op == 255)
      WalkB(g, dst, src, [](std::uint32_t& d, std::uint32_t s) { BlendCopyOpaque(d, s); });
    else
      WalkB(g, dst, src, [op](std::uint32_t& d, std::uint32_t s) { BlendOverConstant(d, s, op); });
  }
}

// Packed kernels onto XRGB destinations (walk A): the back buffer's hot path.
template <class S>
void BltOntoXrgb(const Surface<PixelXRGB>& dst, const Surface<S>& src, const BlitGeometry& g, std::uint32_t op) {
  if constexpr (S::kAlpha) {
    if (op == 255) {
      // An opaque pixel keeps its top byte only on the one-to-one path.
      const std::uint32_t opaqueMask = g.unscaled ? 0xFFFFFFFFu : 0x00FFFFFFu;
      WalkA(
          g, dst, src,
          [opaqueMask](std::uint32_t& d, std::uint32_t s) {
            const std::uint32_t a = Alpha(s);
            if (a == 0) return;
            if (a == 255) {
              d = s & opaqueMask;
              return;
            }
            // Partial alpha: the two weights always sum to 256, so a = 128 gives 128 and 128, and
            // a = 1 gives 1 and 255.
            BlendWeighted(d, s, Splat(a), Splat(256 - a));
          },
          true);
    } else {
      // The pair is fetched once per call, keyed by both grey weights, and each pixel then indexes
      // it by source alpha; a zero alpha returns before the lookup.
      const WeightTablePair& pair = WeightPair2().Require(kGrey(255 - op), kGrey(op));
      WalkA(g, dst, src, [&pair](std::uint32_t& d, std::uint32_t s) {
        const std::uint32_t a = Alpha(s);
        if (a == 0) return;
        BlendWeighted(d, s, FromEntry(pair.low[a]), FromEntry(pair.high[a]));
      });
    }
  } else {
    if (op == 255)
      WalkA(g, dst, src, [](std::uint32_t& d, std::uint32_t s) { d = s; });
    else
      WalkA(g, dst, src, [op](std::uint32_t& d, std::uint32_t s) { BlendToward(d, s, op); });
  }
}

// D and S fix the pixel layouts at compile time, so each of the four pairings gets its own loops.
template <class D, class S>
void RunBlt(IKBg* dstImage, IKBg* srcImage, std::int32_t x, std::int32_t y, std::uint32_t op, const KivoRect* srcRect,
            const KivoSize* dstSize, const KivoRect* clip) {
  const Surface<D> dst(dstImage);
  const Surface<S> src(srcImage);
  BlitGeometry g{};
  // A false result means nothing is left to draw, and the destination stays untouched.
  if (!dst.ComputeBlitGeometry(g, src, x, y, srcRect, dstSize, clip)) return;
  if constexpr (D::kAlpha)
    BltOntoArgb(dst, src, g, op);
  else
    BltOntoXrgb(dst, src, g, op);
}

// Visits every pixel of bounds ∩ clip ∩ rect.
template <class Op>
void ForEachInArea(IKBg* image, const KivoRect* rect, const KivoRect* clip, Op&& op) {
  const Surface<PixelXRGB> view(image);
  KivoRect area = view.GetBounds();
  if (clip) area = Intersect(area, *clip);
  if (rect) area = Intersect(area, *rect);
  if (IsEmpty(area)) return;
  // Rows and columns are half-open: y1 and x1 themselves are never visited.
  for (std::int32_t y = area.y0; y < area.y1; ++y) {
    std::uint32_t* row = view.Row(y);
    for (std::int32_t x = area.x0; x < area.x1; ++x) op(row[x]);
  }
}

}  // namespace

void BltKernel(IKBg* dst, IKBg* src, std::int32_t x, std::int32_t y, std::uint32_t op, const KivoRect* srcRect,
               const KivoSize* dstSize, const KivoRect* clip) {
  // The two tests differ: a source counts as ARGB for any mode but 0, a destination only for mode
  // 1. An image in mode 2 is therefore read as ARGB when it is the source but written as XRGB when
  // it is the destination.
  const bool dstArgb = IsArgbDestination(dst);
  const bool srcArgb = IsArgbSource(src);
  if (dstArgb && srcArgb) RunBlt<PixelARGB, PixelARGB>(dst, src, x, y, op, srcRect, dstSize, clip);
  else if (dstArgb) RunBlt<PixelARGB, PixelXRGB>(dst, src, x, y, op, srcRect, dstSize, clip);
  else if (srcArgb) RunBlt<PixelXRGB, PixelARGB>(dst, src, x, y, op, srcRect, dstSize, clip);
  else RunBlt<PixelXRGB, PixelXRGB>(dst, src, x, y, op, srcRect, dstSize, clip);
}

void BltAddKernel(IKBg* dstImage, IKBg* srcImage, const BlitGeometry& g, std::uint32_t op) {
  const Surface<PixelXRGB> dst(dstImage);
  const Surface<PixelXRGB> src(srcImage);
  // An alpha-carrying source is read through XRGB views here, so its alpha comes from each pixel's
  // top byte via Alpha(s).
  if (IsArgbSource(srcImage)) {
    const WeightTablePair& pair = WeightPair1().Require(0xFFFFFFu, kGrey(op));
    WalkA(g, dst, src, [&pair](std::uint32_t& d, std::uint32_t s) {
      const std::uint32_t a = Alpha(s);
      if (a == 0) return;
      BlendWeighted(d, s, FromEntry(pair.low[a]), FromEntry(pair.high[a]));
    });
    return;
  }
  const std::uint32_t key = srcImage->GetColorKey();
  const Weights ws = Splat(op), wd = Splat(255);
  // When the key is 0xFFFFFFFF every source pixel is added with no comparison; any other key skips
  // source pixels exactly equal to it.
  if (key == 0xFFFFFFFFu) {
    WalkA(g, dst, src, [&](std::uint32_t& d, std::uint32_t s) { BlendWeighted(d, s, ws, wd); });
  } else {
    WalkA(g, dst, src, [&](std::uint32_t& d, std::uint32_t s) {
      if (s != key) BlendWeighted(d, s, ws, wd);
    });
  }
}

void FillAlphaKernel(IKBg* dstImage, IKBg* srcImage, const BlitGeometry& g, std::uint32_t colour, std::uint32_t op) {
  const Surface<PixelXRGB> dst(dstImage);
  const Surface<PixelARGB> src(srcImage);
  WalkA(g, dst, src, [colour, op](std::uint32_t& d, std::uint32_t s) {
    // The weight rounds down, so it peaks below 256: alpha 255 with op 255 gives 65025 / 256 =
    // 254, and alpha 128 with op 128 gives 64.
    const std::uint32_t w = Alpha(s) * op / 256;
    BlendWeighted(d, colour, Splat(w), Splat(256 - w));
  });
}

void FillRectKernel(IKBg* dst, std::uint32_t colour, std::uint32_t op, const KivoRect* rect, const KivoRect* clip) {
  // The colour's top byte is dropped. An opaque ARGB fill sets it to 0xFF, and an XRGB fill leaves
  // it zero.
  const std::uint32_t rgb = colour & 0x00FFFFFFu;
  if (IsArgbDestination(dst)) {
    if (op == 255)
      ForEachInArea(dst, rect, clip, [rgb](std::uint32_t& d) { d = rgb | 0xFF000000u; });
    else
      ForEachInArea(dst, rect, clip, [rgb, op](std::uint32_t& d) { BlendOverConstant(d, rgb, op); });
  } else {
    if (op == 255)
      ForEachInArea(dst, rect, clip, [rgb](std::uint32_t& d) { d = rgb; });
    else
      ForEachInArea(dst, rect, clip, [rgb, op](std::uint32_t& d) { BlendMix(d, rgb, op); });
  }
}

void FillRectAddKernel(IKBg* dst, std::uint32_t colour, std::uint32_t op, const KivoRect* rect, const KivoRect* clip) {
  // At full opacity the colour is added with saturation; otherwise it is scaled by op first.
  if (op == 255)
    ForEachInArea(dst, rect, clip, [colour](std::uint32_t& d) { BlendAddSat(d, colour); });
  else
    ForEachInArea(dst, rect, clip, [colour, op](std::uint32_t& d) { BlendAddConstant(d, colour, op); });
}

}  // namespace blit
