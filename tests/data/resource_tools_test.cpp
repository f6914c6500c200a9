// kivo-resolve and kivo-csv as authors run them, with the real secure module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Runs a command line in the folder; its standard output, its exit code in *code.
std::string RunIn(const fs::path& dir, const std::string& command, int* code) {
  return RunCommand("cd '" + dir.string() + "' && " + command + " 2>/dev/null", code);
}

const std::string kResolve = "'" KIVO_RESOLVE_TOOL "' ";
const std::string kCsv = "'" KIVO_CSV_TOOL "' ";

// A CP932 table with CR LF line ends (the literals here are compiled to CP932).
const std::string kTable = "%seq%,名前,値\r\n1,\"a,\"\"b\"\"\",2.5\r\n";

TEST(Data3ToolsTest, ResolvePrintsCodeAndSizeForAPackedArchive) {
  TempDir dir;
  WriteWholeFile(dir.path() / "src/bg/a.png", std::string(3000, 'p'));
  WriteWholeFile(dir.path() / "src/table.csv", kTable);
  int code = -1;
  fs::create_directories(dir.path() / "data");
  RunIn(dir.path(), "'" KIVO_ARC_TOOL "' pack src data/pic.arc", &code);
  ASSERT_EQ(code, 0);

  struct Case {
    std::string args;
    std::string out;
    int code;
  };
  const std::string arcSize = std::to_string(fs::file_size(dir.path() / "data/pic.arc"));
  const Case cases[] = {
      {"pic=data/pic.arc pic/bg/a.png", "code 6\nbytes 3000\n", 0},
      {"pic=data/pic.arc pic/BG/A.png", "code 6\nbytes 3000\n", 0},
      {"pic=data/pic.arc pic/bg", "code 5\n", 1},
      {"pic=data/pic.arc pic/bg/none.png", "code 0\n", 1},
      {"pic=data/pic.arc pic/../data/pic.arc", "code 0\n", 1},
      {"data/pic.arc", "code 2\nbytes " + arcSize + "\n", 0},
      {"src/bg", "code 1\n", 1},
      {"", "", 2},
      {"=x data/pic.arc", "", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunIn(dir.path(), kResolve + c.args, &code), c.out) << c.args;
    EXPECT_EQ(code, c.code) << c.args;
  }

  // The table inside the archive reads like the one on disk.
  const std::string dump = RunIn(dir.path(), kCsv + "dump data/pic.arc/table.csv", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dump, RunIn(dir.path(), kCsv + "dump src/table.csv", &code));
}

TEST(Data3ToolsTest, CsvDumpsTypedCellsAndWritesBcs) {
  TempDir dir;
  const std::string name = Utf8(u8"表.csv");
  WriteWholeFile(dir.path() / name, kTable);
  WriteWholeFile(dir.path() / "broken.csv", "a,\"b\r\n");
  const std::string expected = Utf8(
      u8"rows 3 columns 3 cells 7\n"
      u8"0\ttext \"%seq%\"\ttext \"名前\"\ttext \"値\"\n"
      u8"1\tint 1\ttext \"a,\\\"b\\\"\"\treal 2.500000\n"
      u8"2\tempty\n");
  int code = -1;
  EXPECT_EQ(RunIn(dir.path(), kCsv + "dump '" + name + "'", &code), expected);
  EXPECT_EQ(code, 0);

  RunIn(dir.path(), kCsv + "to-bcs '" + name + "' out.bcs", &code);
  ASSERT_EQ(code, 0);
  const std::string bcs = ReadWholeFile(dir.path() / "out.bcs");
  EXPECT_EQ(bcs.substr(0, 4), std::string("BCS\0", 4));
  EXPECT_EQ(RunIn(dir.path(), kCsv + "dump out.bcs", &code), expected);
  EXPECT_EQ(code, 0);

  // A table that does not parse is reported and leaves the old output alone.
  RunIn(dir.path(), kCsv + "to-bcs broken.csv out.bcs", &code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ReadWholeFile(dir.path() / "out.bcs"), bcs);
  RunIn(dir.path(), kCsv + "dump missing.csv", &code);
  EXPECT_EQ(code, 1);
  RunIn(dir.path(), kCsv + "convert x", &code);
  EXPECT_EQ(code, 2);
}

}  // namespace
