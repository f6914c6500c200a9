// The Shift-JIS text cursor: whole-character steps, matching, blanks, numbers, delimiters.
#include "engine/graphics/text/text_scanner.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "tests/support/engine_test.h"

namespace {

// Trail bytes that look like ASCII: 0x5C in a legal pair, 0x3E only in an illegal one.
constexpr const char* kHyo = "表";  // 95 5C
constexpr const char* kSo = "ソ";   // 83 5C
constexpr const char* kPair3E = "\x83" "\x3E";

std::string Rest(const KivoTextScanner& s) { return s.Cursor(); }

TEST(TextScannerTest, StepsByWholeCharactersAndNeverPassesTheEnd) {
  ASSERT_EQ(std::strlen(kHyo), 2u);
  ASSERT_EQ(static_cast<unsigned char>(kHyo[1]), 0x5C);
  ASSERT_EQ(static_cast<unsigned char>(kSo[1]), 0x5C);
  // a, 表, 83 3E, half-width ｱ (B1, single byte), and a lead byte right before the NUL.
  const std::string text = std::string("a") + kHyo + kPair3E + "\xB1" + "\x83";
  KivoTextScanner s(text.c_str());
  const std::uint16_t codes[] = {0x61, 0x955C, 0x833E, 0xB1, 0x83};
  const char* tokens[] = {"a", kHyo, kPair3E, "\xB1", "\x83"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_FALSE(s.AtEnd()) << i;
    EXPECT_EQ(s.PeekChar(), codes[i]) << i;
    EXPECT_EQ(s.ReadToken(), tokens[i]) << i;
    ++s;
  }
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.Cursor(), s.End());
  EXPECT_EQ(s.PeekChar(), 0);
  EXPECT_EQ(s.ReadToken(), "");
  ++s;
  EXPECT_EQ(s.Cursor(), s.End());

  KivoTextScanner empty;
  EXPECT_TRUE(empty.AtEnd());
  EXPECT_EQ(empty.ReadToken(), "");
  KivoTextScanner null(nullptr, true);
  EXPECT_TRUE(null.AtEnd());
}

TEST(TextScannerTest, CloneHandsBackTheOldPositionAndStepsOver) {
  const std::string text = std::string(kHyo) + "x";
  KivoTextScanner s(text.c_str());
  KivoTextScanner before = s.Clone();
  EXPECT_EQ(before.ReadToken(), kHyo);
  EXPECT_EQ(Rest(s), "x");
  ++before;
  EXPECT_EQ(Rest(before), "x");
  EXPECT_EQ(before.Begin(), s.Begin());
}

TEST(TextScannerTest, MatchFoldsSingleByteLettersOnlyWhenAsked) {
  struct Case {
    std::string text;
    const char* literal;
    bool exact;
    bool matched;
    std::string rest;
  };
  const Case cases[] = {
      {"ABCd", "abc", false, true, "d"},
      {"ABCd", "abc", true, false, "ABCd"},
      {"abc", "abc", true, true, ""},
      {"ＡＢＣ", "abc", false, false, "ＡＢＣ"},    // full-width letters are not folded
      {"ＡＢＣ", "ａｂｃ", false, false, "ＡＢＣ"},  // nor matched with their lower case
      {"ＡＢＣx", "ＡＢＣ", false, true, "x"},
      {"ab", "abc", false, false, "ab"},  // the text ends first
      {"xyz", "", true, true, "xyz"},
      {std::string(kSo) + "\\", "\\", true, false, std::string(kSo) + "\\"},  // a trail is no "\"
      {std::string(kPair3E) + ">", ">", true, false, std::string(kPair3E) + ">"},
      {std::string(kHyo) + "!", kHyo, true, true, "!"},
      {"a\x83", "A\x83", false, true, ""},  // a lead byte before the NUL is one byte
      {"[ab", "[AB", false, true, ""},
      {"@", "`", false, false, "@"},  // only letters fold
  };
  for (const Case& c : cases) {
    KivoTextScanner s(c.text.c_str());
    EXPECT_EQ(s.Match(c.literal, c.exact), c.matched) << c.text << " / " << c.literal;
    EXPECT_EQ(Rest(s), c.rest) << c.text << " / " << c.literal;
  }
}

TEST(TextScannerTest, SkipBlanksAndLineEnds) {
  struct Case {
    const char* text;
    bool blankMode;
    HRESULT result;
    const char* rest;
  };
  const Case cases[] = {
      {" \t\r\n x", false, S_OK, "x"},
      {" \t\r\n x", true, S_OK, "\r\n x"},
      {" \t\r\n", false, E_FAIL, ""},
      {"", false, E_FAIL, ""},
      {"x ", false, S_OK, "x "},
  };
  for (const Case& c : cases) {
    KivoTextScanner s(c.text);
    s.SetBlankMode(c.blankMode);
    EXPECT_EQ(s.SkipBlanks(), c.result) << c.text;
    EXPECT_EQ(Rest(s), c.rest) << c.text;
  }
  KivoTextScanner lines("\r\n\r x");
  EXPECT_TRUE(lines.SkipLineEnds());
  EXPECT_EQ(Rest(lines), " x");
  EXPECT_FALSE(lines.SkipLineEnds());
  EXPECT_EQ(Rest(lines), " x");
}

