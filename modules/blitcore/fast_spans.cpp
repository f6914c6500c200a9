/*
 * Defines the span operators declared in fast_spans.h, in one of two builds. With SSE2 available
 * and KIVO_BLIT_SCALAR unset, span_kernels.inc is compiled into blit::fast::sse2, and a processor
 * probe at static initialisation stores the chosen path in g_path. Each public span then forwards
 * through Pick to the avx512, avx2 or sse2 build, and ForceSpanPath can switch g_path later. In
 * this build, MixFillSpan and AddFillSpan scale the colour once per call before forwarding.
 * Otherwise each span loops over the pixel_ops.h operators one pixel at a time, and kPlain is the
 * only path.
 */
#include "modules/blitcore/fast_spans.h"

#include <algorithm>
#include <cstring>

#include "modules/blitcore/blit_walk.h"
#include "modules/blitcore/fast_over.h"
#include "modules/blitcore/pixel_ops.h"

// KIVO_BLIT_SCALAR forces the plain C++ half on SSE2 machines too, so that a test build can hold
// it to the same oracle (every x86-64 compiler defines __SSE2__).
#if defined(__SSE2__) && !defined(KIVO_BLIT_SCALAR)
#define KIVO_BLIT_SSE2 1
#include "platform/process.h"

#include "modules/blitcore/fast_spans_wide.h"
#include "modules/blitcore/simd_sse2.h"

namespace blit::fast::sse2 {
#include "modules/blitcore/span_kernels.inc"
}  // namespace blit::fast::sse2
#endif

namespace blit::fast {

namespace {

// The colour bytes of a weight-table entry or fill: M[op][c] per channel, top byte 0.
std::uint32_t ScaledColour(std::uint32_t colour, std::uint32_t op) {
  // Each of the three colour channels is scaled by Mul and put back in its own byte; the result's
  // top byte is 0 whatever the colour's was.
  std::uint32_t r = 0;
  for (int ch = 0; ch < 3; ++ch) r |= Mul(op, Chan(colour, ch)) << (8 * ch);
  return r;
}

}  // namespace

#if defined(KIVO_BLIT_SSE2)

namespace {

// AVX-512 is preferred, then AVX2; SSE2 needs no probe because this build already requires it.
SpanPath ProbePath() {
  if (plat::CpuHasAvx512()) return SpanPath::kAvx512;
  return plat::CpuHasAvx2() ? SpanPath::kAvx2 : SpanPath::kSse2;
}
// Set during static initialisation and read on every Pick; only ForceSpanPath changes it
// afterwards.
SpanPath g_path = ProbePath();

// Pixels from which StoreSpan uses the string store.
constexpr std::size_t kStringStoreMin = 16384;

// The wide kernels are entered only when the probe (or a test that checked it) chose them.
template <class F>
F* Pick(F* avx512, F* avx2, F* sse) {
  // kPlain is never stored in this build, so any path other than the two wide ones uses the SSE2
  // kernels.
  return g_path == SpanPath::kAvx512 ? avx512 : g_path == SpanPath::kAvx2 ? avx2 : sse;
}

}  // namespace

SpanPath ActiveSpanPath() { return g_path; }

// kPlain is refused because this build has no plain kernels; kSse2 is always accepted.
bool ForceSpanPath(SpanPath path) {
  if (path == SpanPath::kPlain || (path == SpanPath::kAvx2 && !plat::CpuHasAvx2()) ||
      (path == SpanPath::kAvx512 && !plat::CpuHasAvx512()))
    return false;
  g_path = path;
  return true;
}

// memmove, so d and s may overlap.
void CopySpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n) { std::memmove(d, s, n * 4); }

void TowardSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  Pick(avx512::TowardSpan, avx2::TowardSpan, sse2::TowardSpan)(d, s, n, op);
}

void AlphaOpaqueSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t opaqueMask,
                     std::size_t prefetchBytes) {
  Pick(avx512::AlphaOpaqueSpan, avx2::AlphaOpaqueSpan, sse2::AlphaOpaqueSpan)(d, s, n, opaqueMask, prefetchBytes);
}

void AlphaScaledSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  Pick(avx512::AlphaScaledSpan, avx2::AlphaScaledSpan, sse2::AlphaScaledSpan)(d, s, n, op);
}

void AddAlphaWeightedSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  Pick(avx512::AddAlphaWeightedSpan, avx2::AddAlphaWeightedSpan, sse2::AddAlphaWeightedSpan)(d, s, n, op);
}

void AddWeightedSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op, std::uint32_t key) {
  Pick(avx512::AddWeightedSpan, avx2::AddWeightedSpan, sse2::AddWeightedSpan)(d, s, n, op, key);
}

void FillAlphaSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t colour, std::uint32_t op) {
  Pick(avx512::FillAlphaSpan, avx2::FillAlphaSpan, sse2::FillAlphaSpan)(d, s, n, colour, op);
}

void MixSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, MixWeight mode, std::uint32_t op) {
  Pick(avx512::MixSpan, avx2::MixSpan, sse2::MixSpan)(d, s, n, mode, op);
}

void AddAlphaSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  Pick(avx512::AddAlphaSpan, avx2::AddAlphaSpan, sse2::AddAlphaSpan)(d, s, n, op);
}

void AddColourSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  Pick(avx512::AddColourSpan, avx2::AddColourSpan, sse2::AddColourSpan)(d, s, n, op);
}

