#pragma once
// Drawing helpers shared by the background and box sprites.
#include "engine/graphics/core/sprite_geometry.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite.h"

// The rectangle a draw call may touch: the dirty rectangle, cut to the state's clip when it has
// one. False when nothing is left.
inline bool DrawClip(const SpriteDrawState& state, const KivoRect* dirty, KivoRect* out) {
  if (!dirty) return false;
  *out = *dirty;
  return !state.hasClip || IntersectRect(out, *dirty, state.clip);
}

// True when the transformed corners still form an axis-aligned rectangle the right way up
// (exact comparisons: any rotation or mirror goes the quadrilateral way).
inline bool UprightCorners(const SpriteDrawState& s) {
  const float(*c)[3] = s.corners;  // TL, TR, BL, BR
  return c[0][0] == c[2][0] && c[0][1] == c[1][1] && c[1][0] == c[3][0] && c[2][1] == c[3][1] &&
         c[0][0] <= c[1][0] && c[0][1] <= c[2][1];
}

// The corners truncated to integers, in the order TL, TR, BL, BR.
inline void CornerQuad(const SpriteDrawState& s, KivoPoint* quad) {
  for (int i = 0; i < 4; ++i) quad[i] = KivoPoint{TruncToInt(s.corners[i][0]), TruncToInt(s.corners[i][1])};
}
