#pragma once
// Interpolation of a value from start to end over a duration, with the curve chosen by a number
// that callers keep in data:
//   0 linear, 1 quadratic ease-out, 2 sine ease-out, 3 sine ease-in, 4 sine ease-in-out.
// start == end gives start; time >= duration gives end (so a duration of 0 or less never
// divides); time < 0 gives start; an unknown curve gives start. Duration and time are in any one
// unit (milliseconds as a rule).
#include <cstdint>

// The eased value truncated toward zero.
std::int32_t EaseInt(std::int32_t curve, std::int32_t duration, std::int32_t time, std::int32_t start,
                     std::int32_t end);
// The eased value unrounded.
float EaseFloat(std::int32_t curve, std::int32_t duration, std::int32_t time, float start, float end);
