#pragma once
// Rectangles the dialogs read from their pictures. A missing picture counts as 0 x 0 without
// layers; a missing layer as an empty rectangle (never an unwritten one).
#include "engine/interfaces/bg.h"

// (0, 0, width, height), or all 0 without a picture.
KivoRect PictureRect(IKBg* picture);
// Instance 0 of the layer, or all 0.
KivoRect LayerRect(IKBg* picture, const char* layer);
