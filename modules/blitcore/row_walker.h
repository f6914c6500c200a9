#pragma once
// RowWalker: the fast kernels' form of walks A and B. It hands a span function whole destination
// row pieces with their source pixels side by side: straight from the source row when unscaled,
// gathered through a column table when stretched (the column sequence is the same for every row).
// Samples outside the source image leave their destination pixels alone, as in the plain walks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "modules/blitcore/blit_geometry.h"
#include "modules/blitcore/surface.h"

namespace blit::fast {

enum class Walk { A, B };

// The rows y0 to y1 - 1 from column x0, n pixels each, when they lie end to end in memory (a
// whole-width piece of an image without row padding, top-down or bottom-up): the lowest
// address, with step the distance from one row to the next (n or -n). Otherwise null.
std::uint32_t* JoinedRows(const SurfaceBase& view, std::int32_t y0, std::int32_t y1, std::int32_t x0, std::size_t n,
                          std::ptrdiff_t& step);

class RowWalker {
 public:
  RowWalker(const BlitGeometry& g, const SurfaceBase& dst, const SurfaceBase& src, Walk walk);

  // span(d, s, n) once per drawn row piece.
  template <class Span>
  void Run(Span&& span, std::size_t gatherPrefetch = 0) {
    if (g_.unscaled) {
      const std::size_t w = static_cast<std::size_t>(g_.dst.x1 - g_.dst.x0);
      for (std::int32_t j = 0; j < g_.dst.y1 - g_.dst.y0; ++j)
        span(dst_.Row(g_.dst.y0 + j) + g_.dst.x0, src_.Row(g_.src.y0 + j) + g_.src.x0, w);
      return;
    }
    if (first_ >= last_) return;
    ForEachSourceRow([&](std::int32_t y, const std::uint32_t* srcRow) {
      Gather(srcRow, gatherPrefetch);
      span(dst_.Row(y) + g_.dst.x0 + first_, row_.data(), last_ - first_);
    });
  }

  // A copy needs no span: stretched rows are gathered straight into the destination, and a row
  // that samples the same source row as the one above it is copied from there.
  void RunCopy();

 private:
  template <class F>
  void ForEachSourceRow(F&& f) const {
    std::int64_t sy = g_.src.y0, ey = g_.errorY;
    for (std::int32_t y = g_.dst.y0; y < g_.dst.y1; ++y) {
      if (walk_ == Walk::B) StepError(sy, ey);
      if (src_.Contains(0, sy)) f(y, src_.Row(sy));
      sy += g_.stepY;
      if (walk_ == Walk::A) StepError(sy, ey);
    }
  }
  void StepError(std::int64_t& sy, std::int64_t& ey) const {
    ey += g_.remY;
    if (ey >= 0) {
      ++sy;
      ey -= g_.dstH;
    }
  }
  void Gather(const std::uint32_t* srcRow, std::size_t prefetch);
  void GatherInto(std::uint32_t* out, const std::uint32_t* srcRow, std::size_t prefetch) const;

  const BlitGeometry& g_;
  const SurfaceBase& dst_;
  const SurfaceBase& src_;
  Walk walk_;
  std::vector<std::int32_t> columns_;  // source column per drawn destination column
  std::size_t first_ = 0, last_ = 0;   // destination columns (from dst.x0) whose samples exist
  bool everyOther_ = false;            // the columns step by exactly 2 (a halving)
  std::vector<std::uint32_t> row_;
};

}  // namespace blit::fast
