#pragma once
// What composing one face of a standing-character file may cost. The reader counts it while it
// composes and kivo-stx counts it before it packs a file, so the tool never writes a face that the
// game refuses.
//
// Every picture a face change decodes or makes counts at 4 bytes a pixel: the costume picture,
// each face layer picture, each composed frame (its rectangle) and the flattened copy of the
// costume. A character is never larger than a few screens, and a file of a few bytes must not
// make a face change cost more than one 4096 x 4096 picture.
//
// Only pictures count, not the decoder's working memory. libjpeg keeps every coefficient of a
// progressive or multi-scan JPEG while it decodes (6 bytes a pixel at 4:4:4), so a 4096 x 4096
// progressive layer still costs about 170 MB at its peak, 64 MiB of it the picture. That is left
// as it is: the loader bounds a decode on its own.
#include <cstdint>

class StxFaceBudget {
 public:
  // A face has at most this many layers.
  static constexpr std::int32_t kMaxFaceLayers = 16;
  static constexpr std::int64_t kMaxSide = 4096;
  static constexpr std::int64_t kMaxBytes = kMaxSide * kMaxSide * 4;

  // A picture of width x height: 1 to kMaxSide a side and within what is left.
  bool Fits(std::int64_t width, std::int64_t height) const {
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
           spent_ + width * height * 4 <= kMaxBytes;
  }
  // Counts the picture when it fits; false (nothing counted) when it does not.
  bool Add(std::int64_t width, std::int64_t height) {
    if (!Fits(width, height)) return false;
    spent_ += width * height * 4;
    return true;
  }

 private:
  std::int64_t spent_ = 0;
};
