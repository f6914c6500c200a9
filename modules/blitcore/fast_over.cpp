/*
 * Blends source pixels over destination pixels with alpha, either per pixel or with
 * per-destination-alpha weights precomputed for one constant opacity. In both, the output alpha is
 * the source alpha plus the destination's remaining share. Each colour channel is the sum of the
 * two colours weighted by their share of that alpha.
 */
#include "modules/blitcore/fast_over.h"

#include "modules/blitcore/pixel_ops.h"

namespace blit::fast {

namespace {

// C' = M[ws][s.C] + M[wd][d.C]; the sums stay within a byte.
inline std::uint32_t MixColour(std::uint32_t s, std::uint32_t d, std::uint32_t ws, std::uint32_t wd) {
  const std::uint8_t* ms = MulTable[ws];
  const std::uint8_t* md = MulTable[wd];
  return (ms[s & 0xFF] + md[d & 0xFF]) | (ms[(s >> 8) & 0xFF] + md[(d >> 8) & 0xFF]) << 8 |
         (ms[(s >> 16) & 0xFF] + md[(d >> 16) & 0xFF]) << 16;
}

}  // namespace

void OverAlpha(std::uint32_t& d, std::uint32_t s, std::uint32_t a) {
  // a = 0 leaves the pixel as it was; a = 255 gives the source colour, fully opaque.
  if (a == 0) return;
  if (a == 255) {
    d = s | 0xFF000000u;
    return;
  }
  // x is the destination alpha left under the source, and out is the resulting alpha. The weights
  // divide each part by out, so the colour is not darkened when out is below 255.
  const std::uint32_t x = Mul(Alpha(d), 255 - a);
  const std::uint32_t out = a + x;
  d = out << 24 | MixColour(s, d, DivideBy(a * 255, out), DivideBy(x * 255, out));
}

void OverSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  if (op == 255) {
    // At full opacity the source alpha is used as is; otherwise it is scaled by op through
    // MulTable.
    for (std::size_t i = 0; i < n; ++i) OverAlpha(d[i], s[i], Alpha(s[i]));
  } else {
    const std::uint8_t* m = MulTable[op];
    for (std::size_t i = 0; i < n; ++i) OverAlpha(d[i], s[i], m[Alpha(s[i])]);
  }
}

// For a fixed opacity op, precomputes for each destination alpha the two colour weights and the
// output alpha.
ConstantOver::ConstantOver(std::uint32_t op) {
  for (std::uint32_t da = 0; da < 256; ++da) {
    const std::uint32_t x = Mul(da, 255 - op);
    const std::uint32_t out = op + x;  // at least op, never 0
    ws_[da] = static_cast<std::uint8_t>(DivideBy(op * 255, out));
    wd_[da] = static_cast<std::uint8_t>(DivideBy(x * 255, out));
    fixed_[da] = out << 24;
  }
}

// Only the colour bytes are replaced; the alpha byte kept from the constructor stays.
void ConstantOver::SetColour(std::uint32_t colour) {
  for (std::uint32_t da = 0; da < 256; ++da) fixed_[da] = (fixed_[da] & 0xFF000000u) | MixColour(colour, 0, ws_[da], 0);
}

void ConstantOver::Span(std::uint32_t* d, const std::uint32_t* s, std::size_t n) const {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t da = Alpha(d[i]);
    d[i] = (fixed_[da] & 0xFF000000u) | MixColour(s[i], d[i], ws_[da], wd_[da]);
  }
}

// Until SetColour is called, fixed_ holds only alpha, so Fill blends toward black.
void ConstantOver::Fill(std::uint32_t* d, std::size_t n) const {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t da = Alpha(d[i]);
    d[i] = fixed_[da] + MixColour(0, d[i], 0, wd_[da]);
  }
}

}  // namespace blit::fast
