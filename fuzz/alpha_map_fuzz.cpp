// "AMAP" alpha maps come from the game's data: any bytes must give S_OK or E_FAIL, never a read
// out of bounds, and a map that loads must hold exactly its sides' pixels within the cap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/data/mem_stream.h"
#include "engine/graphics/image/alpha_map.h"
#include "engine/runtime/object/ref_ptr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  // The reader gets an exact copy, so that a read past the end is caught.
  std::vector<std::uint8_t> bytes(data, data + size);
  ref_ptr<KivoMemStream> stream(new KivoMemStream(bytes.data(), static_cast<std::uint32_t>(size)));
  ref_ptr<KivoAlphaMap> map(new KivoAlphaMap());

  const bool looks = map->IsAlphaMap(stream.Get());
  if (stream->Tell() != 0) __builtin_trap();
  map->Create(3, 1);
  map->GetBits()[1] = 42;
  const HRESULT hr = map->Load(stream.Get());
  const std::uint32_t w = map->GetSizePtr()[0], h = map->GetSizePtr()[1];
  if (hr < 0) {
    // Nothing half-built: the old map stays.
    if (w != 3 || h != 1 || map->GetBits()[1] != 42) __builtin_trap();
    return 0;
  }
  if (!looks || w > KivoAlphaMap::kMaxFileSide || h > KivoAlphaMap::kMaxFileSide) __builtin_trap();
  if (map->GetPitch() != w || ((w == 0 || h == 0) != (map->GetBits() == nullptr))) __builtin_trap();
  // Every row is there to read, to its first and last pixel (each pixel of the largest map, under
  // the sanitizers, is more work than an input should take).
  unsigned sum = 0;
  for (std::uint32_t y = 0; y < h; ++y) sum += map->GetBits()[y * w] + map->GetBits()[y * w + w - 1];
  if (sum > 510u * h) __builtin_trap();
  return 0;
}
