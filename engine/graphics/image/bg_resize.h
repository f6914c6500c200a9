#pragma once
// Shrinking a picture by block averages (save thumbnails).
#include <cstdint>

#include "engine/interfaces/bg.h"

// A new image of size (two ints) with the source's alpha mode, handed out with one reference:
// each pixel the mean of its block of the source (top byte 0 without alpha); where the new image
// is larger along an axis, empty blocks take the source pixel they start on. E_FAIL for a null
// argument, a source without pixels, or when the new image cannot be made.
HRESULT ShrinkBgAverage(IKBg* image, const std::int32_t* size, IKBg** out);
