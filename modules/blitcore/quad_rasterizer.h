#pragma once
// QuadRasterizer: scanline rasteriser of a four-corner quad in 12.20 fixed point, with optional
// source coordinates carried along the edges and across each span. Corners come in Z order
// (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right); the outline runs 0-1-3-2. Sides step
// before a row is drawn, so the last row and column of an upright quad stay undrawn. Arithmetic is
// 64-bit (128-bit for the span steps), so far-off or heavily zoomed quads cannot overflow, and
// rows and columns outside the clip are skipped arithmetically rather than one by one.
#include <cstdint>

#include "engine/interfaces/geometry.h"
#include "modules/blitcore/surface.h"

namespace blit {

class QuadRasterizer {
 public:
  // srcQuad and src are null for the fills. clip null: the destination's bounds.
  QuadRasterizer(const SurfaceBase& dst, const KivoPoint* quad, const KivoRect* clip, const SurfaceBase* src = nullptr,
                 const KivoPoint* srcQuad = nullptr, bool stepByWidth = false);

  // op(d) for a fill, op(d, texel) for a textured quad (texels outside the source are skipped).
  template <class Op>
  void Fill(Op&& op) {
    Run([&](std::uint32_t* row, std::int64_t x0, std::int64_t x1, const Span&) {
      for (std::int64_t x = x0; x < x1; ++x) op(row[x]);
    });
  }
  template <class Op>
  void Texture(Op&& op) {
    Run([&](std::uint32_t* row, std::int64_t x0, std::int64_t x1, const Span& s) {
      std::int64_t u = s.u, v = s.v;
      for (std::int64_t x = x0; x < x1; ++x) {
        const std::int64_t tx = u >> 20, ty = v >> 20;
        if (src_->Contains(tx, ty)) op(row[x], src_->Row(ty)[tx]);
        u -= s.du;
        v -= s.dv;
      }
    });
  }

  // f(row, x0, x1, span) once per drawn row, for kernels that walk whole spans themselves.
  template <class F>
  void ForEachSpan(F&& f) {
    Run([&f](std::uint32_t* row, std::int64_t x0, std::int64_t x1, const Span& s) { f(row, x0, x1, s); });
  }

  struct Corner {
    int index;
    std::int64_t x, y, u, v;
  };
  struct Side {
    std::int64_t x = 0, slope = 0;
    std::int64_t u = 0, v = 0, uSlope = 0, vSlope = 0;
  };
  // The source position at the first drawn column and the per-column steps.
  struct Span {
    std::int64_t u, v, du, dv;
  };

 private:
  using SpanFn = void (*)(void* ctx, std::uint32_t* row, std::int64_t x0, std::int64_t x1, const Span& s);

  template <class F>
  void Run(F&& f) {
    RunRows(
        [](void* ctx, std::uint32_t* row, std::int64_t x0, std::int64_t x1, const Span& s) {
          (*static_cast<F*>(ctx))(row, x0, x1, s);
        },
        &f);
  }
  void RunRows(SpanFn fn, void* ctx);
  void BeginSegment(Side& side, const Corner& from, const Corner& to) const;
  void StepRows(Side& side, std::int64_t rows) const;
  void DrawRow(std::int64_t y, SpanFn fn, void* ctx);

  const SurfaceBase& dst_;
  const SurfaceBase* src_;
  bool textured_;
  bool stepByWidth_;
  KivoRect clip_;
  Corner corners_[4];
  Side left_, right_;
  std::int64_t du_ = 0, dv_ = 0;
};

}  // namespace blit
