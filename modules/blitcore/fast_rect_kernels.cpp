/*
 * Implements the rectangle blit and fill kernels. Each kernel chooses one span operator from
 * whether the destination and source are ARGB and whether op is 255, then either lets a RowWalker
 * feed it rows of destination and source pixels or walks the clipped fill area row by row itself.
 * FastBltKernel computes its geometry here and returns early when there is none; the add and
 * alpha-fill blits take geometry from the caller. Opaque fills go through StoreRows, which turns
 * rows lying end to end into one long StoreSpan.
 */
#include "modules/blitcore/fast_rect_kernels.h"

#include "modules/blitcore/blit_walk.h"
#include "modules/blitcore/fast_over.h"
#include "modules/blitcore/fast_spans.h"
#include "modules/blitcore/rect_kernels.h"
#include "modules/blitcore/row_walker.h"
#include "modules/blitcore/surface.h"

namespace blit {

using fast::RowWalker;
using fast::Walk;

namespace {

// blitcore_v2 hints the opaque ARGB-onto-XRGB source this far ahead; blitcore_v1 does not.
constexpr std::size_t kPrefetchUnscaled = KIVO_BLIT_PREFETCH ? 128 : 0;
// Passed to RowWalker::Run only for opaque ARGB sources drawn onto XRGB; it is zero when
// KIVO_BLIT_PREFETCH is off.
constexpr std::size_t kPrefetchStretched = KIVO_BLIT_PREFETCH ? 3072 : 0;

// Onto ARGB: an ARGB source uses BlendOver per pixel, an XRGB source at 255 is copied with its top
// byte forced to 0xFF, and otherwise a ConstantOver table is built once for the whole blit.
void BltOntoArgb(RowWalker& rows, bool srcArgb, std::uint32_t op) {
  if (srcArgb) {
    rows.Run([op](std::uint32_t* d, const std::uint32_t* s, std::size_t n) { fast::OverArgbSpan(d, s, n, op); });
  } else if (op == 255) {
    rows.Run([](std::uint32_t* d, const std::uint32_t* s, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) d[i] = s[i] | 0xFF000000u;
    });
  } else {
    const fast::ConstantOver over(op);
    rows.Run([&over](std::uint32_t* d, const std::uint32_t* s, std::size_t n) { over.Span(d, s, n); });
  }
}

// Onto XRGB: ARGB sources blend by their alpha (AlphaOpaqueSpan at 255, AlphaScaledSpan below it),
// and XRGB sources are copied at 255 or moved toward the source by op below it.
void BltOntoXrgb(RowWalker& rows, bool srcArgb, bool unscaled, std::uint32_t op) {
  if (srcArgb && op == 255) {
    // An opaque pixel keeps its top byte only on the one-to-one path.
    const std::uint32_t mask = unscaled ? 0xFFFFFFFFu : 0x00FFFFFFu;
    // The in-span source hint applies only to unscaled blits; a stretched blit gives its distance
    // to Run instead.
    const std::size_t ahead = unscaled ? kPrefetchUnscaled : 0;
    rows.Run([mask, ahead](std::uint32_t* d, const std::uint32_t* s,
                           std::size_t n) { fast::AlphaOpaqueSpan(d, s, n, mask, ahead); },
             kPrefetchStretched);
  } else if (srcArgb) {
    rows.Run([op](std::uint32_t* d, const std::uint32_t* s, std::size_t n) { fast::AlphaScaledSpan(d, s, n, op); });
  } else if (op == 255) {
    rows.RunCopy();
  } else {
    rows.Run([op](std::uint32_t* d, const std::uint32_t* s, std::size_t n) { fast::TowardSpan(d, s, n, op); });
  }
}

// bounds ∩ clip ∩ rect; false when empty.
bool FillArea(const SurfaceBase& view, const KivoRect* rect, const KivoRect* clip, KivoRect& area) {
  // Both rect and clip are optional; a null one does not narrow the area.
  area = view.GetBounds();
  if (clip) area = Intersect(area, *clip);
  if (rect) area = Intersect(area, *rect);
  return !IsEmpty(area);
}

template <class F>
void ForEachFillRow(IKBg* image, const KivoRect* rect, const KivoRect* clip, F&& f) {
  // f receives the first pixel of each clipped row and the clipped width; nothing runs when the
  // area is empty.
  const Surface<PixelXRGB> view(image);
  KivoRect area;
  if (!FillArea(view, rect, clip, area)) return;
  const std::size_t n = static_cast<std::size_t>(area.x1 - area.x0);
  for (std::int32_t y = area.y0; y < area.y1; ++y) f(view.Row(y) + area.x0, n);
}

// An opaque fill: the rows as one run when they lie end to end, so that long fills run as one
// store.
void StoreRows(IKBg* image, const KivoRect* rect, const KivoRect* clip, std::uint32_t value) {
  const Surface<PixelXRGB> view(image);
  KivoRect area;
  if (!FillArea(view, rect, clip, area)) return;
  const std::size_t n = static_cast<std::size_t>(area.x1 - area.x0);
  std::ptrdiff_t step = 0;
  // When JoinedRows returns a block, the rows follow one another in memory and a single StoreSpan
  // covers them all. For example, 100 rows of 640 pixels become one 64000-pixel store, which is
  // long enough for StoreSpan's string-store path on x86-64.
  if (std::uint32_t* block = fast::JoinedRows(view, area.y0, area.y1, area.x0, n, step))
    return fast::StoreSpan(block, n * static_cast<std::size_t>(area.y1 - area.y0), value);
  // Rows that are not contiguous are stored one at a time.
  for (std::int32_t y = area.y0; y < area.y1; ++y) fast::StoreSpan(view.Row(y) + area.x0, n, value);
}

}  // namespace

