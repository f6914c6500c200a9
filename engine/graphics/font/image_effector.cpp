/*
 * Dresses any source picture onto a new one large enough for an outline of width d and a shadow
 * moved by (dx, dy). The shadow is the summed-widened mask painted at the shift, and the outline
 * is the same mask around the source. Then the source is copied, recoloured or both. In each mode,
 * 1 gives a single colour and 2 a vertical gradient to the second colour.
 */
#include "engine/graphics/font/image_effector.h"

#include <algorithm>
#include <cstdlib>

#include "engine/graphics/font/glyph_compose.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/output.h"

namespace {

KivoFontColor Colour(const std::uint8_t c[4]) { return KivoFontColor{c[0], c[1], c[2], c[3]}; }

}  // namespace

HRESULT KivoImageEffector::Apply(const ImageEffectParam* param, IKBg* source, IKBg** out) {
  using namespace glyph_compose;
  if (!param || !source || !out) {
    ReportError("KivoImageEffector::Apply: null parameter, source or output");
    return E_FAIL;
  }
  std::int32_t w = 0, h = 0;
  source->GetSize(&w, &h);
  // The mask is sized and filled with the same widening.
  const std::int32_t d = param->edgeMode ? ClampEdge(param->edgeSize) : 0;
  const bool shadow = param->shadowMode != 0;
  const std::int32_t dx = shadow ? ClampOffset(param->dx) : 0;
  const std::int32_t dy = shadow ? ClampOffset(param->dy) : 0;
  // Example: a 20 x 10 source with d = 2 and shadow (-3, 4) gives a 27 x 18 picture, with the
  // source at (5, 2).
  const std::int32_t W = w + 2 * d + std::abs(dx), H = h + 2 * d + std::abs(dy);
  const std::int32_t ox = d + std::max(-dx, 0), oy = d + std::max(-dy, 0);

  ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  // A failure here returns a separate effect error, not E_FAIL.
  if (!image || image->Create(W, H, 1, 0) != S_OK) return KIVO_E_EFFECT_IMAGE;

  const Mask alpha = AlphaOf(source);
  const Mask mask = d ? SumUnion(alpha, d) : alpha;
  if (param->shadowMode == 1 || param->shadowMode == 2) {
    const KivoFontColor c1 = Colour(param->shadowColor1);
    // The mask goes to the shifted corner, so for a negative shift it starts at 0 and the source
    // moves right instead.
    BlendMasked(image.Get(), std::max(dx, 0), std::max(dy, 0), mask, c1,
                param->shadowMode == 2 ? Colour(param->shadowColor2) : c1);
  }
  if (param->edgeMode == 1 || param->edgeMode == 2) {
    // The outline sits around the source, wherever the shadow moved it.
    const KivoFontColor c1 = Colour(param->edgeColor1);
    BlendMasked(image.Get(), ox - d, oy - d, mask, c1, param->edgeMode == 2 ? Colour(param->edgeColor2) : c1);
  }
  const std::uint8_t a1 = param->color1[3], a2 = param->color2[3];
  // The source is copied when no recolouring is asked for, or when a text colour is not fully
  // opaque, so it shows through translucent text. Modes above 2 draw no source at all.
  if (param->textMode == 0 || (param->textMode == 1 && a1 != 255) || (param->textMode == 2 && (a1 != 255 || a2 != 255)))
    image->Blt(source, ox, oy, 255, nullptr, nullptr, nullptr);
  if (param->textMode == 1 || param->textMode == 2) {
    const KivoFontColor c1 = Colour(param->color1);
    const KivoFontColor c2 = param->textMode == 2 ? Colour(param->color2) : c1;
    if (source->GetAlphaMode() != 0)
      BlendAlpha(image.Get(), ox, oy, alpha, c1, c2);
    else
      BlendRect(image.Get(), ox, oy, w, h, c1, c2);
  }
  image.CopyTo(out);
  return S_OK;
}
