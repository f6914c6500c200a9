/*
 * Runs the built LZSS and CDB command-line tools as shell commands and judges them by exit code
 * and output. The LZSS tool packs and unpacks its own program file, and a damaged input is
 * refused. The CDB tool dumps a node tree saved by the engine and refuses a file that is not a
 * saved block.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/data/cdb_node.h"
#include "engine/data/file_stream.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace {

class DataToolsTest : public EngineTest {};

TEST_F(DataToolsTest, LzssToolRoundTripsARealFile) {
  TempDir dir;
  const std::string packed = dir.str() + "/tool.lzs";
  const std::string back = dir.str() + "/tool.out";
  int code = -1;
  // The tool packs its own program file as real binary input, with every path single-quoted for
  // the shell.
  RunCommand(std::string("'") + KIVO_LZSS_TOOL + "' pack '" + KIVO_LZSS_TOOL + "' '" + packed + "'", &code);
  ASSERT_EQ(code, 0);
  // The packed file must be smaller than the program it came from.
  EXPECT_LT(ReadWholeFile(packed).size(), ReadWholeFile(KIVO_LZSS_TOOL).size());
  RunCommand(std::string("'") + KIVO_LZSS_TOOL + "' unpack '" + packed + "' '" + back + "'", &code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(ReadWholeFile(back), ReadWholeFile(KIVO_LZSS_TOOL));
  // A damaged file is refused.
  std::ofstream(packed, std::ios::binary) << std::string("\xFF\xFF\xFF\x7F\x01", 5);
  // The packed file has been overwritten with five arbitrary bytes, so unpacking must exit with 1;
  // its error text is discarded.
  RunCommand(std::string("'") + KIVO_LZSS_TOOL + "' unpack '" + packed + "' '" + back + "' 2>/dev/null", &code);
  EXPECT_EQ(code, 1);
}

TEST_F(DataToolsTest, CdbToolDumpsAGeneratedFile) {
  TempDir dir;
  const std::string path = dir.str() + "/top.cdbd";
  ref_ptr<IKCDBNode> root = CreateCDBNode();
  // Only the "top" node is saved, so the dump starts at /top rather than at the root.
  IKCDBNode* top = root->GetOrCreateNode("top");
  top->GetOrCreateLong("v")->Set(3);
  // The slash in "sub/s" creates a child node "sub" holding the string "s".
  top->GetOrCreateString("sub/s")->Set("ok");
  {
    ref_ptr<KivoFileStream> f(new KivoFileStream());
    ASSERT_TRUE(f->Open(path.c_str(), "wb"));
    ASSERT_GT(top->Save(f.Get()), 0u);
    ASSERT_TRUE(f->Close());
  }
  int code = -1;
  const std::string out = RunCommand(std::string("'") + KIVO_CDB_TOOL + "' dump '" + path + "'", &code);
  EXPECT_EQ(code, 0);
  // Nodes print as "+/name" and values as "- name=value" with strings quoted; each level is
  // indented six more spaces.
  EXPECT_EQ(out, "+/top\n      - v=3\n      +/sub\n            - s=\"ok\"\n");
  // Plain text in place of the saved block makes the dump exit with 1.
  std::ofstream(path, std::ios::binary) << "not a block";
  RunCommand(std::string("'") + KIVO_CDB_TOOL + "' dump '" + path + "' 2>/dev/null", &code);
  EXPECT_EQ(code, 1);
}

}  // namespace
