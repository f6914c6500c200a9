#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/data/cdb_node.h"
#include "engine/data/file_stream.h"
#include "tests/support/engine_test.h"

namespace {

std::string ReadFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command; its standard output, and its exit code in *code.
std::string RunTool(const std::string& command, int* code) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (std::size_t n = std::fread(buf, 1, sizeof(buf), p)) out.append(buf, n);
  const int status = pclose(p);
  *code = WEXITSTATUS(status);
  return out;
}

class DataToolsTest : public EngineTest {};

TEST_F(DataToolsTest, LzssToolRoundTripsARealFile) {
  TempDir dir;
  const std::string packed = dir.str() + "/tool.lzs";
  const std::string back = dir.str() + "/tool.out";
  int code = -1;
  RunTool(std::string("'") + KIVO_LZSS_TOOL + "' pack '" + KIVO_LZSS_TOOL + "' '" + packed + "'", &code);
  ASSERT_EQ(code, 0);
  EXPECT_LT(ReadFile(packed).size(), ReadFile(KIVO_LZSS_TOOL).size());
  RunTool(std::string("'") + KIVO_LZSS_TOOL + "' unpack '" + packed + "' '" + back + "'", &code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(ReadFile(back), ReadFile(KIVO_LZSS_TOOL));
  // A damaged file is refused.
  std::ofstream(packed, std::ios::binary) << std::string("\xFF\xFF\xFF\x7F\x01", 5);
  RunTool(std::string("'") + KIVO_LZSS_TOOL + "' unpack '" + packed + "' '" + back + "' 2>/dev/null", &code);
  EXPECT_EQ(code, 1);
}

TEST_F(DataToolsTest, CdbToolDumpsAGeneratedFile) {
  TempDir dir;
  const std::string path = dir.str() + "/top.cdbd";
  ref_ptr<IKCDBNode> root = CreateCDBNode();
  IKCDBNode* top = root->GetOrCreateNode("top");
  top->GetOrCreateLong("v")->Set(3);
  top->GetOrCreateString("sub/s")->Set("ok");
  {
    ref_ptr<KivoFileStream> f(new KivoFileStream());
    ASSERT_TRUE(f->Open(path.c_str(), "wb"));
    ASSERT_GT(top->Save(f.Get()), 0u);
    ASSERT_TRUE(f->Close());
  }
  int code = -1;
  const std::string out = RunTool(std::string("'") + KIVO_CDB_TOOL + "' dump '" + path + "'", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "+/top\n      - v=3\n      +/sub\n            - s=\"ok\"\n");
  std::ofstream(path, std::ios::binary) << "not a block";
  RunTool(std::string("'") + KIVO_CDB_TOOL + "' dump '" + path + "' 2>/dev/null", &code);
  EXPECT_EQ(code, 1);
}

}  // namespace
