// The game's Japanese literals compile to the Shift-JIS bytes the scenario and tables hold.
#include <gtest/gtest.h>

#include <string>

namespace {

std::string Hex(const char* s) {
  std::string out;
  static const char kDigits[] = "0123456789ABCDEF";
  for (const char* p = s; *p; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

TEST(ShellLiterals, CompileToCp932) {
  const struct {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"～", "81 60"},  // U+FF5E: the tilde of "1～6で指定してください"
      {"Ａ", "82 60"},
      {"女生徒Ｂ", "8F 97 90 B6 93 6B 82 61"},
      {"▼", "81 A5"},  // the character the heart picture replaces
      {"表", "95 5C"},  // a trail byte that looks like a backslash
      {"ＭＳ ゴシック", "82 6C 82 72 20 83 53 83 56 83 62 83 4E"},
      {"エフェクトの終了を待つ必要があります", "83 47 83 74 83 46 83 4E 83 67 82 CC 8F 49 97 B9 82 F0 91 D2 82 C2 95 4B 97 76 82 AA 82 A0 82 E8 82 DC 82 B7"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(c.text), c.bytes) << c.bytes;
}

}  // namespace
