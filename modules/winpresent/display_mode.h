#pragma once
// The display's mode and layout records, and the choice of a full-screen display mode.
#include <cstdint>
#include <vector>

#include "platform/display_modes.h"

struct DisplayMode {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bitsPerPixel = 0;  // 16, 24 or 32; anything else: no preference
  std::uint8_t fullScreen = 0;
  std::int32_t x = 0;  // windowed position
  std::int32_t y = 0;

  // Differs in what a mode change applies (not the position).
  bool DiffersFrom(const DisplayMode& o) const {
    return width != o.width || height != o.height || bitsPerPixel != o.bitsPerPixel ||
           (fullScreen != 0) != (o.fullScreen != 0);
  }
};

struct ScreenLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t depth = 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;

  bool Differs(const ScreenLayout& o) const {
    return width != o.width || height != o.height || depth != o.depth || left != o.left || top != o.top ||
           right != o.right || bottom != o.bottom;
  }
};

// The index of the mode to use for a full-screen request, or -1 when none qualifies. A mode
// qualifies with more than 8 bits and at least the requested size; the first qualifying mode is
// replaced only by a later one that wastes no more pixels and fits the requested depth strictly
// better, so the list's order matters (the platform lists ascending sizes).
int ChooseDisplayMode(const std::vector<plat::DisplayModeInfo>& modes, const DisplayMode& request);
