/*
 * Makes the images that the decoders write into, and clears the top bytes of pictures without
 * alpha.
 */
#include "modules/loader/picture.h"

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

namespace picture {

ref_ptr<IKBg> NewImage(std::int32_t width, std::int32_t height, std::uint8_t alphaMode) {
  ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  // A missing object, a failed Create or no pixel memory each gives an empty pointer, which the
  // decoders return as KIVO_E_PICTURE_OBJECT.
  if (!image || image->Create(width, height, alphaMode, 0) < 0 || !image->GetPixels()) return ref_ptr<IKBg>();
  return image;
}

void ClearTopBytes(IKBg* image) {
  std::int32_t w = 0, h = 0;
  image->GetSize(&w, &h);
  std::uint32_t* p = image->GetPixels();
  const std::uint64_t n = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  // Walks w * h pixels as one run from GetPixels, so this relies on the rows lying back to back
  // with no padding.
  for (std::uint64_t i = 0; i < n; ++i) p[i] &= 0x00FFFFFFu;
}

}  // namespace picture
