#pragma once
// A sample sheet of a font: the text at its own size in black on white, and below it four times
// larger with each glyph's cell (advance x height) outlined and the baseline marked, so that a
// person can check coverage, metrics and placement at a glance.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/interfaces/font.h"

struct GlyphSheet {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
  std::vector<std::uint32_t> missing;  // codes the font could not draw (shown as red boxes)
};

// Draws the CP932 text; false when the font drew none of it.
bool DrawGlyphSheet(IKFont* font, const std::string& cp932Text, GlyphSheet* out);
