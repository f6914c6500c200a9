// INI profile reading and writing: case rules, quotes, first match, kept lines and line ends,
// and atomic replacement.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ini_file.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  std::string Get(const char* section, const char* key, const char* def = "<none>") {
    return plat::GetProfileString(section, key, def, file_.c_str());
  }
  TempDir dir_;
  std::string file_ = (dir_.path() / "test.ini").string();
};

TEST_F(IniFileTest, ReadRulesTable) {
  WriteWholeFile(file_,
      "; leading comment\r\n"
      "[Setting]\r\n"
      "  Screen = Full32  \r\n"
      "pos=\"40,40\"\r\n"
      "single='a b'\r\n"
      "lonequote=\"abc\r\n"
      "dup=first\r\n"
      "dup=second\r\n"
      "; screen=commented\r\n"
      "[ゾ]\r\n"
      "ア=katakana-a\r\n"
      "[setting]\r\n"
      "late=second section of the same name\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* want;
  } cases[] = {
      {"setting", "screen", "Full32"},        // sections and keys ignore ASCII case, blanks trimmed
      {"SETTING", "SCREEN", "Full32"},
      {"setting", "pos", "40,40"},            // one pair of quotes removed
      {"setting", "single", "a b"},
      {"setting", "lonequote", "\"abc"},      // an unpaired quote stays
      {"setting", "dup", "first"},            // first match wins
      {"ゾ", "ア", "katakana-a"},             // ']' (0x5D) as a trail byte is not the bracket
      {"ゾ", "ヂ", "<none>"},                 // 83 41 and 83 61 differ: no folding inside a character
      {"setting", "late", "second section of the same name"},
      {"setting", "missing", "<none>"},
      {"nosection", "screen", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key), c.want) << c.section << "/" << c.key;
}

TEST_F(IniFileTest, MissingFileGivesDefaultAndLongValuesAreCut) {
  EXPECT_EQ(plat::GetProfileString("a", "b", "dflt", (dir_.path() / "none.ini").c_str()), "dflt");
  WriteWholeFile(file_, "[a]\nlong=" + std::string(2000, 'x') + "\nkanji=" + std::string(1022, 'y') + "表\n");
  EXPECT_EQ(Get("a", "long").size(), 1023u);
  // The double-byte character that would straddle byte 1023 is left out whole.
  EXPECT_EQ(Get("a", "kanji"), std::string(1022, 'y'));
}

TEST_F(IniFileTest, WriteKeepsOtherLinesAndLineEnds) {
  WriteWholeFile(file_,
      "; keep me\r\n[system]\r\nmodule=./module/\r\n\r\n[setting]\r\nScreen = window\r\n; note\r\nother=1\r\n\r\n[cpu]\r\nuse_sse=true\r\n");
  ASSERT_TRUE(plat::WriteProfileString("setting", "screen", "full16", file_.c_str()));
  ASSERT_TRUE(plat::WriteProfileString("SETTING", "pos", "10,20", file_.c_str()));
  ASSERT_TRUE(plat::WriteProfileString("archive", "pic", "data/pic", file_.c_str()));
  EXPECT_EQ(ReadWholeFile(file_),
            "; keep me\r\n[system]\r\nmodule=./module/\r\n\r\n[setting]\r\nScreen = full16\r\n; note\r\nother=1\r\n"
            "pos=10,20\r\n\r\n[cpu]\r\nuse_sse=true\r\n[archive]\r\npic=data/pic\r\n");
  EXPECT_EQ(Get("setting", "screen"), "full16");
}

TEST_F(IniFileTest, NewFilesUseCrLfAndLfFilesStayLf) {
  ASSERT_TRUE(plat::WriteProfileString("setting", "screen", "window", file_.c_str()));
  EXPECT_EQ(ReadWholeFile(file_), "[setting]\r\nscreen=window\r\n");
  WriteWholeFile(file_, "[a]\nx=1\n");
  ASSERT_TRUE(plat::WriteProfileString("a", "y", "2", file_.c_str()));
  EXPECT_EQ(ReadWholeFile(file_), "[a]\nx=1\ny=2\n");
}

TEST_F(IniFileTest, RefusesTextThatWouldBreakLines) {
  WriteWholeFile(file_, "[a]\nx=1\n");
  EXPECT_FALSE(plat::WriteProfileString("a", "x", "1\r\n[evil]", file_.c_str()));
  EXPECT_FALSE(plat::WriteProfileString("a", "k=v", "1", file_.c_str()));
  EXPECT_FALSE(plat::WriteProfileString("a]", "k", "1", file_.c_str()));
  // Behind a lead byte too: the reader splits lines and keys by byte.
  EXPECT_FALSE(plat::WriteProfileString("a", "x", "1\x81\n[evil]", file_.c_str()));
  EXPECT_FALSE(plat::WriteProfileString("a", "k\x94=v", "1", file_.c_str()));
  EXPECT_EQ(ReadWholeFile(file_), "[a]\nx=1\n");
}

// The reader pairs a final lead byte with the closing ']': such a section could never be found again,
// and each later write would append one more copy of it.
TEST_F(IniFileTest, RefusesSectionNameEndingInALeadByte) {
  WriteWholeFile(file_, "[a]\nx=1\n");
  for (const char* section : {"a\x81", "\x83\x41\xE0", "\xFC"}) {
    EXPECT_FALSE(plat::WriteProfileString(section, "k", "1", file_.c_str())) << section;
  }
  EXPECT_EQ(ReadWholeFile(file_), "[a]\nx=1\n");
  // A whole double-byte character at the end is fine and reads back.
  ASSERT_TRUE(plat::WriteProfileString("a\x83\x5D", "k", "1", file_.c_str()));
  EXPECT_EQ(Get("a\x83\x5D", "k"), "1");
}

// A key written as ";x=1" is a comment to the reader: it would never read back and each write
// would append it again.
TEST_F(IniFileTest, RefusesKeysThatWouldBeWrittenAsComments) {
  WriteWholeFile(file_, "[a]\nx=1\n");
  for (const char* key : {";x", "  ;x", "\t;"})
    EXPECT_FALSE(plat::WriteProfileString("a", key, "1", file_.c_str())) << key;
  EXPECT_EQ(ReadWholeFile(file_), "[a]\nx=1\n");
  ASSERT_TRUE(plat::WriteProfileString("a", "x;y", "2", file_.c_str()));
  EXPECT_EQ(Get("a", "x;y"), "2");
}

// A write that cannot finish (here the file-size limit stops it mid-way, as a full disk or a
// crash would) leaves the old file whole and no temporary file behind.
TEST_F(IniFileTest, InterruptedWriteLeavesOldFileWhole) {
  const std::string old = "[setting]\r\nscreen=window\r\npos=1,2\r\n";
  WriteWholeFile(file_, old);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool ok = plat::WriteProfileString("setting", "pos", std::string(4000, '9').c_str(), file_.c_str());
    _exit(ok ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have reported failure";
  EXPECT_EQ(ReadWholeFile(file_), old);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(IniFileTest, FindsConfigInCurrentFolderOnly) {
  const auto keep = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  EXPECT_EQ(plat::FindConfigFile("kivo-test-config.cfg"), "");
  WriteWholeFile(dir_.path() / "kivo-test-config.cfg", "[a]\n");
  EXPECT_EQ(plat::FindConfigFile("kivo-test-config.cfg"), (dir_.path() / "kivo-test-config.cfg").string());
  std::filesystem::current_path(keep);
}

}  // namespace