void MixFillSpan(std::uint32_t* d, std::size_t n, std::uint32_t colour, std::uint32_t op) {
  // The vector kernels take the colour already scaled by op, so the scaling runs once per call
  // rather than once per pixel.
  Pick(avx512::MixFillSpan, avx2::MixFillSpan, sse2::MixFillSpan)(d, n, ScaledColour(colour, op), op);
}

void AddFillSpan(std::uint32_t* d, std::size_t n, std::uint32_t colour, std::uint32_t op) {
  // At 255 the raw colour is added, and below it the per-channel scaled colour; either way the top
  // byte is 0, and the wide kernel receives only this value.
  Pick(avx512::AddFillSpan, avx2::AddFillSpan, sse2::AddFillSpan)(d, n, op == 255 ? colour & 0x00FFFFFFu : ScaledColour(colour, op));
}

void StoreSpan(std::uint32_t* d, std::size_t n, std::uint32_t value) {
#if defined(__x86_64__)
  // Long runs go through the processor's string store, which fills whole cache lines faster than
  // the vector loop does (measured on the bench machine); short ones through the vector stores.
  if (n >= kStringStoreMin) {
    // rep stosq writes 8 bytes at a time, so a pixel at 4 mod 8 is stored on its own first to
    // start the quadword run on an 8-byte boundary.
    if (reinterpret_cast<std::uintptr_t>(d) & 4) {
      *d++ = value;
      --n;
    }
    std::uint64_t* q = reinterpret_cast<std::uint64_t*>(d);
    // Each quadword holds the value twice. For example, n = 16385 starting at 4 mod 8 stores one
    // pixel, then 8192 quadwords, with nothing left over.
    std::size_t count = n / 2;
    asm volatile("rep stosq" : "+D"(q), "+c"(count) : "a"(std::uint64_t{value} << 32 | value) : "memory");
    // An odd remainder leaves one last pixel, which is stored on its own.
    if (n & 1) d[n - 1] = value;
    return;
  }
#endif
  // Short runs, and builds other than x86-64, use the vector loop.
  Pick(avx512::StoreSpan, avx2::StoreSpan, sse2::StoreSpan)(d, n, value);
}

void OverArgbSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  Pick(avx512::OverArgbSpan, avx2::OverArgbSpan, sse2::OverArgbSpan)(d, s, n, op);
}

#else  // the plain operators, one pixel at a time

void CopySpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n) { std::memmove(d, s, n * 4); }

void TowardSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) BlendToward(d[i], s[i], op);
}

void AlphaOpaqueSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t opaqueMask,
                     std::size_t prefetchBytes) {
  for (std::size_t i = 0; i < n; ++i) {
    // The hint is issued at every pixel while prefetchBytes is non-zero.
    if (prefetchBytes) PrefetchAhead(s + i, prefetchBytes);
    const std::uint32_t a = Alpha(s[i]);
    // Opaque pixels skip the blend and transparent ones leave d unchanged; the rest blend with
    // weights a and 256 - a.
    if (a == 255) d[i] = s[i] & opaqueMask;
    else if (a != 0) BlendWeighted(d[i], s[i], Splat(a), Splat(256 - a));
  }
}

void AlphaScaledSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = Alpha(s[i]);
    if (a == 0) continue;
    // Alpha 255 counts as 256, so an opaque pixel gets exactly op: 256 * 200 >> 8 = 200, while a =
    // 128 at op = 200 gives 25600 >> 8 = 100.
    const std::uint32_t t = (a == 255 ? 256 : a) * op >> 8;
    BlendWeighted(d[i], s[i], Splat(t), Splat(255 - t));
  }
}

void AddAlphaWeightedSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = Alpha(s[i]);
    // This uses the same source weight as AlphaScaledSpan, but the destination keeps its full
    // weight of 255.
    if (a != 0) BlendWeighted(d[i], s[i], Splat((a == 255 ? 256 : a) * op >> 8), Splat(255));
  }
}

void AddWeightedSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op, std::uint32_t key) {
  for (std::size_t i = 0; i < n; ++i)
    if (key == 0xFFFFFFFFu || s[i] != key) BlendWeighted(d[i], s[i], Splat(op), Splat(255));
}

void FillAlphaSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t colour, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) {
    // The division truncates: a = 255 at op = 255 gives 65025 / 256 = 254. A pixel with a = 0
    // still blends, with w = 0.
    const std::uint32_t w = Alpha(s[i]) * op / 256;
    BlendWeighted(d[i], colour, Splat(w), Splat(256 - w));
  }
}

void MixSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, MixWeight mode, std::uint32_t op) {
  for (std::size_t i = 0; i < n; ++i) {
    // The weight is the source alpha, Mul of op and that alpha, or op alone, as selected by mode.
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
  // The added colour is worked out once per span; at 255 only the top byte is dropped.
  const std::uint32_t add = op == 255 ? colour & 0x00FFFFFFu : ScaledColour(colour, op);
  for (std::size_t i = 0; i < n; ++i) BlendAddSat(d[i], add);
}

void StoreSpan(std::uint32_t* d, std::size_t n, std::uint32_t value) { std::fill_n(d, n, value); }

// The plain build goes straight to the ARGB BlendOver loop of fast_over.h.
void OverArgbSpan(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) { OverSpan(d, s, n, op); }

SpanPath ActiveSpanPath() { return SpanPath::kPlain; }
// Only kPlain exists in this build, so any other request is refused and nothing changes.
bool ForceSpanPath(SpanPath path) { return path == SpanPath::kPlain; }

#endif

}  // namespace blit::fast
