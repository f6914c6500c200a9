// Seeds for the archive reader with the real secure module: enciphered archives made by the
// engine's own writer, one holding another.
#include <string>

#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  fuzz::StartEngine();
  if (!fuzz::LoadBuildModule("secure")) return 1;
  fuzz::WriteFile(dir / "empty.arc", fuzz::MakeArchive({}));
  const std::string inner = fuzz::MakeArchive({{"x.png", "inner"}});
  fuzz::WriteFile(dir / "members.arc", fuzz::MakeArchive({{"scenario/a.csv", "1,2,3\r\n"},
                                                          {"bg/b.png", std::string(300, 'b')},
                                                          {"empty", ""},
                                                          {"\x95\x5c/c.txt", "sjis"},
                                                          {"inner.arc", inner}}));
  return 0;
}
