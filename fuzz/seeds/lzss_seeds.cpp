// Seeds for the LZSS decoder: two bytes of asked plain length (0: found by the decoder), then
// bytes packed by the engine's own coder.
#include <cstdlib>
#include <string>

#include "engine/data/lzss.h"
#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  fuzz::StartEngine();
  std::string repeat;
  for (int i = 0; i < 200; ++i) repeat += "row " + std::to_string(i % 7) + ",";
  const std::string plains[] = {"a", "abcabcabcabcabcabcabcabc", repeat, std::string(5000, '\0')};
  int n = 0;
  for (const std::string& plain : plains) {
    ref_ptr<IKBuffer> packed = KivoLZSS::CompressToBuffer(plain.data(), static_cast<std::uint32_t>(plain.size()));
    if (!packed) std::abort();
    const auto* p = static_cast<const char*>(packed->GetData());
    for (std::uint32_t asked : {0u, static_cast<std::uint32_t>(plain.size() & 0xFFFF)}) {
      std::string seed = {static_cast<char>(asked & 0xFF), static_cast<char>(asked >> 8)};
      seed.append(p, packed->GetSize());
      fuzz::WriteFile(dir / ("packed_" + std::to_string(n++)), seed);
    }
  }
  return 0;
}
