/*
 * Draws a PNG chart of memory samples against pages. A Canvas of 32-bit pixels starts white and
 * receives a grid at round steps chosen by Step, labels drawn from a small bitmap font, a red goal
 * line, and one polyline for each series before WritePng stores it. Both axes start at zero: x
 * runs to the largest page count, and y runs to a rounded value above the highest resident sample
 * or the goal. The live-allocation series is drawn only when some sample has a positive value, and
 * before the resident series so that the blue line lies on top.
 */
#include "tools/soak/memory_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/png_file.h"

namespace soak {
namespace {

constexpr int kWidth = 800, kHeight = 420;
// Margins around the plot area, which leave room for the labels.
constexpr int kLeft = 70, kRight = 40, kTop = 30, kBottom = 50;
constexpr std::uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kGrid = 0xFFDDDDDD, kBlue = 0xFF1F5FBF, kGreen = 0xFF2E9E4A,
                        kRed = 0xFFD02020;

// 5 x 7 glyphs, one row a byte (bit 4 the left column), for the axis labels.
struct Glyph {
  char c;
  std::uint8_t rows[7];
};
// Only characters listed here are drawn; any other character in a label leaves a blank advance.
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {' ', {0, 0, 0, 0, 0, 0, 0}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
};

class Canvas {
 public:
  // Row-major pixels with index y * kWidth + x, all white at the start.
  std::vector<std::uint32_t> px = std::vector<std::uint32_t>(kWidth * kHeight, kWhite);
  void Dot(int x, int y, std::uint32_t c) {
    // Points outside the canvas are dropped, so lines may run past the edge.
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) px[static_cast<std::size_t>(y) * kWidth + x] = c;
  }
  void Line(int x0, int y0, int x1, int y1, std::uint32_t c, int thick = 1) {
    // Takes one dot for each pixel along the longer axis: (0,0) to (10,4) gives 11 dots, with y =
    // 4i/10 rounded down to 0,0,0,1,1,2,2,2,3,3,4.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
      const int x = steps ? x0 + (x1 - x0) * i / steps : x0, y = steps ? y0 + (y1 - y0) * i / steps : y0;
      // Thickness grows downward in y only, so a thick vertical line is no wider.
      for (int d = 0; d < thick; ++d) Dot(x, y + d, c);
    }
  }
  // Text in the 5 x 7 glyphs, scaled by 2; right-aligned at x when right is set.
  void Text(int x, int y, const std::string& text, std::uint32_t c, bool right = false) {
    // Five glyph columns plus one blank column, doubled, give an advance of 12 pixels.
    constexpr int kScale = 2, kAdvance = 6 * kScale;
    // A three-character label right-aligned at x = 62 starts at 62 - 36 = 26.
    if (right) x -= static_cast<int>(text.size()) * kAdvance;
    for (char ch : text) {
      for (const Glyph& g : kGlyphs) {
        if (g.c != ch) continue;
        for (int r = 0; r < 7; ++r)
          for (int col = 0; col < 5; ++col)
            if (g.rows[r] & (0x10 >> col))
              for (int sy = 0; sy < kScale; ++sy)
                for (int sx = 0; sx < kScale; ++sx) Dot(x + col * kScale + sx, y + r * kScale + sy, c);
      }
      x += kAdvance;
    }
  }
};

std::string Number(double v) {
  char buf[32];
  // Whole values print without decimals and others with one: 40 gives "40", 12.5 gives "12.5".
  std::snprintf(buf, sizeof buf, v == std::floor(v) ? "%.0f" : "%.1f", v);
  return buf;
}

// A round step giving about `count` divisions of range.
double Step(double range, int count) {
  // With range 88 and count 8, raw is 11 and base is 10; 1 x 10 falls short and 2 x 10 is the
  // first to reach it, so the step is 20.
  const double raw = range / count;
  const double base = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (base * m >= raw) return base * m;
  return base * 10;
}

}  // namespace

