/*
 * Test helpers for sprite drawing: exact rectangle equality and printing, a copy of a
 * multi-rectangle set's contents, and a fake draw target whose dirty set covers an 800 x 600
 * screen.
 */
#include "tests/graphics/sprite_fixture.h"

bool operator==(const KivoRect& a, const KivoRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

std::ostream& operator<<(std::ostream& os, const KivoRect& r) {
  return os << "(" << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1 << ")";
}

// Copies GetCount() rectangles starting at GetRects() into a vector, so tests compare a snapshot
// with plain Rects literals.
Rects ResultsOf(IKMultiRects* set) {
  const std::int32_t n = set->GetCount();
  const KivoRect* r = set->GetRects();
  return Rects(r, r + n);
}

ref_ptr<KivoMultiRects> ScreenRects() {
  ref_ptr<KivoMultiRects> set(new KivoMultiRects());
  const KivoRect screen = {0, 0, 800, 600};
  const std::int32_t cell[2] = {16, 32};
  set->Setup(&screen, cell);
  return set;
}

FakeTarget::FakeTarget() : dirty_(ScreenRects()) {}
