#pragma once
// The BlendOver family for ARGB destinations without its two divisions per pixel: n / d is
// (n * ceil(2^24 / d)) >> 24 exactly for n <= 65025 and d from 1 to 255, and every quotient these
// operators take has n = 255 * (a weight of at most 255).
#include <array>
#include <cstddef>
#include <cstdint>

namespace blit::fast {

constexpr std::array<std::uint32_t, 256> MakeReciprocals() {
  std::array<std::uint32_t, 256> r{};
  for (std::uint32_t d = 1; d < 256; ++d) r[d] = ((1u << 24) + d - 1) / d;
  return r;
}
// ceil(2^24 / d) for d = 1 to 255 (entry 0 unused).
inline constexpr std::array<std::uint32_t, 256> kReciprocal = MakeReciprocals();

inline std::uint32_t DivideBy(std::uint32_t n, std::uint32_t d) {
  return static_cast<std::uint32_t>((std::uint64_t{n} * kReciprocal[d]) >> 24);
}

// BlendOver with source alpha a and the colour of s; a = 0 and a = 255 skip the arithmetic.
void OverAlpha(std::uint32_t& d, std::uint32_t s, std::uint32_t a);

// BlendOver (op 255) or BlendOverScaled with each source pixel, onto ARGB destinations.
void OverSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);

// BlendOver at one source alpha op (BlendOverConstant): the weights depend only on the
// destination's alpha, so they are tabled once per blit.
class ConstantOver {
 public:
  explicit ConstantOver(std::uint32_t op);
  // With each source pixel's colour (the top byte is not read).
  void Span(std::uint32_t* d, const std::uint32_t* s, std::size_t n) const;
  // With one colour.
  void Fill(std::uint32_t* d, std::size_t n) const;
  void SetColour(std::uint32_t colour);

 private:
  std::uint8_t ws_[256], wd_[256];
  std::uint32_t fixed_[256];  // out << 24 | M[ws][colour.C]
};

}  // namespace blit::fast
