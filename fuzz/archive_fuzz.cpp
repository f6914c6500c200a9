// The archive reader with a pass-through cipher, so that mutations reach the header fields, the
// index and the member blocks as they are.
#include <cstdint>

#include "fuzz/archive_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::InstallPassThroughCipher(), true);
  (void)ready;
  fuzz::WalkArchive(data, size);
  return 0;
}
