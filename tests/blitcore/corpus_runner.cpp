// Runs the blit corpus through one module in a process of its own and writes the pixels to a
// file: blit_corpus_runner <module path> <output file>. Exit code 0 on success.
#include <cstdio>
#include <vector>

#include "engine/engine_classes.h"
#include "engine/runtime/object/interface_mng.h"
#include "tests/blitcore/blit_corpus.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::vector<std::uint32_t> pixels;
  {
    EngineScope engine(&RegisterEngineClasses);
    if (GetInterfaceMng()->LoadModule(argv[1]) < 0) return 3;
    pixels = RunBlitCorpus();
  }
  if (pixels.empty()) return 4;
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f) return 5;
  const bool ok = std::fwrite(pixels.data(), sizeof(pixels[0]), pixels.size(), f) == pixels.size();
  return std::fclose(f) == 0 && ok ? 0 : 6;
}
