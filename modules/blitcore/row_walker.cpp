#include "modules/blitcore/row_walker.h"

#include <cstring>

#if defined(__SSE2__) && !defined(KIVO_BLIT_SCALAR)
#include <emmintrin.h>
#define KIVO_GATHER_SSE2 1
#endif

#include "modules/blitcore/blit_walk.h"

namespace blit::fast {

namespace {

// Blocks from which a copy runs as one string move: it streams whole cache lines faster than
// the row-sized copies do.
constexpr std::size_t kStringMoveMin = 65536;

void CopyBlock(std::uint32_t* d, const std::uint32_t* s, std::size_t bytes) {
#if defined(__x86_64__)
  asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(bytes) : : "memory");
#else
  std::memcpy(d, s, bytes);
#endif
}

}  // namespace

std::uint32_t* JoinedRows(const SurfaceBase& view, std::int32_t y0, std::int32_t y1, std::int32_t x0, std::size_t n,
                          std::ptrdiff_t& step) {
  if (y1 - y0 < 2) return nullptr;
  step = view.Row(y0 + 1) - view.Row(y0);
  if (step != static_cast<std::ptrdiff_t>(n) && step != -static_cast<std::ptrdiff_t>(n)) return nullptr;
  for (std::int32_t y = y0 + 2; y < y1; ++y)
    if (view.Row(y) - view.Row(y - 1) != step) return nullptr;
  return (step > 0 ? view.Row(y0) : view.Row(y1 - 1)) + x0;
}

RowWalker::RowWalker(const BlitGeometry& g, const SurfaceBase& dst, const SurfaceBase& src, Walk walk)
    : g_(g), dst_(dst), src_(src), walk_(walk) {
  if (g.unscaled) return;
  const std::size_t w = static_cast<std::size_t>(g.dst.x1 - g.dst.x0);
  const std::int64_t srcWidth = src.GetBounds().x1;
  // The sequence only grows (the step and remainder are not negative), so the columns whose
  // samples lie inside the source form one run.
  std::int64_t sx = g.src.x0, ex = g.errorX;
  bool seen = false;
  for (std::size_t i = 0; i < w; ++i) {
    if (walk == Walk::B && (ex += g.remX) >= 0) {
      ++sx;
      ex -= g.dstW;
    }
    if (sx >= 0 && sx < srcWidth) {
      if (!seen) {
        first_ = i;
        columns_.resize(w);
        seen = true;
      }
      columns_[i] = static_cast<std::int32_t>(sx);
      last_ = i + 1;
    }
    sx += g.stepX;
    if (walk == Walk::A && (ex += g.remX) >= 0) {
      ++sx;
      ex -= g.dstW;
    }
  }
  if (!seen) return;
  row_.resize(last_ - first_);
  everyOther_ = last_ - first_ > 1;
  for (std::size_t i = first_ + 1; i < last_ && everyOther_; ++i) everyOther_ = columns_[i] == columns_[i - 1] + 2;
}

void RowWalker::GatherInto(std::uint32_t* out, const std::uint32_t* srcRow, std::size_t prefetch) const {
  const std::int32_t* col = columns_.data() + first_;
  const std::size_t n = last_ - first_;
  std::size_t i = 0;
#if defined(KIVO_GATHER_SSE2)
  if (everyOther_) {
    // The even pixels of each pair of vectors, in order; the last pair of vectors would read one
    // pixel past the last sample, so it goes the plain way.
    const std::uint32_t* in = srcRow + col[0];
    for (; i + 5 <= n; i += 4) {
      const __m128 lo = _mm_loadu_ps(reinterpret_cast<const float*>(in + 2 * i));
      const __m128 hi = _mm_loadu_ps(reinterpret_cast<const float*>(in + 2 * i + 4));
      _mm_storeu_ps(reinterpret_cast<float*>(out + i), _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    }
  }
#endif
  for (; i + 4 <= n; i += 4) {
    if (prefetch && i % 16 == 0) PrefetchAhead(srcRow + col[i], prefetch);
    out[i] = srcRow[col[i]];
    out[i + 1] = srcRow[col[i + 1]];
    out[i + 2] = srcRow[col[i + 2]];
    out[i + 3] = srcRow[col[i + 3]];
  }
  for (; i < n; ++i) out[i] = srcRow[col[i]];
}

void RowWalker::Gather(const std::uint32_t* srcRow, std::size_t prefetch) {
  GatherInto(row_.data(), srcRow, prefetch);
}

void RowWalker::RunCopy() {
  if (g_.unscaled) {
    const std::size_t n = static_cast<std::size_t>(g_.dst.x1 - g_.dst.x0);
    const std::size_t bytes = n * 4;
    const std::int32_t h = g_.dst.y1 - g_.dst.y0;
    std::ptrdiff_t dstStep = 0, srcStep = 0;
    if (bytes * static_cast<std::size_t>(h) >= kStringMoveMin) {
      std::uint32_t* d = JoinedRows(dst_, g_.dst.y0, g_.dst.y1, g_.dst.x0, n, dstStep);
      const std::uint32_t* s = JoinedRows(src_, g_.src.y0, g_.src.y0 + h, g_.src.x0, n, srcStep);
      const std::size_t total = bytes * static_cast<std::size_t>(h);
      // Overlapping blocks (an image onto itself) keep the row order of the plain copy.
      const auto da = reinterpret_cast<std::uintptr_t>(d), sa = reinterpret_cast<std::uintptr_t>(s);
      if (d && s && dstStep == srcStep && (da + total <= sa || sa + total <= da)) return CopyBlock(d, s, total);
    }
    for (std::int32_t j = 0; j < g_.dst.y1 - g_.dst.y0; ++j)
      std::memmove(dst_.Row(g_.dst.y0 + j) + g_.dst.x0, src_.Row(g_.src.y0 + j) + g_.src.x0, bytes);
    return;
  }
  if (first_ >= last_) return;
  const std::uint32_t* lastSource = nullptr;
  std::uint32_t* lastRow = nullptr;
  // A drawn row keeps its gathered pixels, so a later row of the same source row copies them.
  ForEachSourceRow([&](std::int32_t y, const std::uint32_t* srcRow) {
    std::uint32_t* out = dst_.Row(y) + g_.dst.x0 + first_;
    if (srcRow == lastSource)
      std::memcpy(out, lastRow, (last_ - first_) * 4);
    else
      GatherInto(out, srcRow, 0);
    lastSource = srcRow;
    lastRow = out;
  });
}

}  // namespace blit::fast
