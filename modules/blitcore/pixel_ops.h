#pragma once
// The per-pixel operators, written straight from their formulas. These plain versions are the
// reference every faster kernel must match bit for bit. d is modified in place.
#include <cstdint>

#include "modules/blitcore/blend_tables.h"

namespace blit {

inline std::uint32_t Chan(std::uint32_t p, int ch) { return (p >> (8 * ch)) & 0xFF; }
inline std::uint32_t Alpha(std::uint32_t p) { return p >> 24; }
inline std::uint32_t Sat(std::uint32_t v) { return v > 255 ? 255 : v; }
inline std::uint32_t Mul(std::uint32_t r, std::uint32_t c) { return MulTable[r][c]; }
inline std::uint32_t InvMul(std::uint32_t r, std::uint32_t c) { return InvMulTable[r][c]; }

// Over with the source alpha a and the colour of s (s's top byte is not read).
inline void BlendOverAlpha(std::uint32_t& d, std::uint32_t s, std::uint32_t a) {
  const std::uint32_t x = Mul(Alpha(d), 255 - a);
  const std::uint32_t out = a + x;
  if (out == 0) return;  // transparent onto transparent: d.A is already 0
  const std::uint32_t ws = a * 255 / out;
  const std::uint32_t wd = x * 255 / out;
  std::uint32_t r = out << 24;
  for (int ch = 0; ch < 3; ++ch) r |= (Mul(ws, Chan(s, ch)) + Mul(wd, Chan(d, ch))) << (8 * ch);
  d = r;
}

inline void BlendOver(std::uint32_t& d, std::uint32_t s) { BlendOverAlpha(d, s, Alpha(s)); }
inline void BlendOverScaled(std::uint32_t& d, std::uint32_t s, std::uint32_t op) {
  BlendOverAlpha(d, s, Mul(op, Alpha(s)));
}
inline void BlendCopyOpaque(std::uint32_t& d, std::uint32_t s) { d = s | 0xFF000000u; }
inline void BlendOverConstant(std::uint32_t& d, std::uint32_t colour, std::uint32_t op) { BlendOverAlpha(d, colour, op); }

inline void BlendAddAlpha(std::uint32_t& d, std::uint32_t s) {
  std::uint32_t r = d & 0xFF000000u;
  for (int ch = 0; ch < 3; ++ch) r |= Sat(Chan(d, ch) + Mul(Alpha(s), Chan(s, ch))) << (8 * ch);
  d = r;
}

inline void BlendAddAlphaScaled(std::uint32_t& d, std::uint32_t s, std::uint32_t op) {
  const std::uint32_t w = Mul(Alpha(s), op);
  std::uint32_t r = d & 0xFF000000u;
  for (int ch = 0; ch < 3; ++ch) r |= Sat(Chan(d, ch) + Mul(w, Chan(s, ch))) << (8 * ch);
  d = r;
}

inline void BlendAddConstant(std::uint32_t& d, std::uint32_t colour, std::uint32_t op) {
  std::uint32_t r = d & 0xFF000000u;
  for (int ch = 0; ch < 3; ++ch) r |= Sat(Chan(d, ch) + Mul(op, Chan(colour, ch))) << (8 * ch);
  d = r;
}

inline void BlendMix(std::uint32_t& d, std::uint32_t s, std::uint32_t w) {
  std::uint32_t r = d & 0xFF000000u;
  for (int ch = 0; ch < 3; ++ch) r |= (Mul(w, Chan(s, ch)) + InvMul(w, Chan(d, ch))) << (8 * ch);
  d = r;
}

inline void BlendAddSat(std::uint32_t& d, std::uint32_t s) {
  std::uint32_t r = d & 0xFF000000u;
  for (int ch = 0; ch < 3; ++ch) r |= Sat(Chan(d, ch) + Chan(s, ch)) << (8 * ch);
  d = r;
}

// Per-channel weights (0 to 256) for B, G, R; the top byte's weight is always 0.
struct Weights {
  std::uint32_t c[3];
};
inline Weights Splat(std::uint32_t w) { return {{w, w, w}}; }
// A weight-table entry: one weight byte per channel.
inline Weights FromEntry(std::uint32_t e) { return {{Chan(e, 0), Chan(e, 1), Chan(e, 2)}}; }

// Two 16-bit products whose high bytes are added with saturation; the low bytes' carry is lost,
// so the result can be one below (s*ws + d*wd) / 256. The top byte becomes 0.
inline void BlendWeighted(std::uint32_t& d, std::uint32_t s, const Weights& ws, const Weights& wd) {
  std::uint32_t r = 0;
  for (int ch = 0; ch < 3; ++ch) r |= Sat(Chan(s, ch) * ws.c[ch] / 256 + Chan(d, ch) * wd.c[ch] / 256) << (8 * ch);
  d = r;
}

// All four bytes move toward s: d + 2 * floor((s - d) * op * 128 / 65536), clamped. The doubling
// of a floored half-step is why op 255 reaches 254 and not 255.
inline void BlendToward(std::uint32_t& d, std::uint32_t s, std::uint32_t op) {
  std::uint32_t r = 0;
  for (int ch = 0; ch < 4; ++ch) {
    const std::int32_t dv = static_cast<std::int32_t>(Chan(d, ch));
    const std::int32_t diff = static_cast<std::int32_t>(Chan(s, ch)) - dv;
    std::int32_t v = dv + 2 * ((diff * static_cast<std::int32_t>(op) * 128) >> 16);
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    r |= static_cast<std::uint32_t>(v) << (8 * ch);
  }
  d = r;
}

}  // namespace blit
