/*
 * Builds dressed glyph pictures from a glyph's alpha. MarginsOf works out how far an outline and
 * two shadows reach beyond the glyph. AlphaOf extracts an 8-bit coverage plane, and SoftUnion or
 * SumUnion widen it for outlines. BlendMasked, BlendAlpha and BlendRect paint each element row by
 * row with a vertical colour gradient through BlendPixel, clipped to the destination. Compose ties
 * these together back to front on a new picture sized by the margins, and ComposedBox gives the
 * same margins without drawing.
 */
#include "engine/graphics/font/glyph_compose.h"

#include <algorithm>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

namespace glyph_compose {

std::int32_t ClampEdge(std::int32_t e) { return std::clamp(e, 0, kMaxEdge); }
std::int32_t ClampOffset(std::int32_t d) { return std::clamp(d, -kMaxOffset, kMaxOffset); }

Margins MarginsOf(const KivoFontAttrib& attrib) {
  const std::int32_t e = (attrib.flags & 0x1000) ? ClampEdge(attrib.edgeSize) : 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  if (attrib.flags & 0x10) {
    const std::int32_t dx = ClampOffset(attrib.shadowX), dy = ClampOffset(attrib.shadowY);
    // A shadow moved right by dx needs e + dx of room on the right and e - dx on the left, and
    // neither goes below 0.
    left = std::max(e - dx, 0);
    top = std::max(e - dy, 0);
    right = std::max(e + dx, 0);
    bottom = std::max(e + dy, 0);
  }
  if (attrib.flags & 0x100) {
    const std::int32_t dx = ClampOffset(attrib.shadow2X), dy = ClampOffset(attrib.shadow2Y);
    // The second shadow has no outline, so only its bare offset counts, and it can only widen what
    // is already needed.
    left = std::max(left, -dx);
    top = std::max(top, -dy);
    right = std::max(right, dx);
    bottom = std::max(bottom, dy);
  }
  // Example: edge 2 with shadow (3, -1) gives left max(-1,0)=0, top 3, right 5, bottom 1, and
  // raising each to e gives (2, 3, 5, 2).
  return Margins{std::max(left, e), std::max(top, e), std::max(right, e), std::max(bottom, e), e};
}

// A picture with no pixels or no area yields an empty 0 x 0 mask. The pitch is in bytes and is
// divided by 4 to count 32-bit pixels; the alpha is the top byte.
Mask AlphaOf(IKBg* image) {
  Mask m;
  std::int32_t w = 0, h = 0;
  image->GetSize(&w, &h);
  const std::uint32_t* px = image->GetPixels();
  if (!px || w <= 0 || h <= 0) return m;
  const std::int32_t pitch = image->GetPitch() / 4;
  const bool hasAlpha = image->GetAlphaMode() != 0;
  m.width = w;
  m.height = h;
  m.bytes.resize(std::size_t(w) * h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      m.bytes[std::size_t(y) * w + x] = hasAlpha ? std::uint8_t(px[std::size_t(y) * pitch + x] >> 24) : 255;
  return m;
}

namespace {

// Widens the alpha by d, folding each in-image pixel of the window into the value in row order.
template <class Fold>
Mask Widen(const Mask& alpha, std::int32_t d, Fold fold) {
  // The result is 2d wider and taller. Output (x, y) stands over source (x - d, y - d), so with d
  // = 1 output (0, 0) clips its window to source pixel (0, 0) alone.
  Mask m;
  m.width = alpha.width + 2 * d;
  m.height = alpha.height + 2 * d;
  m.bytes.assign(std::size_t(m.width) * m.height, 0);
  for (std::int32_t y = 0; y < m.height; ++y) {
    // The window around source pixel (x - d, y - d), clipped to the source.
    const std::int32_t y0 = std::max(y - 2 * d, 0), y1 = std::min(y, alpha.height - 1);
    for (std::int32_t x = 0; x < m.width; ++x) {
      const std::int32_t x0 = std::max(x - 2 * d, 0), x1 = std::min(x, alpha.width - 1);
      std::int32_t n = 0;
      for (std::int32_t gy = y0; gy <= y1; ++gy)
        for (std::int32_t gx = x0; gx <= x1; ++gx) n = fold(n, alpha.bytes[std::size_t(gy) * alpha.width + gx]);
      // A fold may run past 255, and the value is cut to 255 here.
      m.bytes[std::size_t(y) * m.width + x] = std::uint8_t(std::min(n, 255));
    }
  }
  return m;
}

// The colour of each row of an element, stepped in 7-bit fixed point as the pictures were made.
class RowColours {
 public:
  // Example: red from 0 to 255 over 4 rows has step 255*128/4 = 8160, so the rows get 0, 63, 127
  // and 191.
  RowColours(KivoFontColor c1, KivoFontColor c2, std::int32_t rows) {
    const std::uint8_t a[4] = {c1.r, c1.g, c1.b, c1.a};
    const std::uint8_t b[4] = {c2.r, c2.g, c2.b, c2.a};
    for (int i = 0; i < 4; ++i) {
      acc_[i] = std::int32_t(a[i]) << 7;
      step_[i] = rows > 0 ? ((std::int32_t(b[i]) - a[i]) * 128) / rows : 0;
    }
  }
  KivoFontColor Current() const {
    return KivoFontColor{std::uint8_t(acc_[0] >> 7), std::uint8_t(acc_[1] >> 7), std::uint8_t(acc_[2] >> 7),
                         std::uint8_t(acc_[3] >> 7)};
  }
  void Next() {
    for (int i = 0; i < 4; ++i) acc_[i] += step_[i];
  }

 private:
  std::int32_t acc_[4];
  std::int32_t step_[4];
};

enum class Form { kMasked, kAlpha, kRect };

// Rows and columns outside the destination are skipped, but the gradient still steps in the loop
// header, so clipping does not shift the colours.
void BlendForm(IKBg* dst, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Mask* cover, Form form,
               KivoFontColor c1, KivoFontColor c2) {
  std::int32_t dw = 0, dh = 0;
  dst->GetSize(&dw, &dh);
  std::uint32_t* px = dst->GetPixels();
  if (!px || w <= 0 || h <= 0) return;
  const std::int32_t pitch = dst->GetPitch() / 4;
  RowColours colours(c1, c2, h);
  for (std::int32_t r = 0; r < h; ++r, colours.Next()) {
    const std::int32_t ty = y + r;
    if (ty < 0 || ty >= dh) continue;
    const KivoFontColor c = colours.Current();
    // Only the alpha form skips rows whose colour alpha is 0.
    if (form == Form::kAlpha && c.a == 0) continue;
    for (std::int32_t col = 0; col < w; ++col) {
      const std::int32_t tx = x + col;
      if (tx < 0 || tx >= dw) continue;
      const std::uint32_t m = cover ? cover->bytes[std::size_t(r) * cover->width + col] : 255;
      // The rectangle form has no mask, so every pixel gets full coverage 255.
      if (form != Form::kRect && m == 0) continue;
      std::uint32_t& p = px[std::size_t(ty) * pitch + tx];
      p = BlendPixel(p, c, m);
    }
  }
}

}  // namespace

Mask SoftUnion(const Mask& alpha, std::int32_t e) {
  // Each sample a is laid over the running value n as a + (255 - a) * n / 256: two samples of 128
  // give 128, then 128 + (127*128 >> 8) = 191.
  return Widen(alpha, e, [](std::int32_t n, std::int32_t a) { return a + (((255 - a) * n) >> 8); });
}

Mask SumUnion(const Mask& alpha, std::int32_t d) {
  // The running sum stops at 255*255, and Widen then cuts it to 255, so any window summing to 255
  // or more is fully covered.
  return Widen(alpha, d, [](std::int32_t n, std::int32_t a) { return std::min(n + a, 255 * 255); });
}

// Adding 1 to a non-zero value maps 0..255 onto 0..256, so >> 8 is exact at the ends: alpha 255 at
// coverage 255 gives sa = 256*255 >> 8 = 255. The result alpha is sa + da - sa*da. Each channel is
// the premultiplied source-over sum divided back by that alpha through inv = 65536 / a. Onto a
// transparent pixel the result is the source colour with alpha sa.
std::uint32_t BlendPixel(std::uint32_t dst, KivoFontColor c, std::uint32_t coverage) {
  const std::int32_t ca = c.a;
  const std::int32_t sa = ((ca + (ca > 0)) * std::int32_t(coverage)) >> 8;
  const std::int32_t da = std::int32_t(dst >> 24);
  const std::int32_t u = ((sa + (sa > 0)) * da) >> 8;
  const std::int32_t a = std::max(sa + da - u, 0);
  // a is 0 only when both sa and da are 0; returning here also avoids dividing by zero.
  if (a == 0) return dst;
  const std::int32_t inv = 65536 / a;
  const std::int32_t src[3] = {c.r, c.g, c.b};
  std::uint32_t out = std::uint32_t(a) << 24;
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    const std::int32_t d = std::int32_t((dst >> shift) & 0xFF);
    const std::int32_t n = ((d * (da + (da > 0))) >> 8) + ((src[i] * (sa + (sa > 0))) >> 8) - ((d * (u + (u > 0))) >> 8);
    const std::int32_t v = std::clamp((n * inv) >> 8, 0, 255);
    out |= std::uint32_t(v) << shift;
  }
  return out;
}

void BlendMasked(IKBg* dst, std::int32_t x, std::int32_t y, const Mask& mask, KivoFontColor c1, KivoFontColor c2) {
  BlendForm(dst, x, y, mask.width, mask.height, &mask, Form::kMasked, c1, c2);
}

void BlendAlpha(IKBg* dst, std::int32_t x, std::int32_t y, const Mask& alpha, KivoFontColor c1, KivoFontColor c2) {
  BlendForm(dst, x, y, alpha.width, alpha.height, &alpha, Form::kAlpha, c1, c2);
}

void BlendRect(IKBg* dst, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, KivoFontColor c1,
               KivoFontColor c2) {
  BlendForm(dst, x, y, w, h, nullptr, Form::kRect, c1, c2);
}

// With the margins above, a 10 x 16 glyph gives (2, 3, 15, 18), while Compose makes a 17 x 21
// picture for it.
KivoRect ComposedBox(std::int32_t w, std::int32_t h, const KivoFontAttrib& attrib) {
  const Margins m = MarginsOf(attrib);
  return KivoRect{m.left, m.top, w + m.right, h + m.bottom};
}

// Elements are painted back to front: first shadow, second shadow, outline, the plain glyph copy
// (flag 0x10000000), then the recoloured text (flag 0x1), so each lies over the ones before it.
ref_ptr<IKBg> Compose(IKBg* glyph, const KivoFontAttrib& attrib, KivoRect* box) {
  std::int32_t gw = 0, gh = 0;
  glyph->GetSize(&gw, &gh);
  const Margins m = MarginsOf(attrib);
  ref_ptr<IKBg> out = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (!out || out->Create(m.left + gw + m.right, m.top + gh + m.bottom, 1, 0) != S_OK) return ref_ptr<IKBg>();

  const std::uint32_t f = attrib.flags;
  const bool hasAlpha = glyph->GetAlphaMode() != 0;
  const Mask alpha = AlphaOf(glyph);
  // The outline mask is 2e larger than the glyph, which is why the outline and first shadow are
  // placed e up and left of the glyph.
  const Mask mask = m.edge ? SoftUnion(alpha, m.edge) : alpha;
  // The end colour is used only when both bits of a pair are set, for example 0x30 for the first
  // shadow. With 0x10 alone the element has one colour.
  auto second = [f](std::uint32_t bits, KivoFontColor c1, KivoFontColor c2) { return (f & bits) == bits ? c2 : c1; };

  if (f & 0x10) {
    BlendMasked(out.Get(), m.left - m.edge + ClampOffset(attrib.shadowX), m.top - m.edge + ClampOffset(attrib.shadowY),
                mask, attrib.shadow1, second(0x30, attrib.shadow1, attrib.shadow2));
  }
  if (f & 0x100) {
    const std::int32_t x = m.left + ClampOffset(attrib.shadow2X), y = m.top + ClampOffset(attrib.shadow2Y);
    const KivoFontColor c2 = second(0x300, attrib.secondShadow1, attrib.secondShadow2);
    // A glyph without alpha colours its whole rectangle.
    if (hasAlpha)
      BlendAlpha(out.Get(), x, y, alpha, attrib.secondShadow1, c2);
    else
      BlendRect(out.Get(), x, y, gw, gh, attrib.secondShadow1, c2);
  }
  if (f & 0x1000)
    BlendMasked(out.Get(), m.left - m.edge, m.top - m.edge, mask, attrib.edge1, second(0x3000, attrib.edge1, attrib.edge2));
  if (f & 0x10000000) out->Blt(glyph, m.left, m.top, 255, nullptr, nullptr, nullptr);
  if (f & 0x1) {
    const KivoFontColor c2 = second(0x3, attrib.text1, attrib.text2);
    if (hasAlpha)
      BlendAlpha(out.Get(), m.left, m.top, alpha, attrib.text1, c2);
    else
      BlendRect(out.Get(), m.left, m.top, gw, gh, attrib.text1, c2);
  }
  if (box) *box = KivoRect{m.left, m.top, m.left + gw, m.top + gh};
  return out;
}

}  // namespace glyph_compose
