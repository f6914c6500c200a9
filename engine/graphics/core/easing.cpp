#include "engine/graphics/core/easing.h"

#include <cmath>

namespace {

// Short constants on purpose: stored curves were tuned with them, and 4 gives 0.50000016 at the
// half-way point, not 0.5.
constexpr double kHalfPi = 1.570796;
constexpr double kPi = 3.141592;

// The curve's factor at 0 <= t < 1; false for an unknown curve.
bool Factor(std::int32_t curve, double t, double* f) {
  switch (curve) {
    case 0: *f = t; return true;
    case 1: *f = 1.0 - (1.0 - t) * (1.0 - t); return true;
    case 2: *f = std::sin(t * kHalfPi); return true;
    case 3: *f = 1.0 - std::cos(t * kHalfPi); return true;
    case 4: *f = (std::cos(kPi - t * kPi) + 1.0) * 0.5; return true;
    default: return false;
  }
}

// 0 = start, 1 = end, 2 = in between with the factor in *f.
template <class T>
int Stage(std::int32_t curve, std::int32_t duration, std::int32_t time, T start, T end, double* f) {
  if (start == end) return 0;
  if (time >= duration) return 1;
  if (time < 0) return 0;
  return Factor(curve, static_cast<double>(time) / duration, f) ? 2 : 0;
}

}  // namespace

std::int32_t EaseInt(std::int32_t curve, std::int32_t duration, std::int32_t time, std::int32_t start,
                     std::int32_t end) {
  double f = 0;
  switch (Stage(curve, duration, time, start, end, &f)) {
    case 1: return end;
    case 2: return static_cast<std::int32_t>((1.0 - f) * start + f * end);
    default: return start;
  }
}

float EaseFloat(std::int32_t curve, std::int32_t duration, std::int32_t time, float start, float end) {
  double f = 0;
  switch (Stage(curve, duration, time, start, end, &f)) {
    case 1: return end;
    case 2: return static_cast<float>((1.0 - f) * start + f * end);
    default: return start;
  }
}
