// Seeds for the kivo-stx description reader: descriptions using every statement over the
// harness's parts (a.png 4 x 4, b.png 16 x 8).
#include <string>

#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  const std::string seeds[] = {
      "# one costume, a blinking face\nrect 0 0 16 8\nset 1 1 15 7\nlayer body b.png 0 0\n"
      "layer eye0 a.png 4 2 eye\nlayer eye1 a.png 4 2\ncloth 0 uniform body\nface 1 0\nfaceset 0 1 eye0 eye1\n",
      // UTF-8 names, written as bytes: this file's literals are compiled to Shift-JIS.
      "layer \xe4\xbd\x93 b.png 10 20\nlayer \xe9\xa1\x94 a.png 12 22\ncloth 1 \"\xe5\x88\xb6 \xe6\x9c\x8d\" \xe4\xbd\x93\n"
      "face 3 1\nfaceset 1 3 \xe9\xa1\x94\n",
      "layer body dir 0 0\n",
      "layer body b.png 0 0\nlayer x a.png 0 0\ncloth 0 u body\nface 1 0\nfaceset 0 1 x\nfaceset 0 1 x\n",
  };
  int n = 0;
  for (const std::string& seed : seeds) fuzz::WriteFile(dir / ("description_" + std::to_string(n++)), seed);
  return 0;
}