void FastBltKernel(IKBg* dstImage, IKBg* srcImage, std::int32_t x, std::int32_t y, std::uint32_t op,
                   const KivoRect* srcRect, const KivoSize* dstSize, const KivoRect* clip) {
  const Surface<PixelXRGB> dst(dstImage);
  const Surface<PixelXRGB> src(srcImage);
  BlitGeometry g{};
  if (!dst.ComputeBlitGeometry(g, src, x, y, srcRect, dstSize, clip)) return;
  const bool srcArgb = IsArgbSource(srcImage);
  if (IsArgbDestination(dstImage)) {
    RowWalker rows(g, dst, src, Walk::B);
    BltOntoArgb(rows, srcArgb, op);
  } else {
    RowWalker rows(g, dst, src, Walk::A);
    BltOntoXrgb(rows, srcArgb, g.unscaled != 0, op);
  }
}

// The caller supplies the geometry. An ARGB source is weighted by its alpha and op, and an XRGB
// source by op, with colour-keyed pixels skipped.
void FastBltAddKernel(IKBg* dstImage, IKBg* srcImage, const BlitGeometry& g, std::uint32_t op) {
  const Surface<PixelXRGB> dst(dstImage);
  const Surface<PixelXRGB> src(srcImage);
  RowWalker rows(g, dst, src, Walk::A);
  if (IsArgbSource(srcImage)) {
    rows.Run([op](std::uint32_t* d, const std::uint32_t* s, std::size_t n) { fast::AddAlphaWeightedSpan(d, s, n, op); });
    return;
  }
  // AddWeightedSpan treats 0xFFFFFFFF as no key and otherwise skips source pixels equal to it in
  // all 32 bits.
  const std::uint32_t key = srcImage->GetColorKey();
  rows.Run([op, key](std::uint32_t* d, const std::uint32_t* s, std::size_t n) { fast::AddWeightedSpan(d, s, n, op, key); });
}

void FastFillAlphaKernel(IKBg* dstImage, IKBg* srcImage, const BlitGeometry& g, std::uint32_t colour,
                         std::uint32_t op) {
  const Surface<PixelXRGB> dst(dstImage);
  const Surface<PixelXRGB> src(srcImage);
  RowWalker rows(g, dst, src, Walk::A);
  // Each destination pixel takes the fill colour, weighted by the matching source pixel's alpha
  // and by op.
  rows.Run([colour, op](std::uint32_t* d, const std::uint32_t* s, std::size_t n) {
    fast::FillAlphaSpan(d, s, n, colour, op);
  });
}

void FastFillRectKernel(IKBg* dst, std::uint32_t colour, std::uint32_t op, const KivoRect* rect,
                        const KivoRect* clip) {
  // The colour's top byte is dropped: opaque stores onto ARGB put 0xFF back, while XRGB
  // destinations get a zero top byte.
  const std::uint32_t rgb = colour & 0x00FFFFFFu;
  if (IsArgbDestination(dst)) {
    if (op == 255) return StoreRows(dst, rect, clip, rgb | 0xFF000000u);
    // Below 255 onto ARGB, the blend table is built once and its colour is set before any row is
    // filled.
    fast::ConstantOver over(op);
    over.SetColour(rgb);
    ForEachFillRow(dst, rect, clip, [&over](std::uint32_t* d, std::size_t n) { over.Fill(d, n); });
  } else if (op == 255) {
    StoreRows(dst, rect, clip, rgb);
  } else {
    ForEachFillRow(dst, rect, clip, [rgb, op](std::uint32_t* d, std::size_t n) { fast::MixFillSpan(d, n, rgb, op); });
  }
}

void FastFillRectAddKernel(IKBg* dst, std::uint32_t colour, std::uint32_t op, const KivoRect* rect,
                           const KivoRect* clip) {
  // The colour is passed unmasked; AddFillSpan drops the top byte at 255 and scales the three
  // colour channels below it.
  ForEachFillRow(dst, rect, clip, [colour, op](std::uint32_t* d, std::size_t n) { fast::AddFillSpan(d, n, colour, op); });
}

}  // namespace blit
