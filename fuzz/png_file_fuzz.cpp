// PNG pictures (golden images, frame dumps read back) through the platform's decoder.
#include <cstddef>
#include <cstdint>

#include "platform/png_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::PngPicture picture;
  if (plat::DecodePng(data, size, &picture)) {
    // A decoded picture always holds exactly its pixels.
    if (picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height) __builtin_trap();
  }
  return 0;
}
