// The archive reader over enciphered archives with the real secure module, as the game reads
// them: damage lands in deciphered bytes the reader must still check.
#include <cstdint>
#include <cstdlib>

#include "fuzz/archive_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  static const bool ready = fuzz::LoadBuildModule("secure");
  if (!ready) std::abort();
  fuzz::WalkArchive(data, size);
  return 0;
}
