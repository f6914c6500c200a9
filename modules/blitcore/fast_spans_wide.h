#pragma once
// The AVX2 and AVX-512 builds of the vector span kernels (fast_spans_avx2.cpp, compiled with
// -mavx2, and fast_spans_avx512.cpp, with -mavx512f -mavx512bw). Callers enter them only after the
// processor probe found the extension; the arguments are those of the spans of the same names in
// fast_spans.h (MixFillSpan and AddFillSpan take the colour already scaled).
#include <cstddef>
#include <cstdint>

#include "modules/blitcore/fast_spans.h"

#define KIVO_DECLARE_WIDE_SPANS                                                                                    \
  void TowardSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);                      \
  void AlphaOpaqueSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t opaqueMask,          \
                       std::size_t prefetchBytes);                                                                 \
  void AlphaScaledSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);                 \
  void AddAlphaWeightedSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);            \
  void AddWeightedSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op,                  \
                       std::uint32_t key);                                                                         \
  void FillAlphaSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t colour,                \
                     std::uint32_t op);                                                                            \
  void MixSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, MixWeight mode, std::uint32_t op);         \
  void AddAlphaSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);                    \
  void AddColourSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);                   \
  void MixFillSpan(std::uint32_t* d, std::size_t n, std::uint32_t scaledColour, std::uint32_t op);                 \
  void AddFillSpan(std::uint32_t* d, std::size_t n, std::uint32_t add);                                            \
  void StoreSpan(std::uint32_t* d, std::size_t n, std::uint32_t value);                                            \
  void OverArgbSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);

namespace blit::fast::avx2 {
KIVO_DECLARE_WIDE_SPANS
}  // namespace blit::fast::avx2

namespace blit::fast::avx512 {
KIVO_DECLARE_WIDE_SPANS
}  // namespace blit::fast::avx512

#undef KIVO_DECLARE_WIDE_SPANS
