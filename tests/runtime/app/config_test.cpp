// config.cfg through LoadConfig / SaveConfig, ConfigInfo paths, start parameters and font attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/runtime/app/config.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace {

// Each test gets a fresh temporary directory, and file_ names a config.cfg inside it that the
// tests write, load and compare byte for byte.
class ConfigTest : public ::testing::Test {
 protected:
  TempDir dir_;
  // dir_ is declared before file_, so it is already built when this initializer calls dir_.path().
  std::string file_ = (dir_.path() / "config.cfg").string();
};

// Each case gives the whole file text, with CRLF line ends, and the values LoadConfig must
// produce. Screen names match regardless of case, and an unknown name leaves windowed mode at
// depth 32. Of the values tried, only "FALSE" turns SSE off; "0" and "no" leave it on.
TEST_F(ConfigTest, LoadTable) {
  struct Case {
    const char* text;
    bool fullScreen;
    int depth;
    bool sse;
    int x, y;
    // A pos with one number sets only x. A quoted "40, -7" accepts the space and the sign. A
    // non-number gives 0,0. 99999999999 is clamped to 2147483647. An empty module value keeps
    // "./module/".
    const char* module;
  } cases[] = {
      {"[setting]\r\nscreen=Full32\r\n", true, 32, true, 0, 0, "./module/"},
      {"[setting]\r\nscreen=full16\r\n", true, 16, true, 0, 0, "./module/"},
      {"[setting]\r\nscreen=WINDOW\r\n", false, 32, true, 0, 0, "./module/"},
      {"[setting]\r\nscreen=bogus\r\n", false, 32, true, 0, 0, "./module/"},
      {"[cpu]\r\nuse_sse=FALSE\r\n", false, 32, false, 0, 0, "./module/"},
      {"[cpu]\r\nuse_sse=0\r\n", false, 32, true, 0, 0, "./module/"},
      {"[cpu]\r\nuse_sse=no\r\n", false, 32, true, 0, 0, "./module/"},
      {"[setting]\r\npos=120\r\n", false, 32, true, 120, 0, "./module/"},
      {"[setting]\r\npos=\"40, -7\"\r\n", false, 32, true, 40, -7, "./module/"},
      {"[setting]\r\npos=x,5\r\n", false, 32, true, 0, 0, "./module/"},
      {"[setting]\r\npos=99999999999,1\r\n", false, 32, true, 2147483647, 1, "./module/"},
      {"[system]\r\nmodule=../mods/\r\n", false, 32, true, 0, 0, "../mods/"},
      {"[system]\r\nmodule=\r\n", false, 32, true, 0, 0, "./module/"},
  };
  // Fresh AppStartParams and WindowPlacement for each case, so no value carries over from an
  // earlier case; streaming c.text puts the input in any failure message.
  for (const Case& c : cases) {
    WriteWholeFile(file_, c.text);
    AppStartParams info;
    WindowPlacement place;
    EXPECT_EQ(LoadConfig(info, place, file_.c_str()), S_OK);
    EXPECT_EQ(place.fullScreen, c.fullScreen) << c.text;
    EXPECT_EQ(place.depth, c.depth) << c.text;
    EXPECT_EQ(info.useSSE, c.sse) << c.text;
    EXPECT_EQ(place.x, c.x) << c.text;
    EXPECT_EQ(place.y, c.y) << c.text;
    EXPECT_STREQ(info.moduleFolder.c_str(), c.module) << c.text;
  }
}

TEST_F(ConfigTest, MissingFileKeepsDefaults) {
  AppStartParams info;
  info.useSSE = false;  // reading sets it: an absent key means allowed
  // The braces fill x, y, fullScreen and depth in that order: 5, 6, true, 16.
  WindowPlacement place{5, 6, true, 16};
  LoadConfig(info, place, (dir_.path() / "absent.cfg").c_str());
  EXPECT_TRUE(info.useSSE);
  EXPECT_STREQ(info.moduleFolder.c_str(), "./module/");
  EXPECT_TRUE(place.fullScreen);  // no screen value: the mode stays as it was
  EXPECT_EQ(place.depth, 16);
  // With no file the position still reads 0,0 afterwards, even though the screen mode and depth
  // keep their earlier values.
  EXPECT_EQ(place.x, 0);
  EXPECT_EQ(place.y, 0);
}

