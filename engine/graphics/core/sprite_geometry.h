#pragma once
// Small geometry helpers shared by the sprite base and the dirty-rectangle sets.
#include <cmath>
#include <cstdint>

#include "engine/interfaces/sprite.h"

// Float to int truncating toward zero; NaN gives 0 and values beyond the pixel range are clamped,
// so no conversion is ever out of range.
inline std::int32_t TruncToInt(float v) {
  constexpr float kLimit = 1073741824.0f;  // 2^30
  if (std::isnan(v)) return 0;
  if (v >= kLimit) return 1 << 30;
  if (v <= -kLimit) return -(1 << 30);
  return static_cast<std::int32_t>(v);
}

// out = a ∩ b; false (out unchanged) when empty.
inline bool IntersectRect(KivoRect* out, const KivoRect& a, const KivoRect& b) {
  const KivoRect r = {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                      a.y1 < b.y1 ? a.y1 : b.y1};
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return false;
  *out = r;
  return true;
}
