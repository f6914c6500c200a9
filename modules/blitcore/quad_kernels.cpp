/*
 * Picks a per-pixel operator for each quad operation and hands it to QuadRasterizer, which visits
 * the covered destination pixels. Both images are viewed as XRGB surfaces. The operator is chosen
 * from whether the destination is ARGB, whether the source is ARGB and whether op is 255, so each
 * kernel makes this choice once rather than per pixel. The lambdas pass each destination pixel by
 * reference, with the texel or fill colour, to the pixel_ops operators.
 */
#include "modules/blitcore/quad_kernels.h"

#include "modules/blitcore/pixel_ops.h"
#include "modules/blitcore/quad_rasterizer.h"
#include "modules/blitcore/rect_kernels.h"
#include "modules/blitcore/surface.h"

namespace blit {

void BltQuadKernel(IKBg* dstImage, IKBg* srcImage, const KivoPoint* srcQuad, const KivoPoint* dstQuad, std::uint32_t op,
                   const KivoRect* clip, bool stepByWidth) {
  const Surface<PixelXRGB> dst(dstImage);
  const Surface<PixelXRGB> src(srcImage);
  QuadRasterizer raster(dst, dstQuad, clip, &src, srcQuad, stepByWidth);
  const bool srcArgb = IsArgbSource(srcImage);
  // ARGB destinations composite with the over operator and so keep a real alpha; a non-ARGB source
  // at op 255 is copied with its alpha forced to opaque.
  if (IsArgbDestination(dstImage)) {
    if (srcArgb && op == 255)
      raster.Texture([](std::uint32_t& d, std::uint32_t t) { BlendOver(d, t); });
    else if (srcArgb)
      raster.Texture([op](std::uint32_t& d, std::uint32_t t) { BlendOverScaled(d, t, op); });
    else if (op == 255)
      raster.Texture([](std::uint32_t& d, std::uint32_t t) { BlendCopyOpaque(d, t); });
    else
      raster.Texture([op](std::uint32_t& d, std::uint32_t t) { BlendOverConstant(d, t, op); });
  } else {
    // XRGB destinations mix their colour channels by a weight and keep their own top byte. The
    // weight comes from the source alpha, from op scaled by it, or from op alone; an opaque
    // non-ARGB source at op 255 is copied unchanged.
    if (srcArgb && op == 255)
      raster.Texture([](std::uint32_t& d, std::uint32_t t) { BlendMix(d, t, Alpha(t)); });
    else if (srcArgb)
      raster.Texture([op](std::uint32_t& d, std::uint32_t t) { BlendMix(d, t, Mul(op, Alpha(t))); });
    else if (op == 255)
      raster.Texture([](std::uint32_t& d, std::uint32_t t) { d = t; });
    else
      raster.Texture([op](std::uint32_t& d, std::uint32_t t) { BlendMix(d, t, op); });
  }
}

void BltQuadAddKernel(IKBg* dstImage, IKBg* srcImage, const KivoPoint* srcQuad, const KivoPoint* dstQuad,
                      std::uint32_t op, const KivoRect* clip, bool stepByWidth) {
  const Surface<PixelXRGB> dst(dstImage);
  const Surface<PixelXRGB> src(srcImage);
  QuadRasterizer raster(dst, dstQuad, clip, &src, srcQuad, stepByWidth);
  const bool srcArgb = IsArgbSource(srcImage);
  // The add operators keep the destination's top byte and saturate each colour channel at 255. An
  // ARGB source weights its colour by its own alpha, further scaled by op below 255.
  if (srcArgb && op == 255)
    raster.Texture([](std::uint32_t& d, std::uint32_t t) { BlendAddAlpha(d, t); });
  else if (srcArgb)
    raster.Texture([op](std::uint32_t& d, std::uint32_t t) { BlendAddAlphaScaled(d, t, op); });
  else if (op == 255)
    raster.Texture([](std::uint32_t& d, std::uint32_t t) { BlendAddSat(d, t); });
  else
    raster.Texture([op](std::uint32_t& d, std::uint32_t t) { BlendAddConstant(d, t, op); });
}

void FillQuadKernel(IKBg* dstImage, const KivoPoint* quad, std::uint32_t colour, std::uint32_t op,
                    const KivoRect* clip) {
  const Surface<PixelXRGB> dst(dstImage);
  QuadRasterizer raster(dst, quad, clip);
  // One kernel for every opacity: at 255 both operators give the colour exactly.
  if (IsArgbDestination(dstImage))
    raster.Fill([colour, op](std::uint32_t& d) { BlendOverConstant(d, colour, op); });
  else
    raster.Fill([colour, op](std::uint32_t& d) { BlendMix(d, colour, op); });
}

void FillQuadAddKernel(IKBg* dstImage, const KivoPoint* quad, std::uint32_t colour, std::uint32_t op,
                       const KivoRect* clip) {
  const Surface<PixelXRGB> dst(dstImage);
  QuadRasterizer raster(dst, quad, clip);
  // At op 255 the colour is added unscaled; below it, each channel of the colour is first scaled
  // by op.
  if (op == 255)
    raster.Fill([colour](std::uint32_t& d) { BlendAddSat(d, colour); });
  else
    raster.Fill([colour, op](std::uint32_t& d) { BlendAddConstant(d, colour, op); });
}

}  // namespace blit
