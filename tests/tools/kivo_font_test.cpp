// kivo-font as a person runs it: its usage, wrong command lines, a missing face named with its
// package, a real font made, dumped and drawn the same from the face and from the file, and
// dressed text drawn through the font maker in the default set and in the game's styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

std::string Tool(const std::string& args, int* code) {
  return RunCommand(std::string(KIVO_FONT_TOOL) + " " + args + " 2>&1", code);
}

// The UTF-8 form of the face, as a shell hands it over.
const std::string kFace = reinterpret_cast<const char*>(u8"'ＭＳ Ｐゴシック'");
const std::string kText = reinterpret_cast<const char*>(u8"'あ漢。「テスト」ABC'");

TEST(KivoFontToolTest, HelpGoesToStdoutWithStatus0) {
  int code = -1;
  const std::string out = RunCommand(std::string(KIVO_FONT_TOOL) + " --help 2>/dev/null", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out.rfind("usage:", 0), 0u) << out;
  EXPECT_NE(out.find("kivo-font sheet"), std::string::npos);
}

TEST(KivoFontToolTest, WrongCommandLinesGiveOneLineAndStatus2) {
  for (const char* args : {"", "frob", "make --size 24 x.ft", "make --face X --size 0 x.ft",
                           "make --face X --size 12 --oversample 99 x.ft", "make --face X --size 12",
                           "sheet --face X --size 24 --file y.ft t o.png", "sheet --file y.ft t", "dump",
                           "dump --face X y.ft", "make --face", "sheet --style '<font>' --size 16 t o.png",
                           "sheet --style 'no tags' t o.png", "make --style '<font>' --face X --size 12 x.ft"}) {
    int code = -1;
    const std::string out = Tool(args, &code);
    EXPECT_EQ(code, 2) << args;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << args << ": " << out;
  }
}

