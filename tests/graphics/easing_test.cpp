// Easing: the five curves with their short constants, and the cases that must not divide.
#include "engine/graphics/core/easing.h"

#include <gtest/gtest.h>

namespace {

struct Call {
  std::int32_t curve, duration, time, start, end;
  std::int32_t want;
};

TEST(EasingTest, IntegerCurvesAndBounds) {
  const Call calls[] = {
      {0, 100, 50, 0, 255, 127},   // 127.5 truncated
      {1, 100, 50, 0, 100, 75},
      {2, 100, 50, 0, 100, 70},    // sin(0.785398) = 0.7071
      {3, 100, 50, 0, 100, 29},    // 1 - cos(0.785398) = 0.2929
      {4, 100, 50, 0, 100, 50},    // 0.50000016 with the short constants
      {4, 100, 25, 0, 100, 14},    // 0.1464
      {0, 100, 50, 0, -255, -127}, // truncated toward zero
      {2, 100, 100, 0, 100, 100},  // time = duration: end
      {2, 100, 500, 3, 100, 100},
      {3, 100, -1, 3, 100, 3},     // time before the start: start
      {0, 0, 0, 5, 9, 9},          // duration 0: end, no division
      {0, -5, -7, 5, 9, 5},
      {7, 100, 50, 5, 9, 5},       // unknown curve: start
      {-1, 100, 50, 5, 9, 5},
      {7, 0, 0, 4, 4, 4},          // start = end: start even with duration 0
      {1, 1000, 999, INT32_MIN, INT32_MAX, 2147479352},
  };
  for (const Call& c : calls)
    EXPECT_EQ(EaseInt(c.curve, c.duration, c.time, c.start, c.end), c.want)
        << c.curve << " " << c.duration << " " << c.time << " " << c.start << " " << c.end;
}

TEST(EasingTest, FloatKeepsTheFraction) {
  EXPECT_FLOAT_EQ(EaseFloat(0, 100, 50, 0.0f, 255.0f), 127.5f);
  EXPECT_FLOAT_EQ(EaseFloat(1, 100, 50, 1.0f, 0.0f), 0.25f);
  EXPECT_NEAR(EaseFloat(4, 100, 50, 0.0f, 100.0f), 50.000016f, 1e-5f);
  EXPECT_EQ(EaseFloat(2, 0, 0, 1.0f, 2.0f), 2.0f);
  EXPECT_EQ(EaseFloat(9, 10, 5, 1.0f, 2.0f), 1.0f);
  EXPECT_EQ(EaseFloat(0, 10, -1, 1.0f, 2.0f), 1.0f);
}

}  // namespace
