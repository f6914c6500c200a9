// kivo-arc with the real secure module: pack a folder, read every member back, refuse damage.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>

#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace {

// Runs kivo-arc with the arguments (quoted); its standard output, its exit code in *code.
std::string Arc(const std::string& args, int* code) {
  return RunCommand("'" KIVO_ARC_TOOL "' " + args + " 2>/dev/null", code);
}

std::string Q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

TEST(ArchiveToolTest, PackThenCatGivesBackEveryFile) {
  TempDir dir;
  const auto src = dir.path() / "data";
  std::mt19937 gen(7);
  std::string big(0x20001, '\0');
  for (char& c : big) c = static_cast<char>(gen());
  // UTF-8 names on disk; Shift-JIS names inside the archive.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"bg/a.png", big}, {"empty.txt", ""}, {"scenario/\xE8\xA1\xA8\xE7\xA4\xBA.csv", "a,b\r\n"}, {"One", "1"}};
  for (const auto& [name, bytes] : files) WriteWholeFile(src / name, bytes);
  const auto arc = dir.path() / "out.arc";
  int code = -1;
  Arc("pack " + Q(src) + " " + Q(arc), &code);
  ASSERT_EQ(code, 0);

  const std::string listing = Arc("list " + Q(arc), &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(listing.find("BG/A.PNG\t131073\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("SCENARIO/\xE8\xA1\xA8\xE7\xA4\xBA.CSV\t5\n"), std::string::npos) << listing;
  for (const auto& [name, bytes] : files) {
    EXPECT_EQ(Arc("cat " + Q(arc) + " '" + name + "'", &code), bytes) << name;
    EXPECT_EQ(code, 0) << name;
  }
  Arc("cat " + Q(arc) + " missing", &code);
  EXPECT_EQ(code, 1);

  // Truncated or tampered archives are refused, never read as garbage or crashed on.
  const std::string whole = ReadWholeFile(arc);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string header = whole;
  header[5] ^= 1;
  std::string index = whole;
  index[whole.size() - 20] ^= 1;
  const Case cases[] = {{"truncated", whole.substr(0, whole.size() / 2)},
                        {"header only", whole.substr(0, 92)},
                        {"header tampered", header},
                        {"index tampered", index}};
  for (const Case& c : cases) {
    const auto bad = dir.path() / "bad.arc";
    WriteWholeFile(bad, c.bytes);
    Arc("list " + Q(bad), &code);
    EXPECT_EQ(code, 1) << c.what;
    EXPECT_EQ(Arc("cat " + Q(bad) + " bg/a.png", &code), "") << c.what;
    EXPECT_EQ(code, 1) << c.what;
  }

  // A pack that fails keeps the old archive.
  Arc("pack " + Q(dir.path() / "nothing") + " " + Q(arc), &code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ReadWholeFile(arc), whole);
}

}  // namespace
