// Seeds for the text sprite's markup: width and height (i16 each), a flags byte, then the text.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"

namespace {

std::string Seed(std::int16_t w, std::int16_t h, std::uint8_t flags, const std::string& text) {
  std::string out(5, '\0');
  std::memcpy(&out[0], &w, 2);
  std::memcpy(&out[2], &h, 2);
  out[4] = static_cast<char>(flags);
  return out + text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  // The texts are CP932: "あいうえお。", ruby over "漢字", colour tags in both forms, "「" before
  // a line end, and an unclosed tag.
  const std::string seeds[] = {
      Seed(60, 100, 4, "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x81\x42"),
      Seed(100, 40, 0, "<\x8a\xbf\x8e\x9a=\x82\xa9\x82\xf1\x82\xb6>\x82\xcc\n<#ff8000>abc"),
      Seed(30, 30, 2, "\x81\x83\x81\x94" "00ff00\x81\x84" "\x81\x75\x82\xa0\x81\x76WWW"),
      Seed(0, 0, 3, "long line with <b> and <#abcdefg> tags"),
      Seed(-20, 50, 0, "ab<cd"),
  };
  int n = 0;
  for (const std::string& seed : seeds) fuzz::WriteFile(dir / ("markup_" + std::to_string(n++)), seed);
  return 0;
}