bool WriteMemoryPlot(const std::vector<Sample>& samples, double goalMib, const std::string& path) {
  Canvas canvas;
  // Starts at 100 pages so that an empty or short run still gets a non-zero x range.
  long long maxPages = 100;
  // Starting at the goal keeps the goal line inside the chart.
  double maxMib = goalMib;
  for (const Sample& s : samples) {
    maxPages = std::max(maxPages, s.pages);
    maxMib = std::max(maxMib, s.residentKib / 1024.0);
  }
  // Adds a tenth of headroom and rounds up to a multiple of 10: a peak of 80 MiB gives ceil(8.8) x
  // 10 = 90.
  const double yTop = std::ceil(maxMib * 1.1 / 10) * 10;
  const int plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  auto X = [&](double pages) { return kLeft + static_cast<int>(std::lround(pages * plotW / maxPages)); };
  // Screen y grows downward, so the value is measured up from the bottom of the plot area.
  auto Y = [&](double mib) { return kTop + plotH - static_cast<int>(std::lround(mib * plotH / yTop)); };

  const double yStep = Step(yTop, 8);
  // The small margin keeps the top grid line when the repeated additions land a hair above yTop.
  for (double v = 0; v <= yTop + 1e-9; v += yStep) {
    canvas.Line(kLeft, Y(v), kLeft + plotW, Y(v), kGrid);
    canvas.Text(kLeft - 8, Y(v) - 7, Number(v), kBlack, true);
  }
  const double xStep = Step(static_cast<double>(maxPages), 10);
  for (double p = 0; p <= maxPages + 1e-9; p += xStep) {
    canvas.Line(X(p), kTop, X(p), kTop + plotH, kGrid);
    const std::string label = Number(p);
    // Shifts the label left by half its width (6 of each 12-pixel advance) so that it sits roughly
    // centred on the grid line.
    canvas.Text(X(p) - static_cast<int>(label.size()) * 6, kTop + plotH + 8, label, kBlack);
  }
  canvas.Line(kLeft, kTop, kLeft, kTop + plotH, kBlack);
  canvas.Line(kLeft, kTop + plotH, kLeft + plotW, kTop + plotH, kBlack);
  canvas.Line(kLeft, Y(goalMib), kLeft + plotW, Y(goalMib), kRed);
  canvas.Text(kLeft + plotW - 4, Y(goalMib) - 18, "GOAL " + Number(goalMib) + " MIB", kRed, true);
  auto series = [&](long long soak::Sample::*field, std::uint32_t colour) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Samples hold KiB; dividing by 1024 puts them in the chart's MiB.
      const int x = X(static_cast<double>(samples[i].pages)), y = Y(samples[i].*field / 1024.0);
      if (i > 0)
        canvas.Line(X(static_cast<double>(samples[i - 1].pages)), Y(samples[i - 1].*field / 1024.0), x, y, colour, 2);
      // A short horizontal tick marks each sample, so even a single sample shows.
      canvas.Line(x - 2, y, x + 2, y, colour, 2);
    }
  };
  // Files written before the live allocations were sampled have none to draw.
  const bool heap = std::any_of(samples.begin(), samples.end(), [](const Sample& s) { return s.heapKib > 0; });
  if (heap) series(&Sample::heapKib, kGreen);
  series(&Sample::residentKib, kBlue);
  canvas.Text(kLeft, 8, "RESIDENT MEMORY (MIB)", kBlue);
  if (heap) canvas.Text(kLeft + 300, 8, "LIVE ALLOCATIONS", kGreen);
  canvas.Text(kLeft + plotW, kHeight - 20, "PAGES", kBlack, true);
  // The row stride is kWidth x 4 bytes, since each pixel is one 32-bit value.
  return plat::WritePng(path.c_str(), canvas.px.data(), kWidth, kHeight, kWidth * 4, false);
}

}  // namespace soak
