#include "modules/blitcore/fast_spans.h"

#include <algorithm>
#include <cstring>

#include "modules/blitcore/blit_walk.h"
#include "modules/blitcore/pixel_ops.h"

// KIVO_BLIT_SCALAR forces the plain C++ half on SSE2 machines too, so that a test build can hold
// it to the same oracle (every x86-64 compiler defines __SSE2__).
#if defined(__SSE2__) && !defined(KIVO_BLIT_SCALAR)
#define KIVO_BLIT_SSE2 1
#include <emmintrin.h>
#endif

namespace blit::fast {

namespace {

// The colour bytes of a weight-table entry or fill: M[op][c] per channel, top byte 0.
std::uint32_t ScaledColour(std::uint32_t colour, std::uint32_t op) {
  std::uint32_t r = 0;
  for (int ch = 0; ch < 3; ++ch) r |= Mul(op, Chan(colour, ch)) << (8 * ch);
  return r;
}

}  // namespace

#if defined(KIVO_BLIT_SSE2)

namespace {

using V = __m128i;

inline V Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
inline void Store(std::uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
inline V Zero() { return _mm_setzero_si128(); }
inline V Lo(V v) { return _mm_unpacklo_epi8(v, Zero()); }
inline V Hi(V v) { return _mm_unpackhi_epi8(v, Zero()); }
// The bytes times 256, so that one pmulhuw gives floor(byte * w / 256).
inline V Lo8(V v) { return _mm_unpacklo_epi8(Zero(), v); }
inline V Hi8(V v) { return _mm_unpackhi_epi8(Zero(), v); }
inline V Select(V mask, V a, V b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
inline V Splat16(std::uint32_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
inline V Splat32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
inline V TopBytes() { return Splat32(0xFF000000u); }
// B, G, R lanes of two unpacked pixels; the top byte's lane is 0.
inline V ColourLanes() { return _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1); }
inline V ColourLanes(std::uint32_t v) { return _mm_and_si128(Splat16(v), ColourLanes()); }
// Each pixel's top byte in all four 16-bit lanes of its pixel: pixels 0-1 and 2-3.
inline void AlphaLanes(V v, V& lo, V& hi) {
  V a = _mm_srli_epi32(v, 24);
  a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  lo = _mm_unpacklo_epi32(a, a);
  hi = _mm_unpackhi_epi32(a, a);
}
// floor(x / 255) for any 16-bit x.
inline V Div255(V x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7); }
// floor(s * ws / 256) + floor(d * wd / 256) over bytes times 256: the two high bytes without the
// low bytes' carry, exactly as the operator forms them. Weights up to 256.
inline V Weighted(V s8, V d8, V ws, V wd) { return _mm_add_epi16(_mm_mulhi_epu16(s8, ws), _mm_mulhi_epu16(d8, wd)); }
// sat(floor(s * ws / 256) + floor(d * 255 / 256)) with the top byte 0: the destination's part is
// d - 1 (0 stays 0), a saturating byte subtraction.
inline V WeightedOnto255(V sv, V dv, V wsLo, V wsHi) {
  const V part = _mm_packus_epi16(_mm_mulhi_epu16(Lo8(sv), wsLo), _mm_mulhi_epu16(Hi8(sv), wsHi));
  return _mm_and_si128(_mm_adds_epu8(part, _mm_subs_epu8(dv, _mm_set1_epi8(1))), Splat32(0x00FFFFFFu));
}
inline bool All(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
inline V IsTransparent(V s) { return _mm_cmpeq_epi32(_mm_and_si128(s, TopBytes()), Zero()); }
inline V IsOpaque(V s) { return _mm_cmpeq_epi32(_mm_and_si128(s, TopBytes()), TopBytes()); }

// Runs k(d4, s4) -> new d4 over n pixels; the last n % 4 go through a padded copy, so that the
// tail takes the same vector path.
template <class K>
void Each4(std::uint32_t* d, const std::uint32_t* s, std::size_t n, K&& k) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) Store(d + i, k(Load(d + i), Load(s + i)));
  if (i == n) return;
  alignas(16) std::uint32_t td[4] = {0, 0, 0, 0};
  alignas(16) std::uint32_t ts[4] = {0, 0, 0, 0};
  const std::size_t bytes = (n - i) * 4;
  std::memcpy(td, d + i, bytes);
  std::memcpy(ts, s + i, bytes);
  Store(td, k(Load(td), Load(ts)));
  std::memcpy(d + i, td, bytes);
}

// For the kernels that leave d alone under a transparent source pixel. Sprites are mostly runs
// of transparent or opaque pixels: sixteen at a time, then four at a time, a group of transparent
// sources costs one test and no store, and a group of opaque ones takes opaque(d4, s4).
// blend(d4, s4) handles any mix; with kWholeBlend it is exact for opaque groups too, and mixed
// blocks skip the opaque test.
template <bool kWholeBlend = false, class Blend, class Opaque>
void AlphaBlocks(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::size_t prefetchBytes, Blend&& blend,
                 Opaque&& opaque) {
  auto four = [&](std::uint32_t* dp, V sv) {
    if (All(IsTransparent(sv))) return;
    if (kWholeBlend) return Store(dp, blend(Load(dp), sv));
    Store(dp, All(IsOpaque(sv)) ? opaque(Load(dp), sv) : blend(Load(dp), sv));
  };
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    if (prefetchBytes) PrefetchAhead(s + i, prefetchBytes);
    const V s0 = Load(s + i), s1 = Load(s + i + 4), s2 = Load(s + i + 8), s3 = Load(s + i + 12);
    if (All(IsTransparent(_mm_or_si128(_mm_or_si128(s0, s1), _mm_or_si128(s2, s3))))) continue;
    if (All(IsOpaque(_mm_and_si128(_mm_and_si128(s0, s1), _mm_and_si128(s2, s3))))) {
      Store(d + i, opaque(Load(d + i), s0));
      Store(d + i + 4, opaque(Load(d + i + 4), s1));
      Store(d + i + 8, opaque(Load(d + i + 8), s2));
      Store(d + i + 12, opaque(Load(d + i + 12), s3));
      continue;
    }
    four(d + i, s0);
    four(d + i + 4, s1);
    four(d + i + 8, s2);
    four(d + i + 12, s3);
  }
  for (; i + 4 <= n; i += 4) four(d + i, Load(s + i));
  Each4(d + i, s + i, n - i, blend);
}

// L[a] of a weight-table pair with d = op: floor(a * op / 256), and op itself at a = 255.
inline V RampWeight(V a16, V op16) {
  const V a1 = _mm_sub_epi16(a16, _mm_cmpeq_epi16(a16, _mm_set1_epi16(255)));
  return _mm_srli_epi16(_mm_mullo_epi16(a1, op16), 8);
}

}  // namespace

void CopySpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n) { std::memmove(d, s, n * 4); }

void TowardSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  const V k = Splat16(op * 128);
  auto half = [k](V d16, V s16) {
    // pmulhw is the floor of the product over 65536, as the operator wants.
    const V h = _mm_mulhi_epi16(_mm_sub_epi16(s16, d16), k);
    return _mm_add_epi16(d16, _mm_slli_epi16(h, 1));
  };
  Each4(d, s, n, [&](V dv, V sv) { return _mm_packus_epi16(half(Lo(dv), Lo(sv)), half(Hi(dv), Hi(sv))); });
}

void AlphaOpaqueSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t opaqueMask,
                     std::size_t prefetchBytes) {
  const V mask = Splat32(opaqueMask);
  auto opaque = [mask](V, V sv) { return _mm_and_si128(sv, mask); };
  // With a = 255 weighed as 256 an opaque pixel comes out as s and a clear one as d, so no
  // selects are needed. The top lane weighs 256 only at a = 255 (source, if the mask keeps it)
  // and at a = 0 (destination), so a blended pixel's top byte is 0, as the operator makes it.
  const short topS = (opaqueMask >> 24) != 0 ? 0x100 : 0;
  const V wsMask = _mm_set_epi16(topS, -1, -1, -1, topS, -1, -1, -1);
  const V wdMask = _mm_set_epi16(0x100, -1, -1, -1, 0x100, -1, -1, -1);
  const V c256 = Splat16(256);
  const V c255 = Splat32(255);
  auto half = [&](V s8, V d8, V a) {
    return Weighted(s8, d8, _mm_and_si128(a, wsMask), _mm_and_si128(_mm_sub_epi16(c256, a), wdMask));
  };
  auto blend = [&](V dv, V sv) {
    V a = _mm_srli_epi32(sv, 24);
    a = _mm_sub_epi32(a, _mm_cmpeq_epi32(a, c255));
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    return _mm_packus_epi16(half(Lo8(sv), Lo8(dv), _mm_unpacklo_epi32(a, a)),
                            half(Hi8(sv), Hi8(dv), _mm_unpackhi_epi32(a, a)));
  };
  AlphaBlocks(d, s, n, prefetchBytes, blend, opaque);
}

void AlphaScaledSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  const V op16 = Splat16(op);
  const V w255 = ColourLanes(255);
  auto blend = [&](V dv, V sv) {
    V alo, ahi;
    AlphaLanes(sv, alo, ahi);
    const V lo = _mm_and_si128(RampWeight(alo, op16), ColourLanes());
    const V hi = _mm_and_si128(RampWeight(ahi, op16), ColourLanes());
    const V r = _mm_packus_epi16(Weighted(Lo8(sv), Lo8(dv), lo, _mm_sub_epi16(w255, lo)),
                                 Weighted(Hi8(sv), Hi8(dv), hi, _mm_sub_epi16(w255, hi)));
    return Select(IsTransparent(sv), dv, r);
  };
  // Opaque sources weigh op and 255 - op, the pair's a = 255 entries.
  const V wOp = ColourLanes(op), wRest = ColourLanes(255 - op);
  auto opaque = [&](V dv, V sv) {
    return _mm_packus_epi16(Weighted(Lo8(sv), Lo8(dv), wOp, wRest), Weighted(Hi8(sv), Hi8(dv), wOp, wRest));
  };
  AlphaBlocks(d, s, n, 0, blend, opaque);
}

void AddAlphaWeightedSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  const V op16 = Splat16(op);
  const V c255 = Splat32(255);
  const V one = Splat32(0x00010101u);
  const V colour = Splat32(0x00FFFFFFu);
  auto blend = [&](V dv, V sv) {
    // The pair's L[a] in each pixel's low lane: a = 255 is raised to 256 so that it gives op.
    const V a = _mm_srli_epi32(sv, 24);
    const V clear = _mm_cmpeq_epi32(a, Zero());
    V w = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi32(a, _mm_cmpeq_epi32(a, c255)), op16), 8);
    w = _mm_or_si128(w, _mm_slli_epi32(w, 16));
    const V part = _mm_packus_epi16(_mm_mulhi_epu16(Lo8(sv), _mm_unpacklo_epi32(w, w)),
                                    _mm_mulhi_epu16(Hi8(sv), _mm_unpackhi_epi32(w, w)));
    // A clear pixel (w = 0) keeps d whole: no 255/256 step, top byte kept; the rest lose it.
    const V r = _mm_adds_epu8(part, _mm_subs_epu8(dv, _mm_andnot_si128(clear, one)));
    return _mm_and_si128(r, _mm_or_si128(clear, colour));
  };
  // Opaque sources weigh op and 255, the pair's a = 255 entries.
  const V wOp = ColourLanes(op);
  auto opaque = [&](V dv, V sv) { return WeightedOnto255(sv, dv, wOp, wOp); };
  AlphaBlocks<true>(d, s, n, 0, blend, opaque);
}

void AddWeightedSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op, std::uint32_t key) {
  const V ws = ColourLanes(op);
  auto blend = [&](V dv, V sv) { return WeightedOnto255(sv, dv, ws, ws); };
  if (key == 0xFFFFFFFFu) return Each4(d, s, n, blend);
  const V keyV = Splat32(key);
  Each4(d, s, n, [&](V dv, V sv) { return Select(_mm_cmpeq_epi32(sv, keyV), dv, blend(dv, sv)); });
}

void FillAlphaSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t colour, std::uint32_t op) {
  const V c8 = Lo8(Splat32(colour));
  const V op16 = Splat16(op);
  const V w256 = ColourLanes(256);
  auto half = [&](V d8, V a16) {
    const V w = _mm_and_si128(_mm_srli_epi16(_mm_mullo_epi16(a16, op16), 8), ColourLanes());
    return Weighted(c8, d8, w, _mm_sub_epi16(w256, w));
  };
  Each4(d, s, n, [&](V dv, V sv) {
    V alo, ahi;
    AlphaLanes(sv, alo, ahi);
    return _mm_packus_epi16(half(Lo8(dv), alo), half(Hi8(dv), ahi));
  });
}

void MixSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, MixWeight mode, std::uint32_t op) {
  const V op16 = Splat16(op);
  const V c255 = Splat16(255);
  auto half = [&](V d16, V s16, V a16) {
    V w = op16;
    if (mode == kMixAlpha) w = a16;
    if (mode == kMixAlphaScaled) w = Div255(_mm_mullo_epi16(a16, op16));
    return _mm_add_epi16(Div255(_mm_mullo_epi16(s16, w)), Div255(_mm_mullo_epi16(d16, _mm_sub_epi16(c255, w))));
  };
  Each4(d, s, n, [&](V dv, V sv) {
    V alo, ahi;
    AlphaLanes(sv, alo, ahi);
    return Select(TopBytes(), dv, _mm_packus_epi16(half(Lo(dv), Lo(sv), alo), half(Hi(dv), Hi(sv), ahi)));
  });
}

void AddAlphaSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  const V op16 = Splat16(op);
  auto half = [&](V s16, V w) {
    if (op != 255) w = Div255(_mm_mullo_epi16(w, op16));
    return _mm_and_si128(Div255(_mm_mullo_epi16(s16, w)), ColourLanes());
  };
  Each4(d, s, n, [&](V dv, V sv) {
    V alo, ahi;
    AlphaLanes(sv, alo, ahi);
    return _mm_adds_epu8(dv, _mm_packus_epi16(half(Lo(sv), alo), half(Hi(sv), ahi)));
  });
}

void AddColourSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  const V colour = Splat32(0x00FFFFFFu);
  if (op == 255) return Each4(d, s, n, [&](V dv, V sv) { return _mm_adds_epu8(dv, _mm_and_si128(sv, colour)); });
  const V w = ColourLanes(op);
  Each4(d, s, n, [&](V dv, V sv) {
    return _mm_adds_epu8(dv, _mm_packus_epi16(Div255(_mm_mullo_epi16(Lo(sv), w)), Div255(_mm_mullo_epi16(Hi(sv), w))));
  });
}

void MixFillSpan(std::uint32_t* d, std::size_t n, std::uint32_t colour, std::uint32_t op) {
  const V add = Lo(Splat32(ScaledColour(colour, op)));
  const V wd = Splat16(255 - op);
  Each4(d, d, n, [&](V dv, V) {
    const V r = _mm_packus_epi16(_mm_add_epi16(Div255(_mm_mullo_epi16(Lo(dv), wd)), add),
                                 _mm_add_epi16(Div255(_mm_mullo_epi16(Hi(dv), wd)), add));
    return Select(TopBytes(), dv, r);
  });
}

void AddFillSpan(std::uint32_t* d, std::size_t n, std::uint32_t colour, std::uint32_t op) {
  const V add = Splat32(op == 255 ? colour & 0x00FFFFFFu : ScaledColour(colour, op));
  Each4(d, d, n, [&](V dv, V) { return _mm_adds_epu8(dv, add); });
}

void StoreSpan(std::uint32_t* d, std::size_t n, std::uint32_t value) {
  const V v = Splat32(value);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    Store(d + i, v);
    Store(d + i + 4, v);
  }
  for (; i < n; ++i) d[i] = value;
}

#else  // the plain operators, one pixel at a time

void CopySpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n) { std::memmove(d, s, n * 4); }

void TowardSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) BlendToward(d[i], s[i], op);
}

void AlphaOpaqueSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t opaqueMask,
                     std::size_t prefetchBytes) {
  for (std::size_t i = 0; i < n; ++i) {
    if (prefetchBytes) PrefetchAhead(s + i, prefetchBytes);
    const std::uint32_t a = Alpha(s[i]);
    if (a == 255) d[i] = s[i] & opaqueMask;
    else if (a != 0) BlendWeighted(d[i], s[i], Splat(a), Splat(256 - a));
  }
}

void AlphaScaledSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = Alpha(s[i]);
    if (a == 0) continue;
    const std::uint32_t t = (a == 255 ? 256 : a) * op >> 8;
    BlendWeighted(d[i], s[i], Splat(t), Splat(255 - t));
  }
}

void AddAlphaWeightedSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = Alpha(s[i]);
    if (a != 0) BlendWeighted(d[i], s[i], Splat((a == 255 ? 256 : a) * op >> 8), Splat(255));
  }
}

void AddWeightedSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op, std::uint32_t key) {
  for (std::size_t i = 0; i < n; ++i)
    if (key == 0xFFFFFFFFu || s[i] != key) BlendWeighted(d[i], s[i], Splat(op), Splat(255));
}

void FillAlphaSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t colour, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t w = Alpha(s[i]) * op / 256;
    BlendWeighted(d[i], colour, Splat(w), Splat(256 - w));
  }
}

void MixSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, MixWeight mode, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t w = mode == kMixAlpha ? Alpha(s[i]) : mode == kMixAlphaScaled ? Mul(op, Alpha(s[i])) : op;
    BlendMix(d[i], s[i], w);
  }
}

void AddAlphaSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) {
    if (op == 255) BlendAddAlpha(d[i], s[i]);
    else BlendAddAlphaScaled(d[i], s[i], op);
  }
}

void AddColourSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) {
    if (op == 255) BlendAddSat(d[i], s[i]);
    else BlendAddConstant(d[i], s[i], op);
  }
}

void MixFillSpan(std::uint32_t* d, std::size_t n, std::uint32_t colour, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) BlendMix(d[i], colour, op);
}

void AddFillSpan(std::uint32_t* d, std::size_t n, std::uint32_t colour, std::uint32_t op) {
  const std::uint32_t add = op == 255 ? colour & 0x00FFFFFFu : ScaledColour(colour, op);
  for (std::size_t i = 0; i < n; ++i) BlendAddSat(d[i], add);
}

void StoreSpan(std::uint32_t* d, std::size_t n, std::uint32_t value) { std::fill_n(d, n, value); }

#endif

}  // namespace blit::fast
