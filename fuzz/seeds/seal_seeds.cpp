// Seeds for sealed streams: blocks sealed by the engine's own writer.
#include <cstdlib>
#include <string>

#include "engine/data/seal_stream.h"
#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  fuzz::StartEngine();
  std::string save;
  // 300 bytes where every index divisible by 13 is 0xFF and the rest are i % 5; index 13 gives
  // 0xFF, index 14 gives 4.
  for (int i = 0; i < 300; ++i) save += static_cast<char>(i % 13 == 0 ? 0xFF : i % 5);
  const std::string plains[] = {"x", "global flags 0001 0001 0001 0001", save};
  int n = 0;
  for (const std::string& plain : plains) {
    ref_ptr<KivoSealStream> seal(new KivoSealStream());
    // Reset first, so the block holds only the plain text written next.
    seal->Reset();
    seal->Write(plain.data(), static_cast<std::uint32_t>(plain.size()));
    ref_ptr<KivoMemStream> out(new KivoMemStream());
    if (seal->WriteTo(out.Get()) == 0) std::abort();
    // Rewound so ReadRest returns the sealed block from its first byte.
    out->Seek(0);
    const auto bytes = fuzz::ReadRest(out.Get());
    fuzz::WriteFile(dir / ("sealed_" + std::to_string(n++)), bytes.data(), bytes.size());
  }
  return 0;
}
