// kivo-stx: packing the fixture character from PNG and ".lyr" parts, dumping it, refusing bad
// descriptions by line, and the composed PNG a person looks at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/graphics/stand/stx_file.h"
#include "platform/png_file.h"
#include "platform/text_codec.h"
#include "tests/graphics/stand/stx_fixture.h"
#include "tests/support/test_files.h"

using namespace stx_fixture;

namespace {

class StxToolTest : public StxTest {
 protected:
  std::string Tool(const std::string& args, int* code) {
    return RunCommand("cd '" + dir_.str() + "' && '" KIVO_STX_TOOL "' " + args + " 2>&1", code);
  }
  // The fixture character packed by the tool into chara.stx.
  void MakeFixture() {
    ASSERT_FALSE(WriteFixtureDescription(dir_.str(), KIVO_LYR_TOOL).empty());
    int code = -1;
    const std::string out = Tool("make chara.txt chara.stx", &code);
    ASSERT_EQ(code, 0) << out;
  }
};

TEST_F(StxToolTest, MakesTheFixtureCharacterAndDumpsItsTree) {
  MakeFixture();
  int code = -1;
  const std::string dump = Tool("dump chara.stx", &code);
  ASSERT_EQ(code, 0) << dump;
  // UTF-8 on the terminal.
  for (const std::string& expected : {std::string("rect 100 50 400 550"), plat::Cp932ToUtf8(kUniform.name),
                                      plat::Cp932ToUtf8(kCasual.name), std::string("%%set"), std::string("eye_closed"),
                                      std::string("LAYER/EYE_HALF.LYR"), std::string("INFO")})
    EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;

  // What the tool wrote reads back as the fixture.
  ref_ptr<KivoStxFile> file(new KivoStxFile());
  ASSERT_EQ(file->Open((dir_.str() + "/chara.stx").c_str()), S_OK);
  StxLayerSet set;
  ASSERT_EQ(file->GetData(kUniform.name, 2, &set, false), S_OK);
  EXPECT_EQ(set.option, "eye");
  ASSERT_EQ(set.frames.size(), 3u);
  EXPECT_EQ(set.frames[1].image->GetRowTable()[1][5], kEyeHalf.colour);  // from the ".lyr" part
  EXPECT_EQ(set.frames[2].rect.y0, kClosedRect.y0);
  ASSERT_EQ(file->GetData(kCasual.name, 1, &set, false), S_OK);
  EXPECT_TRUE(set.frames.empty());
}

TEST_F(StxToolTest, ShowWritesTheComposedCharacter) {
  MakeFixture();
  int code = -1;
  const std::string out = Tool("show chara.stx " + plat::Cp932ToUtf8(kUniform.name) + " 2 blink.png 2", &code);
  ASSERT_EQ(code, 0) << out;
  plat::PngPicture picture;
  ASSERT_TRUE(plat::ReadPng((dir_.str() + "/blink.png").c_str(), &picture));
  ASSERT_EQ(picture.width, 300);
  ASSERT_EQ(picture.height, 500);
  // The picture's origin is the character rectangle's corner (100, 50).
  auto at = [&](int x, int y) { return picture.pixels[static_cast<std::size_t>(y - 50) * 300 + (x - 100)]; };
  EXPECT_EQ(at(250, 400), kUniform.body);
  EXPECT_EQ(at(230, 155), kEyeClosed.colour);
  EXPECT_EQ(at(230, 145), kUniform.head);  // above the closed eyes
  EXPECT_EQ(at(101, 51) >> 24, 0u);
  // Kept in the build tree for a person to look at.
  std::filesystem::create_directories(KIVO_SCREEN_OUT_DIR);
  std::filesystem::copy_file(dir_.path() / "blink.png", std::filesystem::path(KIVO_SCREEN_OUT_DIR) / "stx_show.png",
                             std::filesystem::copy_options::overwrite_existing);
}

TEST_F(StxToolTest, RefusesBadDescriptionsByLine) {
  ASSERT_FALSE(WriteFixtureDescription(dir_.str(), KIVO_LYR_TOOL).empty());
  WriteWholeFile(dir_.path() / "broken.png", "not a picture");
  // Pictures the game would refuse: too wide for a layer, and a costume of half a face's budget,
  // which a face of one layer copies.
  WriteWholeFile(dir_.path() / "wide.png", ZeroPng(4097, 1));
  WriteWholeFile(dir_.path() / "half.png", ZeroPng(4096, 2048));
  WriteWholeFile(dir_.path() / "tiny.png", ZeroPng(1, 1));
  WriteWholeFile(dir_.path() / "square.png", ZeroPng(16, 16));
  WriteWholeFile(dir_.path() / "quarter.png", ZeroPng(2048, 2048));
  std::filesystem::create_directory(dir_.path() / "parts");
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"layer a smile.png 0 0\ncloth 0 x b\n", "line 2: unknown layer b"},
      {"layer a smile.png 0 0\nfaceset 0 1 a\n", "line 2: face 1 has no"},
      {"layer a smile.png 0 0\nface 1 3\nfaceset 0 1 a\n", "line 3: face 1 has no"},
      {"\nlayer a broken.png 0 0\n", "line 2: broken.png is not a readable PNG"},
      {"layer a missing.png 0 0\n", "line 1: "},
      {"layer a smile.png 0\n", "line 1: expected: layer NAME FILE X Y [OPTION]"},
      {"layer a smile.png 0 0\nwhatever\n", "line 2: unknown statement whatever"},
      {"layer a smile.png 0 0\nlayer w wide.png 0 0\n", "line 2: wide.png is 4097 x 1; a layer picture is at most 4096"},
      {"layer c half.png 0 0\nlayer a smile.png 0 0\nface 1 0\nfaceset 0 1 a\ncloth 0 uniform c\n",
       "line 4: face 1 with costume uniform makes pictures of more than 4096 x 4096"},
      // A folder where a part is named: read as a file, it aborted the tool.
      {"layer body parts 0 0\n", "line 1: cannot read parts"},
      // A second line for the same face overwrote the first one's layers only as far as it
      // reached: each line fitted alone, the face the game got ("y", "x") did not.
      {"layer body tiny.png 0 0\nlayer x quarter.png 0 0\nlayer y quarter.png 0 0\nlayer s square.png 0 0\n"
       "cloth 0 u body\nface 1 0\nfaceset 0 1 s x\nfaceset 0 1 y\n",
       "line 8: face 1 of base 0 is declared twice"},
      // A second costume line stored over the first, whose picture stayed packed and budgeted.
      {"layer body smile.png 0 0\nlayer body2 smile.png 0 0\ncloth 0 uniform body\ncloth 0 uniform body2\n",
       "line 4: cloth uniform of base 0 is declared twice"},
      // A second base for a face replaced the first, and the face set was blamed on its own line.
      {"layer a smile.png 0 0\nface 1 0\nface 1 0\nface 1 2\nfaceset 0 1 a\n",
       "line 4: face 1 is declared twice"},
  };
  for (const Case& c : cases) {
    WriteWholeFile(dir_.path() / "bad.txt", c.text);
    int code = -1;
    const std::string out = Tool("make bad.txt bad.stx", &code);
    EXPECT_EQ(code, 1) << c.text;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "bad.stx"));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "bad.stx.partial"));
  }
}

