// KivoBg's blits and fills: the checks each operation makes before it picks a kernel. The fast
// kernels draw; the plain ones in rect_kernels.h and quad_kernels.h are their oracle in the tests.
#include <algorithm>
#include <limits>

#include "engine/runtime/services/output.h"
#include "modules/blitcore/kivo_bg.h"
#include "modules/blitcore/fast_quad_kernels.h"
#include "modules/blitcore/fast_rect_kernels.h"
#include "modules/blitcore/rect_kernels.h"

using blit::IsArgbDestination;
using blit::IsArgbSource;

namespace {
// Only the low byte of an opacity counts: 256 draws nothing.
std::uint32_t OpacityByte(std::uint32_t opacity) { return opacity & 0xFF; }

// The end is computed in 64 bits and then clamped: start 2147483000 with length 1000 gives
// 2147483647 rather than wrapping to a negative number.
std::int32_t ClampedEnd(std::int32_t start, std::int32_t length) {
  const std::int64_t end = std::int64_t{start} + length;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(end, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// A blit called without its source: a caller's mistake, reported.
HRESULT NoSource(const char* operation) {
  SystemError("%s ソース画像が指定されていません", operation);
  return E_FAIL;
}
}  // namespace

// The caller must pass a non-null src. An image without pixels contributes empty bounds, so the
// geometry finds nothing to draw and the result is E_FAIL.
HRESULT KivoBg::ComputeBlitGeometry(IKBg* src, std::int32_t x, std::int32_t y, const KivoRect* srcRect,
                                    const KivoSize* dstSize, const KivoRect* clip) {
  const KivoRect srcBounds = src->GetPixels() ? *src->GetRect() : KivoRect{0, 0, 0, 0};
  const KivoRect dstBounds = pixels_ ? bounds_ : KivoRect{0, 0, 0, 0};
  return blit::ComputeBlitGeometry(geometry_, srcBounds, dstBounds, x, y, srcRect, dstSize, clip) ? S_OK : E_FAIL;
}

HRESULT KivoBg::Blt(IKBg* src, std::int32_t x, std::int32_t y, std::uint32_t opacity, const KivoRect* srcRect,
                    const KivoSize* dstSize, const KivoRect* clip) {
  // Blt alone ends the process on a missing source, as the engine requires; the other blits
  // report it and answer failure.
  if (!src) Fatal("KivoBg::Blt ソース画像が指定されていません");
  // Example: opacity 0x1FF becomes 0xFF, and 0x100 becomes 0, which returns before any drawing.
  const std::uint32_t op = OpacityByte(opacity);
  if (op == 0) return S_OK;
  // Clipping and source sizing are left entirely to the kernel, which receives the raw rectangles.
  blit::FastBltKernel(this, src, x, y, op, srcRect, dstSize, clip);
  return S_OK;
}

HRESULT KivoBg::BltAdd(IKBg* src, std::int32_t x, std::int32_t y, std::uint32_t opacity, const KivoRect* srcRect,
                       const KivoSize* dstSize, const KivoRect* clip) {
  // The destination check comes first, so a null source onto an ARGB destination fails without a
  // report.
  if (IsArgbDestination(this)) return E_FAIL;
  if (!src) return NoSource("KivoBg::BltAdd");
  const std::uint32_t op = OpacityByte(opacity);
  if (op == 0) return S_OK;
  // Geometry with nothing to draw skips the kernel but still answers S_OK.
  if (ComputeBlitGeometry(src, x, y, srcRect, dstSize, clip) >= 0) blit::FastBltAddKernel(this, src, geometry_, op);
  return S_OK;
}

HRESULT KivoBg::FillAlpha(IKBg* src, std::int32_t x, std::int32_t y, std::uint32_t colour, std::uint32_t opacity,
                          const KivoRect* srcRect, const KivoSize* dstSize, const KivoRect* clip) {
  if (!src) return NoSource("KivoBg::FillAlpha");
  // An ARGB source uses its own alpha as the coverage for the colour, through the geometry record
  // shared with BltAdd.
  if (IsArgbSource(src)) {
    const std::uint32_t op = OpacityByte(opacity);
    if (op != 0 && ComputeBlitGeometry(src, x, y, srcRect, dstSize, clip) >= 0)
      blit::FastFillAlphaKernel(this, src, geometry_, colour, op);
    return S_OK;
  }
  // A source with a colour key set, meaning any key other than 0xFFFFFFFF, is refused. Without a
  // key, the source is treated as fully covered.
  if (src->GetColorKey() != 0xFFFFFFFFu) {
    SystemError("FillAlpha:Can't use  this method");
    return E_FAIL;
  }
  // Without an ARGB source, only the size of the source matters: srcRect is not used, and dstSize
  // overrides the source's own size.
  std::int32_t w = 0, h = 0;
  if (dstSize) {
    w = dstSize->cx;
    h = dstSize->cy;
  } else {
    src->GetSize(&w, &h);
  }
  // Example: x 10 with width 20 gives the rectangle from x 10 to x 30; the raw opacity is passed
  // on because FillRect reduces it itself.
  const KivoRect rect{x, y, ClampedEnd(x, w), ClampedEnd(y, h)};
  return FillRect(colour, opacity, &rect, clip);
}

HRESULT KivoBg::FillRect(std::uint32_t colour, std::uint32_t opacity, const KivoRect* rect, const KivoRect* clip) {
  const std::uint32_t op = OpacityByte(opacity);
  if (op == 0) return S_OK;
  blit::FastFillRectKernel(this, colour, op, rect, clip);
  return S_OK;
}

HRESULT KivoBg::FillRectAdd(std::uint32_t colour, std::uint32_t opacity, const KivoRect* rect, const KivoRect* clip) {
  if (IsArgbDestination(this)) return E_FAIL;
  const std::uint32_t op = OpacityByte(opacity);
  if (op == 0) return S_OK;
  blit::FastFillRectAddKernel(this, colour, op, rect, clip);
  return S_OK;
}

HRESULT KivoBg::BltQuad(IKBg* src, const KivoPoint* srcQuad, const KivoPoint* dstQuad, std::uint32_t opacity,
                        const KivoRect* clip, std::uint8_t stepByWidth) {
  const std::uint32_t op = OpacityByte(opacity);
  // Opacity is tested before the arguments, so opacity 0 with null quads answers S_OK.
  if (op == 0) return S_OK;
  if (!src || !srcQuad || !dstQuad) return E_FAIL;
  blit::FastBltQuadKernel(this, src, srcQuad, dstQuad, op, clip, stepByWidth != 0);
  return S_OK;
}

HRESULT KivoBg::BltQuadAdd(IKBg* src, const KivoPoint* srcQuad, const KivoPoint* dstQuad, std::uint32_t opacity,
                           const KivoRect* clip, std::uint8_t stepByWidth) {
  // Additive quads are refused on ARGB destinations before any other check.
  if (IsArgbDestination(this)) return E_FAIL;
  const std::uint32_t op = OpacityByte(opacity);
  if (op == 0) return S_OK;
  if (!src || !srcQuad || !dstQuad) return E_FAIL;
  blit::FastBltQuadAddKernel(this, src, srcQuad, dstQuad, op, clip, stepByWidth != 0);
  return S_OK;
}

HRESULT KivoBg::FillQuad(const KivoPoint* quad, std::uint32_t colour, std::uint32_t opacity, const KivoRect* clip) {
  const std::uint32_t op = OpacityByte(opacity);
  if (op == 0) return S_OK;
  // As in BltQuad, opacity 0 returns S_OK even when quad is null.
  if (!quad) return E_FAIL;
  blit::FastFillQuadKernel(this, quad, colour, op, clip);
  return S_OK;
}

HRESULT KivoBg::FillQuadAdd(const KivoPoint* quad, std::uint32_t colour, std::uint32_t opacity, const KivoRect* clip) {
  if (IsArgbDestination(this)) return E_FAIL;
  const std::uint32_t op = OpacityByte(opacity);
  if (op == 0) return S_OK;
  if (!quad) return E_FAIL;
  blit::FastFillQuadAddKernel(this, quad, colour, op, clip);
  return S_OK;
}
