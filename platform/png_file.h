#pragma once
// Pictures written as PNG files for a person to look at (demo pictures, frame dumps).
#include <cstdint>
#include <string>

#include "platform/export.h"

namespace plat {

// Writes height rows of width XRGB pixels (blue in the low byte, the top byte ignored) as an
// 8-bit RGB PNG at the native path, by atomic replacement. False when the picture is empty or
// any step fails; the old file is then as it was.
PLAT_API bool WriteRgbPng(const std::string& nativePath, const std::uint32_t* const* rows, int width, int height);

}  // namespace plat
