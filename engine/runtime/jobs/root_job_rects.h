#pragma once
// Rectangle helpers shared by the drawing code; rectangles have exclusive right and bottom edges.
#include "engine/interfaces/geometry.h"

inline void RectUnion(KivoRect* out, const KivoRect* a, const KivoRect* b) {
  *out = {a->x0 < b->x0 ? a->x0 : b->x0, a->y0 < b->y0 ? a->y0 : b->y0, a->x1 > b->x1 ? a->x1 : b->x1,
          a->y1 > b->y1 ? a->y1 : b->y1};
}

// False, with out all zero, when the intersection is empty.
inline bool RectIntersect(KivoRect* out, const KivoRect* a, const KivoRect* b) {
  const KivoRect r = {a->x0 > b->x0 ? a->x0 : b->x0, a->y0 > b->y0 ? a->y0 : b->y0, a->x1 < b->x1 ? a->x1 : b->x1,
                      a->y1 < b->y1 ? a->y1 : b->y1};
  if (r.x0 < r.x1 && r.y0 < r.y1) {
    *out = r;
    return true;
  }
  *out = {0, 0, 0, 0};
  return false;
}
