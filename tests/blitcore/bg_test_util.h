#pragma once
// Small helpers for image tests: making images by class id and reading or writing pixels.
#include <cstdint>
#include <vector>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/ref_ptr.h"

namespace bgtest {

inline ref_ptr<IKBg> MakeImage(std::int32_t w, std::int32_t h, std::uint8_t mode, std::uint8_t useDib = 0) {
  ref_ptr<IKBg> img = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (img) img->Create(w, h, mode, useDib);
  return img;
}

inline std::uint32_t At(ref_ptr<IKBg>& img, std::int32_t x, std::int32_t y) { return img->GetRowTable()[y][x]; }
inline void Put(ref_ptr<IKBg>& img, std::int32_t x, std::int32_t y, std::uint32_t v) { img->GetRowTable()[y][x] = v; }

inline std::vector<std::uint32_t> Pixels(ref_ptr<IKBg>& img) {
  std::int32_t w = 0, h = 0;
  img->GetSize(&w, &h);
  const std::uint32_t* p = img->GetPixels();
  return p ? std::vector<std::uint32_t>(p, p + static_cast<std::size_t>(w) * h) : std::vector<std::uint32_t>();
}

// A one-pixel image of the given mode holding v.
inline ref_ptr<IKBg> Pixel(std::uint32_t v, std::uint8_t mode) {
  ref_ptr<IKBg> img = MakeImage(1, 1, mode);
  Put(img, 0, 0, v);
  return img;
}

}  // namespace bgtest
