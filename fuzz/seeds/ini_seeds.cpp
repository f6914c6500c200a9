// Seeds for the INI reader and writer: a section, a key and a value, each ended by a NUL byte,
// then the file's text.
#include <string>

#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  using namespace std::string_literals;
  const std::string seeds[] = {
      "setting\0screen\0full32\0; comment\r\n[Setting]\r\n  Screen = window  \r\npos=\"40,40\"\r\n"s,
      "\x83\x5D\0\x83\x41\0\x95\x5c\0[\x83\x5D]\r\n\x83\x41=1\r\n[other]\r\nx=2\r\n"s,
      "new\0key\0value\0"s,
      "a\0dup\0three\0[a]\ndup=one\ndup=two\n[A]\ndup=x\n"s,
  };
  int n = 0;
  for (const std::string& seed : seeds) fuzz::WriteFile(dir / ("profile_" + std::to_string(n++)), seed);
  return 0;
}
