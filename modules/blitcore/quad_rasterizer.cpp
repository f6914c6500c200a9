/*
 * Scan-converts a four-cornered quad into horizontal spans in fixed point with 20 fractional bits,
 * optionally interpolating source coordinates along each edge and across each row. The constructor
 * records the corners and clips against the destination. RunRows sorts the corners by y, works out
 * which outline edges form the left and right sides, and walks up to three bands between
 * successive corner heights, replacing one side's segment at each middle corner. Each row steps
 * both sides and then calls DrawRow, which clips the row horizontally and passes a Span with the
 * texture start and per-column steps to the callback.
 */
#include "modules/blitcore/quad_rasterizer.h"

#include <algorithm>
#include <tuple>

namespace blit {

namespace {

// 1 << 20 is one pixel; x, u and v are all held at this scale.
constexpr std::int64_t kOne = std::int64_t{1} << 20;

// For each corner: its two neighbours on the outline 0-1-3-2, then its opposite corner.
constexpr int kQuadNeighbourTable[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 3, 1}, {1, 2, 0}};

}  // namespace

QuadRasterizer::QuadRasterizer(const SurfaceBase& dst, const KivoPoint* quad, const KivoRect* clip,
                               const SurfaceBase* src, const KivoPoint* srcQuad, bool stepByWidth)
    : dst_(dst), src_(src), textured_(src && srcQuad), stepByWidth_(stepByWidth) {
  // The clip is intersected with the destination bounds, so no span ever goes outside the image.
  clip_ = clip ? Intersect(*clip, dst.GetBounds()) : dst.GetBounds();
  for (int i = 0; i < 4; ++i) {
    // Texturing needs both a source surface and its quad; otherwise u and v are 0 and all texture
    // steps stay 0.
    corners_[i] = {i, quad[i].x, quad[i].y, textured_ ? srcQuad[i].x : 0, textured_ ? srcQuad[i].y : 0};
  }
}

// A segment of zero height keeps the side's previous slopes, which is harmless because its band
// has no rows to step.
void QuadRasterizer::BeginSegment(Side& side, const Corner& from, const Corner& to) const {
  const std::int64_t h = to.y - from.y;
  if (h != 0) {
    // The slope is from minus to, and StepRows subtracts it, so x moves toward to. Example: from x
    // 0 at y 0 to x 10 at y 5 gives -2 * kOne, and x gains two pixels per row.
    side.slope = (from.x - to.x) * kOne / h;
    if (textured_) {
      side.uSlope = (from.u - to.u) * kOne / h;
      side.vSlope = (from.v - to.v) * kOne / h;
    }
  }
  // Source coordinates restart at every segment; x carries on from where it was.
  if (textured_) {
    side.u = from.u * kOne;
    side.v = from.v * kOne;
  }
}

void QuadRasterizer::StepRows(Side& side, std::int64_t rows) const {
  // u and v step even for a plain fill; their slopes are then 0 because RunRows resets both sides.
  side.x -= rows * side.slope;
  side.u -= rows * side.uSlope;
  side.v -= rows * side.vSlope;
}

void QuadRasterizer::DrawRow(std::int64_t y, SpanFn fn, void* ctx) {
  // The arithmetic shift floors, and the right edge is exclusive. Example: left 3.5 and right 7.2
  // give lx 3 and n 4, covering columns 3 to 6.
  const std::int64_t lx = left_.x >> 20;
  const std::int64_t n = (right_.x >> 20) - lx;
  if (n <= 0) return;
  if (textured_ && n >= 2) {
    // A row of one pixel keeps the previous steps; only its first texel is read anyway.
    const __int128 d = static_cast<__int128>(stepByWidth_ ? n : n - 1) * kOne;
    du_ = static_cast<std::int64_t>(static_cast<__int128>(left_.u - right_.u) * kOne / d);
    dv_ = static_cast<std::int64_t>(static_cast<__int128>(left_.v - right_.v) * kOne / d);
  }
  // The row is cut to the clip's columns; a row entirely outside the clip draws nothing, but its
  // texture steps are already updated.
  const std::int64_t end = std::min<std::int64_t>(lx + n, clip_.x1);
  const std::int64_t start = std::max<std::int64_t>(lx, clip_.x0);
  if (start >= end) return;
  // Columns left of the clip still advance the texture, all at once.
  const std::int64_t skipped = start - lx;
  const Span span{left_.u - skipped * du_, left_.v - skipped * dv_, du_, dv_};
  fn(ctx, dst_.Row(y), start, end, span);
}

