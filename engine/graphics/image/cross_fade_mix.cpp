/*
 * Mixes rows of 32-bit pixels between a new and an old scene, either with one weight for the whole
 * row or with a weight looked up per pixel from a ramp by a rule byte. MixPixel applies MixByte to
 * each of the four bytes and serves both the reference rows and the tails of the SSE2 rows.
 * MixPair and MixQuad do four pixels at a time in 16-bit lanes. Without SSE2 the Sse2 names
 * forward to the reference rows, so callers can use them on any build.
 */
#include "engine/graphics/image/cross_fade_mix.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

std::uint32_t MixPixel(std::uint32_t n, std::uint32_t o, std::int32_t w) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= MixByte(static_cast<std::int32_t>((n >> shift) & 0xFF), static_cast<std::int32_t>((o >> shift) & 0xFF), w)
           << shift;
  return out;
}

#if defined(__SSE2__)
// Two pixels in 16-bit lanes: n + 2 * mulhi(o - n, w), packed back with unsigned saturation.
inline __m128i MixPair(__m128i n8, __m128i o8, __m128i w, __m128i zero) {
  const __m128i n = _mm_unpacklo_epi8(n8, zero);
  const __m128i o = _mm_unpacklo_epi8(o8, zero);
  // _mm_mulhi_epi16 keeps the top 16 bits of the signed 32-bit product, which is MixByte's
  // arithmetic >> 16. With n = 0, o = 255 and w = 0x7F80 it gives 127, and the byte comes out as
  // 254. o - n stays in -255 ... 255 and w stays below 0x8000, so no lane overflows.
  const __m128i hi = _mm_mulhi_epi16(_mm_sub_epi16(o, n), w);
  return _mm_add_epi16(n, _mm_add_epi16(hi, hi));
}

inline __m128i MixQuad(__m128i n, __m128i o, __m128i wLo, __m128i wHi, __m128i zero) {
  const __m128i lo = MixPair(n, o, wLo, zero);
  const __m128i hi = MixPair(_mm_srli_si128(n, 8), _mm_srli_si128(o, 8), wHi, zero);
  // Unsigned saturation does MixByte's clamp. With n = 255, o = 0 and w = 0x7F80, hi is -128 and
  // 255 - 256 = -1, which is stored as 0.
  return _mm_packus_epi16(lo, hi);
}
#endif

}  // namespace

void CrossFadeRowRef(std::uint32_t* dst, const std::uint32_t* next, const std::uint32_t* old, std::int32_t count,
                     std::uint16_t weight) {
  for (std::int32_t x = 0; x < count; ++x) dst[x] = MixPixel(next[x], old[x], weight);
}

void RuleFadeRowRef(std::uint32_t* dst, const std::uint32_t* next, const std::uint32_t* old, const std::uint8_t* rule,
                    const std::uint16_t* ramp, std::int32_t count) {
  for (std::int32_t x = 0; x < count; ++x) dst[x] = MixPixel(next[x], old[x], ramp[rule[x]]);
}

#if defined(__SSE2__)

void CrossFadeRowSse2(std::uint32_t* dst, const std::uint32_t* next, const std::uint32_t* old, std::int32_t count,
                      std::uint16_t weight) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
  std::int32_t x = 0;
  for (; x + 4 <= count; x += 4) {
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next + x));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), MixQuad(n, o, w, w, zero));
  }
  // The last count % 4 pixels go one at a time; a count of 0 or less writes nothing.
  for (; x < count; ++x) dst[x] = MixPixel(next[x], old[x], weight);
}

void RuleFadeRowSse2(std::uint32_t* dst, const std::uint32_t* next, const std::uint32_t* old,
                     const std::uint8_t* rule, const std::uint16_t* ramp, std::int32_t count) {
  const __m128i zero = _mm_setzero_si128();
  std::int32_t x = 0;
  for (; x + 4 <= count; x += 4) {
    const short w0 = static_cast<short>(ramp[rule[x]]), w1 = static_cast<short>(ramp[rule[x + 1]]);
    const short w2 = static_cast<short>(ramp[rule[x + 2]]), w3 = static_cast<short>(ramp[rule[x + 3]]);
    // _mm_set_epi16 takes its lanes from high to low, so w0 fills the four lanes of pixel x (the
    // low half of n) and w1 fills those of pixel x + 1.
    const __m128i wLo = _mm_set_epi16(w1, w1, w1, w1, w0, w0, w0, w0);
    const __m128i wHi = _mm_set_epi16(w3, w3, w3, w3, w2, w2, w2, w2);
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next + x));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), MixQuad(n, o, wLo, wHi, zero));
  }
  for (; x < count; ++x) dst[x] = MixPixel(next[x], old[x], ramp[rule[x]]);
}

#else

void CrossFadeRowSse2(std::uint32_t* dst, const std::uint32_t* next, const std::uint32_t* old, std::int32_t count,
                      std::uint16_t weight) {
  CrossFadeRowRef(dst, next, old, count, weight);
}
void RuleFadeRowSse2(std::uint32_t* dst, const std::uint32_t* next, const std::uint32_t* old,
                     const std::uint8_t* rule, const std::uint16_t* ramp, std::int32_t count) {
  RuleFadeRowRef(dst, next, old, rule, ramp, count);
}

#endif