TEST_F(StxToolTest, ADescriptionThatIsAFolderIsRefusedNotAborted) {
  std::filesystem::create_directory(dir_.path() / "chara");
  int code = -1;
  const std::string out = Tool("make chara chara.stx", &code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "kivo-stx: cannot read chara\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "chara.stx"));
}

// The same costume with a face of two layers is not copied, so it fits: the tool counts as the
// game does.
TEST_F(StxToolTest, PacksAFaceThatFitsTheGamesBudgetAndTheGameComposesIt) {
  ASSERT_FALSE(WriteFixtureDescription(dir_.str(), KIVO_LYR_TOOL).empty());
  WriteWholeFile(dir_.path() / "half.png", ZeroPng(4096, 2048));
  WriteWholeFile(dir_.path() / "big.txt",
                 "layer c half.png 0 0\nlayer a smile.png 0 0\nlayer b eye_open.png 0 0\nface 1 0\n"
                 "faceset 0 1 a b\ncloth 0 uniform c\n");
  int code = -1;
  const std::string out = Tool("make big.txt big.stx", &code);
  ASSERT_EQ(code, 0) << out;
  ref_ptr<KivoStxFile> file(new KivoStxFile());
  ASSERT_EQ(file->Open((dir_.str() + "/big.stx").c_str()), S_OK);
  StxLayerSet set;
  EXPECT_EQ(file->GetData("uniform", 1, &set, false), S_OK);
  EXPECT_EQ(set.frames.size(), 2u);
}

TEST_F(StxToolTest, CommandLine) {
  int code = -1;
  std::string out = RunCommand("'" KIVO_STX_TOOL "' --help 2>/dev/null", &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(out.find("usage: kivo-stx make DESCRIPTION OUT.stx"), std::string::npos);
  for (const char* args : {"", "make onlyone", "frobnicate a b", "show a b c", "show a b x out.png"}) {
    out = RunCommand("'" KIVO_STX_TOOL "' " + std::string(args) + " 2>&1 >/dev/null", &code);
    EXPECT_EQ(code, 2) << args;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << args << ": " << out;
  }
  out = Tool("dump nothing.stx", &code);
  EXPECT_EQ(code, 1);
}

}  // namespace
