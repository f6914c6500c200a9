#pragma once
// The vector operations the shared span kernels are written in, as AVX-512 (F and BW): sixteen
// pixels a vector. Every name lives in blit::fast::avx512, so that nothing is shared with the other
// builds of the same kernels. Comparisons give whole-lane vectors like the other builds' (the
// kernels do arithmetic on them); selects are one bitwise ternary operation.
// g++ 12's AVX-512 intrinsics start their results from a self-initialised "undefined" vector,
// which -Wmaybe-uninitialized reports at every use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <type_traits>

namespace blit::fast::avx512 {
namespace {

using V = __m512i;
using VF = __m512;
constexpr int kPixels = 16;

inline V Load(const std::uint32_t* p) { return _mm512_loadu_si512(p); }
inline void Store(std::uint32_t* p, V v) { _mm512_storeu_si512(p, v); }
// v with its value hidden from the compiler, so that a loop keeps the constant in a register
// instead of building it again from an immediate on every pass.
inline V Held(V v) {
  __asm__("" : "+v"(v));
  return v;
}
inline V Zero() { return _mm512_setzero_si512(); }
inline V Splat8(std::uint32_t v) { return _mm512_set1_epi8(static_cast<char>(v)); }
inline V Splat16(std::uint32_t v) { return _mm512_set1_epi16(static_cast<short>(v)); }
inline V Splat32(std::uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
inline V Splat64(std::uint64_t v) { return _mm512_set1_epi64(static_cast<long long>(v)); }
inline V And(V a, V b) { return _mm512_and_si512(a, b); }
inline V Or(V a, V b) { return _mm512_or_si512(a, b); }
inline V AndNot(V a, V b) { return _mm512_andnot_si512(a, b); }
inline V Add16(V a, V b) { return _mm512_add_epi16(a, b); }
inline V Sub16(V a, V b) { return _mm512_sub_epi16(a, b); }
// A 16-bit add in the low half of each 32-bit lane, the high half cleared: one zero-masked add.
inline V AddLow16(V a, V b) { return _mm512_maskz_add_epi16(0x55555555u, a, b); }
inline V Add32(V a, V b) { return _mm512_add_epi32(a, b); }
inline V Sub32(V a, V b) { return _mm512_sub_epi32(a, b); }
inline V MulLo16(V a, V b) { return _mm512_mullo_epi16(a, b); }
inline V MulHiU16(V a, V b) { return _mm512_mulhi_epu16(a, b); }
inline V MulHiS16(V a, V b) { return _mm512_mulhi_epi16(a, b); }
template <int N> V Shr16(V v) { return _mm512_srli_epi16(v, N); }
template <int N> V Shl16(V v) { return _mm512_slli_epi16(v, N); }
template <int N> V Shr32(V v) { return _mm512_srli_epi32(v, N); }
template <int N> V Shl32(V v) { return _mm512_slli_epi32(v, N); }
inline V UnpackLo8(V a, V b) { return _mm512_unpacklo_epi8(a, b); }
inline V UnpackHi8(V a, V b) { return _mm512_unpackhi_epi8(a, b); }
inline V UnpackLo32(V a, V b) { return _mm512_unpacklo_epi32(a, b); }
inline V UnpackHi32(V a, V b) { return _mm512_unpackhi_epi32(a, b); }
inline V PackUS16(V a, V b) { return _mm512_packus_epi16(a, b); }
inline V Eq16(V a, V b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
inline V Eq32(V a, V b) { return _mm512_maskz_mov_epi32(_mm512_cmpeq_epi32_mask(a, b), _mm512_set1_epi32(-1)); }
inline V AddSatU8(V a, V b) { return _mm512_adds_epu8(a, b); }
inline V SubSatU8(V a, V b) { return _mm512_subs_epu8(a, b); }
inline V SubSatU16(V a, V b) { return _mm512_subs_epu16(a, b); }
// True when every 32-bit lane of a equals b's: one compare into a mask register.
inline bool AllEq32(V a, V b) { return _mm512_cmpeq_epi32_mask(a, b) == 0xFFFF; }
inline VF ToFloat(V v) { return _mm512_cvtepi32_ps(v); }
inline V TruncToInt(VF v) { return _mm512_cvttps_epi32(v); }
inline VF Divide(VF a, VF b) { return _mm512_div_ps(a, b); }
inline VF SplatF(float v) { return _mm512_set1_ps(v); }
// a * b + c, rounded once.
inline VF MulAdd(VF a, VF b, VF c) { return _mm512_fmadd_ps(a, b, c); }
// c - a * b, rounded once.
inline VF NegMulAdd(VF a, VF b, VF c) { return _mm512_fnmadd_ps(a, b, c); }
// Signed 16-bit maximum.
inline V Max16(V a, V b) { return _mm512_max_epi16(a, b); }
// a where the mask is set, b elsewhere, bit by bit.
inline V Select(V mask, V a, V b) { return _mm512_ternarylogic_epi32(mask, a, b, 0xCA); }
// x where a and b's 32-bit lanes are equal, y elsewhere: a compare into a mask register and a
// masked blend.
inline V SelectEq32(V a, V b, V x, V y) { return _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(a, b), y, x); }
// One byte shuffle within each 128-bit quarter, the same pattern in all four.
inline V Shuffle(V v, __m128i pattern) { return _mm512_shuffle_epi8(v, _mm512_broadcast_i32x4(pattern)); }
// A value below 2^16 in each pixel's 32-bit lane, copied to all four 16-bit lanes of the pixel in
// its unpacked form: the low and the high pixels of each 128-bit quarter.
inline V Spread(V v, char b0, char b1, char b2, char b3) {
  return Shuffle(v, _mm_setr_epi8(b0, b1, b0, b1, b0, b1, b0, b1, b2, b3, b2, b3, b2, b3, b2, b3));
}
inline void PixelLanes(V v, V& lo, V& hi) {
  lo = Spread(v, 0, 1, 4, 5);
  hi = Spread(v, 8, 9, 12, 13);
}
// Each pixel's top byte, spread likewise (the high byte of each 16-bit lane is cleared).
inline void AlphaLanes(V v, V& lo, V& hi) {
  constexpr char z = static_cast<char>(0x80);
  lo = Spread(v, 3, z, 7, z);
  hi = Spread(v, 11, z, 15, z);
}
// A byte value in each pixel's 32-bit lane, copied to all four of its bytes.
inline V ByteLanes(V v) { return Shuffle(v, _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12)); }
// A value below 2^16 in each pixel's 32-bit lane, copied to both of its 16-bit lanes.
inline V PairLanes(V v) { return Shuffle(v, _mm_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13)); }
// Each pixel's top byte in both 16-bit lanes of its own 32 bits.
inline V AlphaPairs(V v) {
  constexpr char z = static_cast<char>(0x80);
  return Shuffle(v, _mm_setr_epi8(3, z, 3, z, 7, z, 7, z, 11, z, 11, z, 15, z, 15, z));
}

}  // namespace
}  // namespace blit::fast::avx512
