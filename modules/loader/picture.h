#pragma once
// What every picture decoder of the module shares: the size limits and the target image.
#include <cstdint>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/image_loader.h"
#include "engine/interfaces/stream.h"
#include "engine/runtime/object/ref_ptr.h"

namespace picture {

constexpr std::uint32_t kMaxSide = 16384;
constexpr std::uint64_t kMaxPixelBytes = 256ull << 20;

// A side of 1 to 16384 and at most 256 MiB of 32-bit pixels.
constexpr bool SizeAllowed(std::uint64_t width, std::uint64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
         width * height * 4 <= kMaxPixelBytes;
}

// A new heap image of the size, cleared to 0; empty when none can be made.
ref_ptr<IKBg> NewImage(std::int32_t width, std::int32_t height, std::uint8_t alphaMode);

// Reads exactly count bytes; false on a short read.
inline bool ReadExact(IKStream* s, void* dst, std::uint32_t count) { return s->Read(dst, count) == count; }

// Clears the top byte of every pixel: what an image without alpha carries.
void ClearTopBytes(IKBg* image);

}  // namespace picture

// The decoders: Accepts looks at the data from the stream's position on (the caller puts the
// position back); Decode reads the picture from the stream's position into a new image.
namespace png_form {
bool Accepts(IKStream* s);
HRESULT Decode(IKStream* s, IKBg** out);
}  // namespace png_form
namespace jpeg_form {
bool Accepts(IKStream* s);
HRESULT Decode(IKStream* s, IKBg** out);
}  // namespace jpeg_form
namespace bmp_form {
bool Accepts(IKStream* s);
HRESULT Decode(IKStream* s, IKBg** out);
}  // namespace bmp_form
namespace lyr_form_loader {
bool Accepts(IKStream* s);
HRESULT Decode(IKStream* s, IKBg** out);
}  // namespace lyr_form_loader