void QuadRasterizer::RunRows(SpanFn fn, void* ctx) {
  // An empty clip draws nothing, and the sides are never built.
  if (IsEmpty(clip_)) return;
  Corner s[4] = {corners_[0], corners_[1], corners_[2], corners_[3]};
  // Ties in y are broken by x and then by the corner index, so the same corners always produce the
  // same order.
  std::sort(s, s + 4, [](const Corner& a, const Corner& b) {
    return std::tie(a.y, a.x, a.index) < std::tie(b.y, b.x, b.index);
  });
  // Band heights run between successive sorted corners; a band of 0 draws no rows.
  const std::int64_t heights[3] = {s[1].y - s[0].y, s[2].y - s[1].y, s[3].y - s[2].y};

  const int* nb = kQuadNeighbourTable[s[0].index];
  const Corner& a = corners_[nb[0]];
  const Corner& b = corners_[nb[1]];
  const Corner& o = corners_[nb[2]];
  using i128 = __int128;
  // The sign of the cross product says which neighbour of the top corner lies to the left.
  // Example: top (0,0), a (10,10) and b (-10,10) give 10*(-10) - 10*10 = -200, so b becomes l.
  const i128 cross = i128{a.y - s[0].y} * (b.x - s[0].x) - i128{b.y - s[0].y} * (a.x - s[0].x);
  const Corner& l = cross < 0 ? b : a;
  const Corner& r = cross < 0 ? a : b;
  // The opposite corner second from the top: not a quad this rasteriser can draw.
  if (l.index != s[1].index && r.index != s[1].index) return;

  // Both sides and the texture steps are reset, so nothing carries over from an earlier run.
  left_ = Side{};
  right_ = Side{};
  du_ = dv_ = 0;
  BeginSegment(left_, s[0], l);
  BeginSegment(right_, s[0], r);
  left_.x = s[0].x * kOne;
  // When the top band has zero height, the top edge is horizontal and the right side starts at r's
  // x rather than at the top corner.
  right_.x = (heights[0] == 0 ? r.x : s[0].x) * kOne;

  // The side whose next corner is the second highest switches segments at band 1; the other side
  // switches at band 2.
  const bool leftFirst = l.index == s[1].index;
  std::int64_t y = s[0].y;
  for (int band = 0; band < 3; ++band) {
    if (band == 1) {
      if (leftFirst)
        BeginSegment(left_, l, o);
      else
        BeginSegment(right_, r, o);
    } else if (band == 2) {
      if (leftFirst) {
        // If the other side's corner is third, it continues to the opposite corner. Otherwise the
        // opposite corner is third, and the first side now runs from it to that other corner.
        if (r.index == s[2].index)
          BeginSegment(right_, r, o);
        else
          BeginSegment(left_, o, r);
      } else {
        if (l.index == s[2].index)
          BeginSegment(left_, l, o);
        else
          BeginSegment(right_, o, l);
      }
    }
    std::int64_t rows = heights[band];
    // Rows above the clip only move the sides.
    if (y < clip_.y0 && rows > 0) {
      // The skip is limited to this band, so a band wholly above the clip is stepped through and
      // the next band skips the rest.
      const std::int64_t skip = std::min(rows, clip_.y0 - y);
      StepRows(left_, skip);
      StepRows(right_, skip);
      y += skip;
      rows -= skip;
    }
    for (; rows > 0; --rows, ++y) {
      // Once y reaches the clip's bottom, every remaining row and band lies below it, so the walk
      // ends.
      if (y >= clip_.y1) return;
      // Each side steps before its row is drawn, so the row at y uses edge positions one row past
      // the band's start.
      StepRows(left_, 1);
      StepRows(right_, 1);
      DrawRow(y, fn, ctx);
    }
  }
}

}  // namespace blit
