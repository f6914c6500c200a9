#pragma once
// Glyph dressing shared by the font maker and the image effector: the margins an attribute needs,
// the widened edge masks and the three vertical-gradient blend forms, all on 32-bit straight-alpha
// destinations. Everything acts now and nothing here fails: drawing is clipped to the destination.
#include <cstdint>
#include <vector>

#include "engine/interfaces/bg.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/object/ref_ptr.h"

namespace glyph_compose {

// Edge sizes and offsets come from descriptions and callers; these bounds keep every mask and
// picture small and every index inside its buffer.
constexpr std::int32_t kMaxEdge = 64;
constexpr std::int32_t kMaxOffset = 256;
std::int32_t ClampEdge(std::int32_t e);
std::int32_t ClampOffset(std::int32_t d);

struct Margins {
  std::int32_t left, top, right, bottom;
  std::int32_t edge;  // e: the edge size when the edge is on, else 0
};
Margins MarginsOf(const KivoFontAttrib& attrib);

// An 8-bit coverage plane, row by row.
struct Mask {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> bytes;
};
// The alpha of a picture (255 everywhere without an alpha channel).
Mask AlphaOf(IKBg* image);
// The alpha widened by e: each value is the soft union of the (2e+1)^2 window around it.
Mask SoftUnion(const Mask& alpha, std::int32_t e);
// The alpha widened by d: each value is the window's sum, clamped to 255.
Mask SumUnion(const Mask& alpha, std::int32_t d);

// One pixel of source-over blending in 8-bit fixed point; a result alpha of 0 leaves the pixel.
std::uint32_t BlendPixel(std::uint32_t dst, KivoFontColor c, std::uint32_t coverage);

// Vertical gradients from c1 at the element's first row, stepped in 7-bit fixed point.
// Masked: coverage is the mask byte, zero bytes are skipped.
void BlendMasked(IKBg* dst, std::int32_t x, std::int32_t y, const Mask& mask, KivoFontColor c1, KivoFontColor c2);
// Alpha form: coverage is the source alpha; transparent pixels and transparent rows are skipped.
void BlendAlpha(IKBg* dst, std::int32_t x, std::int32_t y, const Mask& alpha, KivoFontColor c1, KivoFontColor c2);
// Rectangle form: full coverage over w x h.
void BlendRect(IKBg* dst, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, KivoFontColor c1,
               KivoFontColor c2);

// The box a glyph of (w, h) gets: (L, T, w + R, h + B).
KivoRect ComposedBox(std::int32_t w, std::int32_t h, const KivoFontAttrib& attrib);
// Dresses the glyph into a new picture; box is the glyph's own cell in it. Null when no picture
// can be made.
ref_ptr<IKBg> Compose(IKBg* glyph, const KivoFontAttrib& attrib, KivoRect* box);

}  // namespace glyph_compose
