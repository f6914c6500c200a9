#pragma once
// The fast kernels' inner loops: one operator over a contiguous run of n pixels, d and s side by
// side (s is already gathered for stretched blits and quads). Each gives exactly the pixels of the
// operator in pixel_ops.h it names. x86 builds run vector kernels (span_kernels.inc): AVX-512,
// sixteen pixels per step, or AVX2, eight, where the processor has it, else SSE2, four; other
// processors run the plain operators. op is 1 to 255 unless said otherwise.
#include <cstddef>
#include <cstdint>

namespace blit::fast {

// Which kernels the spans run: chosen once, at load, from the processor probe.
enum class SpanPath { kPlain, kSse2, kAvx2, kAvx512 };
SpanPath ActiveSpanPath();
// Makes the spans run one path (tests); false, and nothing changed, when this build or processor
// lacks it.
bool ForceSpanPath(SpanPath path);

// XRGB <- XRGB at 255: the whole 32-bit pixel.
void CopySpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n);
// XRGB <- XRGB at 1-254: BlendToward on all four bytes.
void TowardSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);
// XRGB <- ARGB at 255: a = 0 keeps d, a = 255 stores s & opaqueMask, otherwise BlendWeighted with
// (a, 256 - a). opaqueMask is 0xFFFFFFFF or 0x00FFFFFF. prefetchBytes > 0 hints the source that
// far ahead (blitcore_v2 only).
void AlphaOpaqueSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t opaqueMask,
                     std::size_t prefetchBytes);
// XRGB <- ARGB at 1-254: BlendWeighted with the weight pair 2 entries, a = 0 keeps d.
void AlphaScaledSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);
// BltAdd of an ARGB source: BlendWeighted with the weight pair 1 entries, a = 0 keeps d.
void AddAlphaWeightedSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);
// BltAdd of an XRGB source: BlendWeighted with (op, 255); with a key (not 0xFFFFFFFF) a source
// pixel equal to it in all 32 bits keeps d.
void AddWeightedSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op, std::uint32_t key);
// FillAlpha: BlendWeighted of the colour with (a * op / 256, 256 - that).
void FillAlphaSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t colour, std::uint32_t op);

// BlendMix with the weight w = a (mode kMixAlpha), M[op][a] (kMixAlphaScaled) or op (kMixConstant).
enum MixWeight { kMixAlpha, kMixAlphaScaled, kMixConstant };
void MixSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, MixWeight mode, std::uint32_t op);
// BlendAddAlpha (op 255) or BlendAddAlphaScaled (op 1-254) with each source pixel.
void AddAlphaSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);
// BlendAddSat (op 255) or BlendAddConstant (op 1-254) with each source pixel's colour.
void AddColourSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);

// Fills: a raw 32-bit store; BlendMix of a colour with w = op; BlendAddConstant (BlendAddSat at 255).
void StoreSpan(std::uint32_t* d, std::size_t n, std::uint32_t value);
void MixFillSpan(std::uint32_t* d, std::size_t n, std::uint32_t colour, std::uint32_t op);
void AddFillSpan(std::uint32_t* d, std::size_t n, std::uint32_t colour, std::uint32_t op);

// BlendOver (op 255) or BlendOverScaled with each source pixel, onto ARGB destinations.
void OverArgbSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);

}  // namespace blit::fast