TEST(TextScannerTest, ReadIntSignsDigitsAndFailures) {
  struct Case {
    const char* text;
    HRESULT result;
    std::int32_t value;
    const char* rest;
  };
  constexpr std::int32_t kUntouched = 777;
  const Case cases[] = {
      {"  -12x", S_OK, -12, "x"},
      {"-x", E_FAIL, 0, "x"},
      {"x", E_FAIL, 0, "x"},
      {"+7", S_OK, 7, ""},
      {"\r\n 42 ", S_OK, 42, " "},
      {"0009", S_OK, 9, ""},
      {"- 5", E_FAIL, 0, " 5"},  // no blanks after the sign
      {"-2147483648", S_OK, INT_MIN, ""},
      {"   ", E_FAIL, kUntouched, ""},  // nothing left: out untouched
      {"１２", E_FAIL, 0, "１２"},     // full-width digits are not digits
  };
  for (const Case& c : cases) {
    KivoTextScanner s(c.text);
    std::int32_t value = kUntouched;
    EXPECT_EQ(s.ReadInt(&value), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(Rest(s), c.rest) << c.text;
  }
}

TEST(TextScannerTest, ReadUntilStopsOnTheDelimiterOrRestores) {
  struct Case {
    std::string text;
    const char* delimiter;
    bool exact;
    HRESULT result;
    std::string out;
    std::string rest;
  };
  const Case cases[] = {
      {"ff0000>x", ">", true, S_OK, "ff0000", ">x"},
      {"ff0000", ">", true, E_FAIL, "", "ff0000"},
      {"", ">", true, E_FAIL, "", ""},
      {"abc", "", true, S_OK, "", "abc"},
      {std::string(kPair3E) + kSo + ">", ">", true, S_OK, std::string(kPair3E) + kSo, ">"},
      {std::string(kHyo) + "\\x", "\\", true, S_OK, kHyo, "\\x"},
      {"AbC<END>", "<end>", false, S_OK, "AbC", "<END>"},
      {"AbC<END>", "<end>", true, E_FAIL, "", "AbC<END>"},
      {"a\x83", "\x83", true, S_OK, "a", "\x83"},
      {std::string(1 << 20, 'x'), ">", true, E_FAIL, "", std::string(1 << 20, 'x')},
  };
  for (const Case& c : cases) {
    KivoTextScanner s(c.text.c_str());
    std::string out = "stale";
    EXPECT_EQ(s.ReadUntil(c.delimiter, &out, c.exact), c.result) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
    EXPECT_EQ(Rest(s), c.rest) << c.text;
  }
}

class TextScannerErrorTest : public EngineTest {};

TEST_F(TextScannerErrorTest, NullArgumentsAreReportedAndAnsweredAsMisses) {
  KivoTextScanner s("abc");
  std::string out;
  EXPECT_FALSE(s.Match(nullptr, true));
  EXPECT_EQ(s.ReadInt(nullptr), E_FAIL);
  EXPECT_EQ(s.ReadUntil(nullptr, &out, true), E_FAIL);
  EXPECT_EQ(s.ReadUntil(">", nullptr, true), E_FAIL);
  EXPECT_EQ(Rest(s), "abc");
  EXPECT_EQ(boxes_.size(), 4u);
}

// Private copies used to be freed by nobody; copies and clones now share the copy and the last
// holder frees it (a leak or a double free shows under the address sanitizer).
TEST(TextScannerRegression, PrivateCopySharedByClonesOutlivesItsTextAndIsFreedOnce) {
  auto text = std::make_unique<char[]>(8);
  std::strcpy(text.get(), "ab表");
  KivoTextScanner s(text.get(), true);
  EXPECT_TRUE(s.OwnsBuffer());
  EXPECT_NE(s.Begin(), text.get());
  std::memset(text.get(), 'z', 7);
  text.reset();

  KivoTextScanner clone = s.Clone();
  KivoTextScanner copy = s;
  { KivoTextScanner gone = copy; }
  s.Assign("other", false);  // drops its hold; the clone and the copy keep the text
  EXPECT_FALSE(s.OwnsBuffer());
  EXPECT_EQ(Rest(clone), "ab表");
  EXPECT_EQ(Rest(copy), "b表");
  copy = clone;
  clone.Assign("x", true);
  EXPECT_EQ(Rest(copy), "ab表");
  EXPECT_EQ(Rest(clone), "x");
}

// A long digit run used to overflow a signed sum; it now wraps modulo 2^32 without undefined
// behaviour (the undefined-behaviour sanitizer would stop here).
TEST(TextScannerRegression, ReadIntOverLongDigitRunsWrapsTo32Bits) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"99999999999", 1215752191},     // 99999999999 mod 2^32
      {"-99999999999", -1215752191},
      {"4294967296", 0},
      {"2147483648", INT_MIN},
      {std::string(10000, '9'), -1},  // 10^10000 is 0 modulo 2^32
  };
  for (const Case& c : cases) {
    KivoTextScanner s(c.text.c_str());
    std::int32_t value = 1;
    ASSERT_EQ(s.ReadInt(&value), S_OK);
    EXPECT_EQ(value, c.value) << c.text.substr(0, 20);
    EXPECT_TRUE(s.AtEnd());
  }
}

}  // namespace