// The file has a leading comment line, a bogus screen value and an [archive] section. After
// saving, only the screen value is rewritten and pos is added straight after it. Depth 24 saves as
// "full32": only 16 gives "full16".
TEST_F(ConfigTest, SaveWritesModeAndPositionKeepingTheRest) {
  struct Case {
    WindowPlacement place;
    const char* screen;
  } cases[] = {
      {{10, 20, false, 32}, "window"},
      {{0, 0, true, 16}, "full16"},
      {{0, 0, true, 32}, "full32"},
      {{0, 0, true, 24}, "full32"},
  };
  for (const Case& c : cases) {
    WriteWholeFile(file_, "; machine settings\r\n[setting]\r\nscreen=bogus\r\n[archive]\r\npic=data/pic\r\n");
    AppStartParams info;
    WindowPlacement loaded;
    LoadConfig(info, loaded, file_.c_str());
    EXPECT_EQ(SaveConfig(c.place, file_.c_str()), S_OK);
    // Position is written as "x,y" with no space, e.g. {10, 20} gives "10,20".
    const std::string pos = std::to_string(c.place.x) + "," + std::to_string(c.place.y);
    EXPECT_EQ(ReadWholeFile(file_), std::string("; machine settings\r\n[setting]\r\nscreen=") + c.screen + "\r\npos=" + pos +
                                "\r\n[archive]\r\npic=data/pic\r\n");
  }
}

// Keys are "section/name", split at the first slash, so "data/pic/sub" stays whole as a value.
// Reads ignore case. A key with no slash, an empty section or nullptr reads as "".
TEST_F(ConfigTest, PathsSplitAtFirstSlashWithCappedParts) {
  const ConfigInfo config(file_.c_str());
  EXPECT_EQ(config.FilePath(), file_);
  config.Write("archive/pic", "data/pic/sub");
  EXPECT_EQ(config.Read("archive/pic"), "data/pic/sub");
  EXPECT_EQ(config.Read("ARCHIVE/PIC"), "data/pic/sub");
  EXPECT_EQ(config.Read("noslash"), "");
  EXPECT_EQ(config.Read("/pic"), "");
  EXPECT_EQ(config.Read(nullptr), "");
  // A part longer than 255 bytes is cut, never overflowing: both sides use the same cut name.
  const std::string longKey = "s/" + std::string(400, 'k');
  config.Write(longKey.c_str(), "v");
  EXPECT_EQ(config.Read(longKey.c_str()), "v");
  EXPECT_NE(ReadWholeFile(file_).find("\r\n" + std::string(255, 'k') + "=v\r\n"), std::string::npos);
  // An empty path makes writes do nothing and reads return "".
  const ConfigInfo none("");
  none.Write("a/b", "c");  // no file path: nothing happens
  EXPECT_EQ(none.Read("a/b"), "");
}

// Assigning a string to AppStartParams sets the text c_str returns, and a copy carries that text
// along with className and closeConfirmation.
TEST(StartParamsTest, DefaultsAndCopy) {
  AppStartParams a;
  EXPECT_STREQ(a.c_str(), "KIVO2 APP");
  EXPECT_STREQ(a.className.c_str(), "");
  EXPECT_STREQ(a.thirdText.c_str(), "");
  EXPECT_STREQ(a.moduleFolder.c_str(), "./module/");
  EXPECT_EQ(a.width, 800);
  EXPECT_EQ(a.height, 600);
  EXPECT_FALSE(a.closeConfirmation);
  EXPECT_TRUE(a.useSSE);
  a = "トリヴェイン";
  a.className = "WENDAL_APP_CLASS";
  a.closeConfirmation = true;
  const AppStartParams b = a;
  EXPECT_STREQ(b.c_str(), "トリヴェイン");
  EXPECT_STREQ(b.className.c_str(), "WENDAL_APP_CLASS");
  EXPECT_TRUE(b.closeConfirmation);
}

TEST(FontAttribTest, InitDefaults) {
  KivoFontAttrib f;
  // Every byte starts as 0xAB, so any of the first 56 bytes that Init leaves unwritten would fail
  // the comparison.
  std::memset(static_cast<void*>(&f), 0xAB, sizeof f);
  f.Init();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&f);
  // The expected pattern is bytes 1,0,0,0, then eight 0xFF bytes, then zeros up to byte 56.
  const unsigned char want[56] = {1, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(std::memcmp(bytes, want, sizeof want), 0);
}

}  // namespace
