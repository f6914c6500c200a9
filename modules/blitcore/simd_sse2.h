#pragma once
// The vector operations the shared span kernels are written in, as SSE2: four pixels a vector.
// Every name lives in blit::fast::sse2, so that nothing is shared with the AVX2 build of the same
// kernels.
#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

namespace blit::fast::sse2 {
namespace {

using V = __m128i;
using VF = __m128;
constexpr int kPixels = 4;

inline V Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
inline void Store(std::uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
// The wider builds hide a constant's value from the compiler so that loops keep it in a register;
// with eight registers fewer, SSE2 does better reading constants from memory, so v is left as is.
inline V Held(V v) { return v; }
inline V Zero() { return _mm_setzero_si128(); }
inline V Splat8(std::uint32_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
inline V Splat16(std::uint32_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
inline V Splat32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
inline V Splat64(std::uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V Or(V a, V b) { return _mm_or_si128(a, b); }
inline V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
inline V Add16(V a, V b) { return _mm_add_epi16(a, b); }
inline V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
// A 16-bit add in the low half of each 32-bit lane, the high half cleared.
inline V AddLow16(V a, V b) { return _mm_and_si128(_mm_add_epi16(a, b), _mm_set1_epi32(0xFFFF)); }
inline V Add32(V a, V b) { return _mm_add_epi32(a, b); }
inline V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
inline V MulLo16(V a, V b) { return _mm_mullo_epi16(a, b); }
inline V MulHiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
inline V MulHiS16(V a, V b) { return _mm_mulhi_epi16(a, b); }
template <int N> V Shr16(V v) { return _mm_srli_epi16(v, N); }
template <int N> V Shl16(V v) { return _mm_slli_epi16(v, N); }
template <int N> V Shr32(V v) { return _mm_srli_epi32(v, N); }
template <int N> V Shl32(V v) { return _mm_slli_epi32(v, N); }
inline V UnpackLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
inline V UnpackHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
inline V UnpackLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
inline V UnpackHi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
inline V PackUS16(V a, V b) { return _mm_packus_epi16(a, b); }
inline V Eq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
inline V Eq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
inline V AddSatU8(V a, V b) { return _mm_adds_epu8(a, b); }
inline V SubSatU8(V a, V b) { return _mm_subs_epu8(a, b); }
inline V SubSatU16(V a, V b) { return _mm_subs_epu16(a, b); }
// True when every 32-bit lane of a equals b's.
inline bool AllEq32(V a, V b) { return _mm_movemask_epi8(Eq32(a, b)) == 0xFFFF; }
inline VF ToFloat(V v) { return _mm_cvtepi32_ps(v); }
inline V TruncToInt(VF v) { return _mm_cvttps_epi32(v); }
inline VF Divide(VF a, VF b) { return _mm_div_ps(a, b); }
inline VF SplatF(float v) { return _mm_set1_ps(v); }
// a * b + c, rounded twice (no fused multiply-add in SSE2).
inline VF MulAdd(VF a, VF b, VF c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
// c - a * b, rounded twice.
inline VF NegMulAdd(VF a, VF b, VF c) { return _mm_sub_ps(c, _mm_mul_ps(a, b)); }
// Signed 16-bit maximum.
inline V Max16(V a, V b) { return _mm_max_epi16(a, b); }
// a where the mask is set, b elsewhere.
inline V Select(V mask, V a, V b) { return Or(And(mask, a), AndNot(mask, b)); }
// x where a and b's 32-bit lanes are equal, y elsewhere.
inline V SelectEq32(V a, V b, V x, V y) { return Select(Eq32(a, b), x, y); }
// A byte value in each pixel's 32-bit lane, copied to all four of its bytes.
inline V ByteLanes(V v) { return MulLo16(Or(v, Shl32<16>(v)), _mm_set1_epi16(0x0101)); }
// A value below 2^16 in each pixel's 32-bit lane, copied to all four 16-bit lanes of the pixel in
// its unpacked form: the low and the high pixels of each 128-bit half.
inline void PixelLanes(V v, V& lo, V& hi) {
  v = Or(v, Shl32<16>(v));
  lo = UnpackLo32(v, v);
  hi = UnpackHi32(v, v);
}
// Each pixel's top byte, spread likewise.
inline void AlphaLanes(V v, V& lo, V& hi) { PixelLanes(Shr32<24>(v), lo, hi); }
// A value below 2^16 in each pixel's 32-bit lane, copied to both of its 16-bit lanes.
inline V PairLanes(V v) { return Or(v, Shl32<16>(v)); }
// Each pixel's top byte in both 16-bit lanes of its own 32 bits.
inline V AlphaPairs(V v) {
  v = Shr32<24>(v);
  return Or(v, Shl32<16>(v));
}

}  // namespace
}  // namespace blit::fast::sse2
