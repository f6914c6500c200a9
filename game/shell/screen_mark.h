#pragma once
// Screen marks: each menu screen calls MarkScreen as its input loop starts, so that a run
// without a person (an input script, a test) can wait until that screen takes input. A mark
// records the name with a running number and writes "[screen] NAME" to the debug output.
//
// LayerCentre gives a click point from a picture's layer information, the way screens place
// their sprites: the centre of the layer rectangle, in screen coordinates when the picture is
// drawn at (0, 0).
#include <cstdint>
#include <string>

#include "engine/interfaces/geometry.h"

void MarkScreen(const char* name);

struct ScreenMark {
  std::string name;      // "" before the first mark
  std::uint64_t number;  // 0 before the first mark, then 1, 2, ...
};
// The latest mark of the process.
ScreenMark LatestScreenMark();

// The centre ((x0 + x1) / 2, (y0 + y1) / 2) of instance index of the layer in the picture (loaded
// through the image manager); false when the picture or the layer is missing.
bool LayerCentre(const char* picture, const char* layer, std::int32_t index, KivoPoint* centre);
