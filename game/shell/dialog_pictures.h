#pragma once
// Rectangles the dialogs read from their pictures. A missing picture counts as 0 x 0 without
// layers; a missing layer as an empty rectangle (never an unwritten one).
#include <cstdint>

#include "engine/interfaces/bg.h"

class KivoBgInfo;

// (0, 0, width, height), or all 0 without a picture.
KivoRect PictureRect(IKBg* picture);
// An instance of the layer, or all 0.
KivoRect LayerRect(IKBg* picture, const char* layer, std::int32_t index = 0);
KivoRect LayerRect(KivoBgInfo& info, const char* layer, std::int32_t index = 0);
