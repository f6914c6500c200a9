#pragma once
// The vector operations the shared span kernels are written in, as AVX2: eight pixels a vector.
// Every name lives in blit::fast::avx2, so that nothing is shared with the SSE2 build of the same
// kernels.
#include <immintrin.h>

#include <cstdint>
#include <type_traits>

namespace blit::fast::avx2 {
namespace {

using V = __m256i;
using VF = __m256;
constexpr int kPixels = 8;

inline V Load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
inline void Store(std::uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
// v with its value hidden from the compiler, so that a loop keeps the constant in a register
// instead of building it again from an immediate on every pass.
inline V Held(V v) {
  __asm__("" : "+x"(v));
  return v;
}
inline V Zero() { return _mm256_setzero_si256(); }
inline V Splat8(std::uint32_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
inline V Splat16(std::uint32_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
inline V Splat32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
inline V Splat64(std::uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
inline V And(V a, V b) { return _mm256_and_si256(a, b); }
inline V Or(V a, V b) { return _mm256_or_si256(a, b); }
inline V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
inline V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
inline V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
// A 16-bit add in the low half of each 32-bit lane, the high half cleared.
inline V AddLow16(V a, V b) { return _mm256_and_si256(_mm256_add_epi16(a, b), _mm256_set1_epi32(0xFFFF)); }
inline V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
inline V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
inline V MulLo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
inline V MulHiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
inline V MulHiS16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
template <int N> V Shr16(V v) { return _mm256_srli_epi16(v, N); }
template <int N> V Shl16(V v) { return _mm256_slli_epi16(v, N); }
template <int N> V Shr32(V v) { return _mm256_srli_epi32(v, N); }
template <int N> V Shl32(V v) { return _mm256_slli_epi32(v, N); }
inline V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
inline V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
inline V UnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
inline V UnpackHi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
inline V PackUS16(V a, V b) { return _mm256_packus_epi16(a, b); }
inline V Eq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
inline V Eq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
inline V AddSatU8(V a, V b) { return _mm256_adds_epu8(a, b); }
inline V SubSatU8(V a, V b) { return _mm256_subs_epu8(a, b); }
inline V SubSatU16(V a, V b) { return _mm256_subs_epu16(a, b); }
// True when every 32-bit lane of a equals b's.
inline bool AllEq32(V a, V b) { return _mm256_movemask_epi8(Eq32(a, b)) == -1; }
inline VF ToFloat(V v) { return _mm256_cvtepi32_ps(v); }
inline V TruncToInt(VF v) { return _mm256_cvttps_epi32(v); }
inline VF Divide(VF a, VF b) { return _mm256_div_ps(a, b); }
inline VF SplatF(float v) { return _mm256_set1_ps(v); }
// a * b + c, rounded twice (the AVX2 build does not assume FMA).
inline VF MulAdd(VF a, VF b, VF c) { return _mm256_add_ps(_mm256_mul_ps(a, b), c); }
// c - a * b, rounded twice.
inline VF NegMulAdd(VF a, VF b, VF c) { return _mm256_sub_ps(c, _mm256_mul_ps(a, b)); }
// Signed 16-bit maximum.
inline V Max16(V a, V b) { return _mm256_max_epi16(a, b); }
// a where the mask is set, b elsewhere (masks are whole bytes).
inline V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
// x where a and b's 32-bit lanes are equal, y elsewhere.
inline V SelectEq32(V a, V b, V x, V y) { return Select(Eq32(a, b), x, y); }
// A byte value in each pixel's 32-bit lane, copied to all four of its bytes: one byte shuffle.
inline V ByteLanes(V v) {
  return _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4, 4, 4, 4, 8,
                                                 8, 8, 8, 12, 12, 12, 12));
}
// A value below 2^16 in each pixel's 32-bit lane, copied to all four 16-bit lanes of the pixel in
// its unpacked form: the low and the high pixels of each 128-bit half. One byte shuffle each.
inline V Spread(V v, char b0, char b1, char b2, char b3) {
  return _mm256_shuffle_epi8(v, _mm256_setr_epi8(b0, b1, b0, b1, b0, b1, b0, b1, b2, b3, b2, b3, b2, b3, b2, b3, b0, b1,
                                                 b0, b1, b0, b1, b0, b1, b2, b3, b2, b3, b2, b3, b2, b3));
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
// A value below 2^16 in each pixel's 32-bit lane, copied to both of its 16-bit lanes.
inline V PairLanes(V v) {
  return _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5, 4, 5, 8,
                                                 9, 8, 9, 12, 13, 12, 13));
}
// Each pixel's top byte in both 16-bit lanes of its own 32 bits.
inline V AlphaPairs(V v) {
  constexpr char z = static_cast<char>(0x80);
  return _mm256_shuffle_epi8(v, _mm256_setr_epi8(3, z, 3, z, 7, z, 7, z, 11, z, 11, z, 15, z, 15, z, 3, z, 3, z, 7, z, 7, z,
                                                 11, z, 11, z, 15, z, 15, z));
}

}  // namespace
}  // namespace blit::fast::avx2
