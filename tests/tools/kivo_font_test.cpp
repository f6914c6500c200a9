// kivo-font as a person runs it: its usage, wrong command lines, a missing face named with its
// package, and a real font made, dumped and drawn the same from the face and from the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
                           "dump --face X y.ft", "make --face"}) {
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

}  // namespace
