#pragma once
// PNG pictures for frame dumps and the golden images of the screen tests.
//
// Contract
// - Pixels are 32-bit 0xAARRGGBB (memory B, G, R, A), rows top-down.
// - WritePng writes 8-bit RGB (alpha false: the top byte is dropped) or RGBA, through the atomic
//   replace of files.h: a failed write leaves the old file as it was.
// - ReadPng / DecodePng accept any PNG libpng can read; pictures are expanded to 8-bit RGBA and
//   answered with alpha 0xFF where the file has none. A file that is not a well-formed PNG, or a
//   picture larger than kMaxPngSide on a side or kMaxPngPixels in all, answers false with out
//   untouched.
// - Paths are engine paths (CP932), as in files.h.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/export.h"

namespace plat {

constexpr int kMaxPngSide = 16384;
constexpr long long kMaxPngPixels = 1LL << 26;

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height
};

// pitch in bytes.
PLAT_API bool WritePng(const char* path, const std::uint32_t* pixels, int width, int height, int pitch, bool alpha);
PLAT_API bool ReadPng(const char* path, PngPicture* out);
PLAT_API bool DecodePng(const void* data, std::size_t size, PngPicture* out);

}  // namespace plat
