#pragma once
// The cross fade's mix of one row: each byte of a pixel (blue, green, red, top) becomes
//   n + 2 * ((o - n) * w >> 16), clamped to 0 ... 255,
// with n the new scene's byte, o the old scene's, w a weight in 0 ... 0x7F80 (0 the new scene,
// 0x7F80 the old one within a step), the product signed and the shift arithmetic. The reference
// rows state the formula plainly; the SSE2 rows (multiply-high in 16-bit lanes, doubled, added,
// packed with saturation) must give the same bytes.
#include <cstdint>

// One weight for the whole row.
void CrossFadeRowRef(std::uint32_t* dst, const std::uint32_t* next, const std::uint32_t* old, std::int32_t count,
                     std::uint16_t weight);
// The weight of each pixel is ramp[rule byte].
void RuleFadeRowRef(std::uint32_t* dst, const std::uint32_t* next, const std::uint32_t* old, const std::uint8_t* rule,
                    const std::uint16_t* ramp, std::int32_t count);

void CrossFadeRowSse2(std::uint32_t* dst, const std::uint32_t* next, const std::uint32_t* old, std::int32_t count,
                      std::uint16_t weight);
void RuleFadeRowSse2(std::uint32_t* dst, const std::uint32_t* next, const std::uint32_t* old,
                     const std::uint8_t* rule, const std::uint16_t* ramp, std::int32_t count);

// One byte of the mix, for tests and the tail of a row.
inline std::uint32_t MixByte(std::int32_t n, std::int32_t o, std::int32_t w) {
  const std::int32_t v = n + 2 * (((o - n) * w) >> 16);
  return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}
