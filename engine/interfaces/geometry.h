#pragma once
// Integer rectangles, sizes and points shared by images, sprites and the presentation layer.
#include <cstdint>

// Pixel rectangle; x1 and y1 are exclusive.
struct KivoRect {
  std::int32_t x0, y0, x1, y1;
};

struct KivoSize {
  std::int32_t cx, cy;
};

struct KivoPoint {
  std::int32_t x, y;
};
