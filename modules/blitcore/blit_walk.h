#pragma once
// The two walks over a blit record. Walk A samples and then steps the error terms (the packed
// kernels); walk B steps and then samples (the scalar kernels), one error step ahead of walk A on
// both axes. A stretched walk leaves a destination pixel alone when its sample lies outside the
// source image. op(d, s) is called with the destination pixel and the source pixel.
#include <cstddef>
#include <cstdint>

#include "modules/blitcore/blit_geometry.h"
#include "modules/blitcore/surface.h"

#ifndef KIVO_BLIT_PREFETCH
#define KIVO_BLIT_PREFETCH 0
#endif

namespace blit {

// A cache hint only: never dereferenced, so the address may lie past the source.
inline void PrefetchAhead([[maybe_unused]] const std::uint32_t* p, [[maybe_unused]] std::size_t bytes) {
#if KIVO_BLIT_PREFETCH
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) + bytes));
#endif
}

template <class Op>
void WalkUnscaled(const BlitGeometry& g, const SurfaceBase& dst, const SurfaceBase& src, Op&& op, bool prefetch) {
  const std::int64_t w = std::int64_t{g.dst.x1} - g.dst.x0;
  for (std::int64_t j = 0; j < std::int64_t{g.dst.y1} - g.dst.y0; ++j) {
    std::uint32_t* d = dst.Row(g.dst.y0 + j) + g.dst.x0;
    const std::uint32_t* s = src.Row(g.src.y0 + j) + g.src.x0;
    for (std::int64_t i = 0; i < w; ++i) {
      if (prefetch) PrefetchAhead(s + i, 128);
      op(d[i], s[i]);
    }
  }
}

template <class Op>
void WalkA(const BlitGeometry& g, const SurfaceBase& dst, const SurfaceBase& src, Op&& op, bool prefetch = false) {
  if (g.unscaled) return WalkUnscaled(g, dst, src, op, prefetch);
  std::int64_t sy = g.src.y0, ey = g.errorY;
  for (std::int64_t y = g.dst.y0; y < g.dst.y1; ++y) {
    std::uint32_t* d = dst.Row(y);
    const bool rowInside = src.Contains(0, sy);
    const std::uint32_t* s = rowInside ? src.Row(sy) : nullptr;
    std::int64_t sx = g.src.x0, ex = g.errorX;
    for (std::int64_t x = g.dst.x0; x < g.dst.x1; ++x) {
      if (rowInside && src.Contains(sx, sy)) {
        if (prefetch) PrefetchAhead(s + sx, 3072);
        op(d[x], s[sx]);
      }
      sx += g.stepX;
      ex += g.remX;
      if (ex >= 0) {
        ++sx;
        ex -= g.dstW;
      }
    }
    sy += g.stepY;
    ey += g.remY;
    if (ey >= 0) {
      ++sy;
      ey -= g.dstH;
    }
  }
}

template <class Op>
void WalkB(const BlitGeometry& g, const SurfaceBase& dst, const SurfaceBase& src, Op&& op) {
  if (g.unscaled) return WalkUnscaled(g, dst, src, op, false);
  std::int64_t sy = g.src.y0, ey = g.errorY;
  for (std::int64_t y = g.dst.y0; y < g.dst.y1; ++y) {
    ey += g.remY;
    if (ey >= 0) {
      ++sy;
      ey -= g.dstH;
    }
    std::uint32_t* d = dst.Row(y);
    const bool rowInside = src.Contains(0, sy);
    const std::uint32_t* s = rowInside ? src.Row(sy) : nullptr;
    std::int64_t sx = g.src.x0, ex = g.errorX;
    for (std::int64_t x = g.dst.x0; x < g.dst.x1; ++x) {
      ex += g.remX;
      if (ex >= 0) {
        ++sx;
        ex -= g.dstW;
      }
      if (rowInside && src.Contains(sx, sy)) op(d[x], s[sx]);
      sx += g.stepX;
    }
    sy += g.stepY;
  }
}

}  // namespace blit
