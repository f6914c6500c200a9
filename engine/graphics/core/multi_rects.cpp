/*
 * Collects the areas to redraw inside fixed bounds, on a grid of cells. Setup sizes the grid. The
 * Add methods clip each rectangle to the bounds and fold the part inside each cell into that
 * cell's union. The getters rebuild the result list only when something changed. A null rectangle,
 * or one that covers the whole bounds, switches to whole mode: the grid is then ignored and the
 * bounds are handed out as the only rectangle. Add calls divide by the cell sizes that Setup sets.
 */
#include "engine/graphics/core/multi_rects.h"

#include <algorithm>

#include "engine/graphics/core/sprite_geometry.h"

namespace {

// A grid larger than this is refused: it could only come from a corrupt size.
constexpr std::int64_t kMaxCells = 1 << 22;
// Reserved at construction, so that building never reallocates in practice.
constexpr std::size_t kReservedResults = 10000;

void Unite(KivoRect* r, const KivoRect& a) {
  r->x0 = std::min(r->x0, a.x0);
  r->y0 = std::min(r->y0, a.y0);
  r->x1 = std::max(r->x1, a.x1);
  r->y1 = std::max(r->y1, a.y1);
}

bool SameRect(const KivoRect& a, const KivoRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

}  // namespace

KivoMultiRects::KivoMultiRects() { results_.reserve(kReservedResults); }

// Both cell sizes must be positive, and inverted bounds count as empty. Columns round up: bounds
// 100 wide with cells 32 wide give (100+31)/32 = 4 columns, and the last one reaches past the
// bounds.
HRESULT KivoMultiRects::Setup(const KivoRect* bounds, const std::int32_t* cellSize) {
  if (!bounds || !cellSize || cellSize[0] <= 0 || cellSize[1] <= 0) return E_FAIL;
  const std::int64_t w = std::max<std::int64_t>(0, std::int64_t{bounds->x1} - bounds->x0);
  const std::int64_t h = std::max<std::int64_t>(0, std::int64_t{bounds->y1} - bounds->y0);
  const std::int64_t cols = (w + cellSize[0] - 1) / cellSize[0];
  const std::int64_t rows = (h + cellSize[1] - 1) / cellSize[1];
  // Past 4,194,304 cells the call fails before any member is touched, so the previous grid stays
  // in use.
  if (cols * rows > kMaxCells) return E_FAIL;
  bounds_ = *bounds;
  cellWidth_ = cellSize[0];
  cellHeight_ = cellSize[1];
  columns_ = static_cast<std::int32_t>(cols);
  rows_ = static_cast<std::int32_t>(rows);
  // Every cell starts empty, but whole_ is left as it was, so whole mode survives a new Setup.
  cells_.assign(static_cast<std::size_t>(cols * rows), Cell());
  needsBuild_ = true;
  return S_OK;
}

// Empties the cells and leaves whole mode, while keeping the grid, the bounds and the cell sizes.
HRESULT KivoMultiRects::Clear() {
  std::fill(cells_.begin(), cells_.end(), Cell());
  whole_ = false;
  needsBuild_ = true;
  return S_OK;
}

bool KivoMultiRects::AddRect(const KivoRect* rect) {
  if (!rect) {
    whole_ = true;
    needsBuild_ = true;
    return true;
  }
  KivoRect r;
  // False only when the rectangle misses the bounds; nothing is recorded then.
  if (!IntersectRect(&r, *rect, bounds_)) return false;
  if (SameRect(r, bounds_)) {
    whole_ = true;
    needsBuild_ = true;
    return true;
  }
  needsBuild_ = true;
  // Cells work in coordinates relative to the bounds' corner. Right and bottom edges are
  // exclusive, hence the -1: with cells 32 wide, rel.x0 30 and rel.x1 64 give columns 0 to 63/32 =
  // 1, not 2.
  const KivoRect rel = {r.x0 - bounds_.x0, r.y0 - bounds_.y0, r.x1 - bounds_.x0, r.y1 - bounds_.y0};
  const std::int32_t c0 = rel.x0 / cellWidth_, c1 = (rel.x1 - 1) / cellWidth_;
  const std::int32_t r0 = rel.y0 / cellHeight_, r1 = (rel.y1 - 1) / cellHeight_;
  for (std::int32_t row = r0; row <= r1; ++row) {
    for (std::int32_t col = c0; col <= c1; ++col) {
      const KivoRect cellRect = {col * cellWidth_, row * cellHeight_, (col + 1) * cellWidth_,
                                 (row + 1) * cellHeight_};
      KivoRect piece;
      if (!IntersectRect(&piece, rel, cellRect)) continue;
      Cell& cell = cells_[static_cast<std::size_t>(row) * columns_ + col];
      // The first piece sets the cell's rectangle. Later pieces widen it to the smallest rectangle
      // that holds both, which can also cover area that nobody added.
      if (cell.state == kCellEmpty) {
        cell.rect = piece;
        cell.state = kCellHeld;
      } else {
        Unite(&cell.rect, piece);
      }
    }
  }
  return true;
}

// Null adds nothing. The other set's GetCount and GetRects are used, and for a KivoMultiRects
// those build it first.
HRESULT KivoMultiRects::AddRects(IKMultiRects* other) {
  if (!other) return S_OK;
  const std::int32_t n = other->GetCount();
  const KivoRect* rects = other->GetRects();
  for (std::int32_t i = 0; i < n; ++i) AddRect(&rects[i]);
  return S_OK;
}

bool KivoMultiRects::AddQuad(const float (*points)[3]) {
  if (!points) return false;
  std::int32_t x0 = TruncToInt(points[0][0]), x1 = x0, y0 = TruncToInt(points[0][1]), y1 = y0;
  for (int i = 1; i < 4; ++i) {
    const std::int32_t x = TruncToInt(points[i][0]), y = TruncToInt(points[i][1]);
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  // The +1 takes in the pixel at the far corner: points at x 10 and 20 give x0 10 and x1 21.
  const KivoRect r = {x0, y0, x1 + 1, y1 + 1};
  return AddRect(&r);
}

// With a matrix, the box is taken around the four built corners; without one, it runs from the
// position by the size, with the 64-bit sums capped at INT32_MAX. The state's own clip then cuts
// it. Invisible states, and states clipped to nothing, add nothing and return false.
bool KivoMultiRects::AddRecord(const SpriteDrawState* state) {
  if (!state || !state->visible) return false;
  KivoRect r;
  if (state->hasMatrix) {
    std::int32_t x0 = TruncToInt(state->corners[0][0]), x1 = x0;
    std::int32_t y0 = TruncToInt(state->corners[0][1]), y1 = y0;
    for (int i = 1; i < 4; ++i) {
      const std::int32_t x = TruncToInt(state->corners[i][0]), y = TruncToInt(state->corners[i][1]);
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
    r = {x0, y0, x1 + 1, y1 + 1};
  } else {
    const std::int32_t x = TruncToInt(state->x), y = TruncToInt(state->y);
    const std::int64_t right = std::int64_t{x} + state->width, bottom = std::int64_t{y} + state->height;
    r = {x, y, static_cast<std::int32_t>(std::min<std::int64_t>(right, INT32_MAX)),
         static_cast<std::int32_t>(std::min<std::int64_t>(bottom, INT32_MAX))};
  }
  if (state->hasClip && !IntersectRect(&r, r, state->clip)) return false;
  return AddRect(&r);
}

void KivoMultiRects::Build() {
  // In whole mode the getters hand out bounds_, so results_ is left as it is.
  if (!needsBuild_ || whole_) return;
  results_.clear();
  // Each result goes back to absolute coordinates, and resultBounds_ grows around all of them; the
  // first result sets it.
  auto close = [this](const KivoRect& run) {
    const KivoRect abs = {run.x0 + bounds_.x0, run.y0 + bounds_.y0, run.x1 + bounds_.x0, run.y1 + bounds_.y0};
    if (results_.empty())
      resultBounds_ = abs;
    else
      Unite(&resultBounds_, abs);
    results_.push_back(abs);
  };
  for (std::int32_t row = 0; row < rows_; ++row) {
    bool open = false;
    KivoRect run = {0, 0, 0, 0};
    for (std::int32_t col = 0; col < columns_; ++col) {
      const Cell& cell = cells_[static_cast<std::size_t>(row) * columns_ + col];
      if (cell.state != kCellHeld) {
        if (open) close(run);
        open = false;
        continue;
      }
      // A held cell joins the open run only when its left edge meets the run's right edge and its
      // top and bottom match. A cell holding x 32..50 breaks the run before a neighbour starting
      // at 64. Runs never span rows.
      if (open && cell.rect.x0 == run.x1 && cell.rect.y0 == run.y0 && cell.rect.y1 == run.y1) {
        run.x1 = cell.rect.x1;
        continue;
      }
      if (open) close(run);
      run = cell.rect;
      open = true;
    }
    if (open) close(run);
  }
  needsBuild_ = false;
}

std::int32_t KivoMultiRects::GetCount() {
  Build();
  // In whole mode the count is 1, matching GetRects.
  return whole_ ? 1 : static_cast<std::int32_t>(results_.size());
}

const KivoRect* KivoMultiRects::GetRects() {
  Build();
  return whole_ ? &bounds_ : results_.data();
}

const KivoRect* KivoMultiRects::GetBounds() {
  Build();
  if (whole_) return &bounds_;
  // Null when nothing was recorded and whole mode is off.
  return results_.empty() ? nullptr : &resultBounds_;
}
