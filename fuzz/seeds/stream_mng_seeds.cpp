// Seeds for the stream manager's path resolution over the harness's tree: one path per file.
#include <string>

#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  const char* paths[] = {
      "pic/a.png",          "pic/sub/b.png",         "arc/bg/b.png",      "arc/inner.arc/x.png",
      "arc/inner.arc/sub/y.png", "x|pic\\sub//b.png", "data/pic.arc/a.png", "pic/pack.arc/c.png",
      "pic/../outside.txt", "pic/sub/../a.png",      "ARC/A.PNG",         "\x95\x5c/a.png",
  };
  int n = 0;
  for (const char* path : paths) fuzz::WriteFile(dir / ("path_" + std::to_string(n++)), std::string(path));
  return 0;
}
