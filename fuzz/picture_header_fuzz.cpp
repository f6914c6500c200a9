// The picture header reader, which character files ask before a layer is decoded: any bytes must
// give a size with both sides above 0 or "unknown", leave the stream where it was, and never read
// out of bounds. It decodes nothing, so pictures that declare huge
// sides cost no more than small ones (the picture harness checks the sizes against the loader).
#include <cstdint>
#include <cstdlib>

#include "engine/data/picture_header.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  ref_ptr<KivoMemStream> in = fuzz::InputStream(data, size);
  PictureHeaderSize declared;
  const bool known = ReadPictureHeaderSize(in.Get(), &declared);
  if (in->Tell() != 0) std::abort();
  if (known && (declared.width < 1 || declared.height < 1)) std::abort();
  return 0;
}
