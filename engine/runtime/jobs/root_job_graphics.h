#pragma once
// The one door from the job tree into the sprite core: the root job composes sprites, so it needs
// the dirty-rectangle sets and the sprite geometry. Nothing else under engine/runtime/ includes
// engine/graphics/.
#include "engine/graphics/core/multi_rects.h"
#include "engine/graphics/core/sprite_geometry.h"
