#pragma once
// The size a picture file declares in its header, read without decoding it, so that a caller can
// refuse a picture that is too large before the loader allocates its pixels. Knows the forms of
// the loader module: PNG (and ".lyr", a PNG), BMP and JPEG.
#include <cstdint>

#include "engine/interfaces/stream.h"

struct PictureHeaderSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// Reads from the stream's position on and puts the position back. False when the form is not
// known, its header is damaged or a side is 0; the loader then has the last word.
bool ReadPictureHeaderSize(IKStream* stream, PictureHeaderSize* out);