TEST(KivoFontToolTest, MissingFaceNamesItsPackageAndWritesNothing) {
  TempDir dir;
  WriteWholeFile(dir.path() / "empty.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  int code = -1;
  const std::string out = RunCommand("FONTCONFIG_FILE=" + (dir.path() / "empty.conf").string() + " " +
                                         KIVO_FONT_TOOL + " make --face " + kFace + " --size 16 " +
                                         (dir.path() / "x.ft").string() + " 2>&1",
                                     &code);
  EXPECT_NE(code, 0);
  EXPECT_NE(out.find("IPAPGothic"), std::string::npos) << out;
  EXPECT_NE(out.find("fonts-ipafont-gothic"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir.path() / "x.ft"));
}

TEST(KivoFontToolTest, MadeFontDrawsTheSameSheetAsItsFace) {
  TempDir dir;
  const std::string ft = (dir.path() / "text.ft").string();
  int code = -1;
  Tool("make --face " + kFace + " --size 12 " + ft, &code);
  ASSERT_EQ(code, 0);
  const std::string dump = Tool("dump " + ft, &code);
  ASSERT_EQ(code, 0);
  const std::size_t glyphs = std::stoul(dump.substr(dump.find(": ") + 2));
  EXPECT_GT(glyphs, 7000u) << "kana, kanji, symbols and ASCII";
  EXPECT_NE(dump.find("82A0 "), std::string::npos);
  EXPECT_EQ(dump.find("\n007F "), std::string::npos) << "control codes are never asked for";

  const std::string fromFace = (dir.path() / "face.png").string();
  const std::string fromFile = (dir.path() / "file.png").string();
  Tool("sheet --face " + kFace + " --size 12 " + kText + " " + fromFace, &code);
  ASSERT_EQ(code, 0);
  Tool("sheet --file " + ft + " " + kText + " " + fromFile, &code);
  ASSERT_EQ(code, 0);
  EXPECT_GT(ReadWholeFile(fromFace).size(), 100u);
  EXPECT_EQ(ReadWholeFile(fromFace), ReadWholeFile(fromFile)) << "the file holds the face's glyphs byte for byte";
}

struct Rgb {
  int r, g, b;
};
Rgb Split(std::uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }
int Luma(Rgb c) { return (c.r * 30 + c.g * 59 + c.b * 11) / 100; }

// One ground band of the sheet: its rows and the pixels that are not the ground.
struct Band {
  int top = 0, bottom = 0;
  Rgb ground{};
  std::vector<std::pair<int, Rgb>> ink;  // row, colour
};

// The game's dark text style and its choice-button gradient, drawn with the default set: one
// sheet, each set on a dark and on a light ground, each dressing visible where it should be.
TEST(KivoFontToolTest, StyleSheetDressesTheDefaultSetAndEachStyleOnBothGrounds) {
  const std::string dark = "'<font color=2F2F2FFF><edge size=1 color=FFffFF08><shadow dx=1 dy=1 color=9E829780>'";
  const std::string gradient =
      "'<font color=DFC3EAFF color2=F7F1FAFF><edge size=1 color=6039A38F><shadow dx=1 dy=1 color=331E4A5F>'";
  TempDir dir;
  const std::string png = (dir.path() / "styles.png").string();
  int code = -1;
  const std::string out = Tool("sheet --style " + dark + " --style " + gradient + " " + kText + " " + png, &code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(out.find("no glyph"), std::string::npos) << out;
  plat::PngPicture sheet;
  ASSERT_TRUE(plat::ReadPng(png.c_str(), &sheet));

  // The bands, read down the first column inside them; the paper is the corner's colour.
  const std::uint32_t paper = sheet.pixels[0];
  const int column = 8;
  std::vector<Band> bands;
  for (int y = 0; y < sheet.height; ++y) {
    const std::uint32_t p = sheet.pixels[std::size_t(y) * sheet.width + column];
    if (p == paper) continue;
    if (bands.empty() || bands.back().bottom != y || sheet.pixels[std::size_t(y - 1) * sheet.width + column] != p)
      bands.push_back(Band{y, y, Split(p), {}});
    bands.back().bottom = y + 1;
  }
  ASSERT_EQ(bands.size(), 6u) << "three sets, each on a dark and a light ground";
  for (Band& b : bands) {
    const std::uint32_t ground = sheet.pixels[std::size_t(b.top) * sheet.width + column];
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = column; x < sheet.width - column; ++x) {
        const std::uint32_t p = sheet.pixels[std::size_t(y) * sheet.width + x];
        if (p != ground && p != paper) b.ink.emplace_back(y, Split(p));
      }
  }
  for (std::size_t i = 0; i < bands.size(); ++i) {
    EXPECT_EQ(Luma(bands[i].ground) < 0x60, i % 2 == 0) << "band " << i << " has a dark ground, the next a light";
    EXPECT_FALSE(bands[i].ink.empty()) << "band " << i;
  }
  auto any = [](const Band& b, auto pred) {
    return std::any_of(b.ink.begin(), b.ink.end(), [&](const auto& e) { return pred(e.second); });
  };
  // Default set: white text, and on the light ground its half-dark outline.
  EXPECT_TRUE(any(bands[0], [](Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }));
  EXPECT_TRUE(any(bands[1], [](Rgb c) { return Luma(c) < 0x90; }));
  // Dark style: its exact text colour, and the mauve shadow on the light ground.
  EXPECT_TRUE(any(bands[3], [](Rgb c) { return c.r == 0x2F && c.g == 0x2F && c.b == 0x2F; }));
  EXPECT_TRUE(any(bands[3], [](Rgb c) { return c.r > c.g + 8 && c.b > c.g; }));
  // Gradient: fully covered text takes many colours between its two, lavender above, white below.
  std::vector<std::pair<int, Rgb>> text;
  for (const auto& e : bands[4].ink)
    if (e.second.r >= 0xDF && e.second.g >= 0xC3 && e.second.b >= 0xEA) text.push_back(e);
  ASSERT_FALSE(text.empty());
  std::vector<int> greens;
  for (const auto& e : text) greens.push_back(e.second.g);
  std::sort(greens.begin(), greens.end());
  greens.erase(std::unique(greens.begin(), greens.end()), greens.end());
  EXPECT_GE(greens.size(), 5u);
  EXPECT_LT(greens.front(), 0xD0);
  EXPECT_GT(greens.back(), 0xE4);
  const int middle = (0xC3 + 0xF1) / 2;
  double upper = 0, lower = 0;
  int nUpper = 0, nLower = 0;
  for (const auto& [y, c] : text) {
    if (c.g < middle) upper += y, ++nUpper;
    else lower += y, ++nLower;
  }
  ASSERT_GT(nUpper, 0);
  ASSERT_GT(nLower, 0);
  EXPECT_LT(upper / nUpper, lower / nLower) << "the first colour is at the top";
}

}  // namespace
