// Script errors with their position prefix, and the information dump.
#include <string>

#include "engine/data/cdb_node.h"
#include "tests/scenario/recording_view.h"
#include "tests/scenario/scenario_fixture.h"
#include "tests/support/test_files.h"

namespace {

using ScenarioReportTest = ScenarioTest;

// Checks that script errors carry a position prefix and that the information dump is written
// correctly. ReportScriptError prefixes the message with "[file(second PushFrame argument):third
// argument]" taken from the current frame, writes the message to the log with CRLF, and shows it
// in a box captioned Error. Percent signs in the text, in the file name or in a variable name are
// written literally. The dump is compared byte for byte with a golden file, once through a memory
// stream and once through a file.
TEST_F(ScenarioReportTest, ScriptErrorsArePrefixedWithTheCurrentFramesPosition) {
  struct Case {
    const char* file;  // null: a frame without a file
    bool frame;
    const char* expected;
  };
  const Case cases[] = {
      {"main", true, "[main(12):7] message"},
      {nullptr, true, "[memory(12):7] message"},
      {nullptr, false, "message"},
  };
  for (const Case& c : cases) {
    // The stack, the log and the boxes are all reset so each case starts from nothing.
    s_->CallStack().clear();
    log_->Reset();
    boxes_.clear();
    if (c.frame) {
      PushFrame("other", 1, 1, "a");  // only the current frame counts
      PushFrame(c.file, 12, 7, "b");
    }
    s_->ReportScriptError("message");
    // The log line ends with \r\n, while the box text carries no line end.
    EXPECT_EQ(LogText(), std::string(c.expected) + "\r\n");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Error");
    EXPECT_EQ(boxes_[0].text, c.expected);
  }
}

TEST_F(ScenarioReportTest, WithTheBoxOffErrorsGoToTheLogOnly) {
  // false turns the box off while keeping the log.
  s_->SetErrorLog(log_.GetPointer(), false);
  s_->ReportScriptError("quiet");
  EXPECT_EQ(LogText(), "quiet\r\n");
  EXPECT_TRUE(boxes_.empty());
  // Without a log and a box nothing is written anywhere.
  s_->SetErrorLog(nullptr, false);
  s_->ReportScriptError("gone");
  EXPECT_EQ(LogText(), "quiet\r\n");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScenarioReportTest, PercentSignsInScriptTextAreWrittenLiterally) {
  PushFrame("%n%s", 1, 2, "a");
  s_->ReportScriptError("変数(%memory%%n%s)");
  s_->FormatMessage("[%s]", "%memory%%n%s");
  s_->GetVariable("%n%s%memory%");
  const std::string prefix = "[%n%s(1):2] ";
  EXPECT_EQ(LogText(), prefix + "変数(%memory%%n%s)\r\n" + prefix + "[%memory%%n%s]\r\n" + prefix +
                           "定義されていない変数が参照されました(%n%s%memory%)\r\n");
  // FormatMessage and the undefined-variable read each raised a box as well, so PrintMessage's box
  // is the fourth. PrintMessage also adds no log line.
  s_->PrintMessage("(%s)", "%x%n");
  ASSERT_EQ(boxes_.size(), 4u);
  EXPECT_EQ(boxes_[3].text, "(%x%n)");
}

// A state touching every section of the dump.
class ScenarioReportDumpTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    system_->GetOrCreateString("app/name")->Set("torivane");
    table_->GetOrCreateString("define/HERO")->Set("ジョリン");
    s_->DeclareVariable("seen_all", false, 1, true);
    s_->DeclareVariable("flag_a", true, 3, true);
    IKCDBNode* page = s_->GetPageNode();
    page->GetOrCreateString("text/name")->Set("ジョリン");
    page->GetOrCreateString("text/text")->Set("はじめまして。");
    // Resetting between the two texts leaves the first text in the previous page and the second on
    // the current page.
    s_->ResetPage();
    page = s_->GetPageNode();
    page->GetOrCreateString("text/text")->Set("二頁目");
    ref_ptr<IKCDBNode> first = NewNode();
    first->GetOrCreateString("text/name")->Set("ジョリン");
    first->GetOrCreateString("text/text")->Set("はじめまして。");
    s_->AddHistory(first.GetPointer(), true);
    ref_ptr<IKCDBNode> second = NewNode();
    second->GetOrCreateString("text/text")->Set("二頁目");
    s_->AddHistory(second.GetPointer(), true);
    PushFrame("main", 10, 4, "00_01");
    PushFrame("main", 14, 13, "sub1");
  }
};

TEST_F(ScenarioReportDumpTest, TheDumpMatchesTheGoldenFile) {
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  ASSERT_EQ(s_->DumpInfo(out.GetPointer(), 0x1F7), S_OK);
  std::string actual(out->GetSize(), '\0');
  out->Seek(0);
  out->Read(actual.data(), static_cast<std::uint32_t>(actual.size()));
  const std::string golden = ReadWholeFile(std::string(KIVO_SCENARIO_GOLDEN_DIR) + "/dump_info.txt");
  // On a mismatch, the actual dump is written out for inspection before the comparison fails.
  if (actual != golden) WriteWholeFile(std::string(KIVO_SCENARIO_OUT_DIR) + "/dump_info.actual.txt", actual);
  EXPECT_EQ(actual, golden) << "actual dump written to " << KIVO_SCENARIO_OUT_DIR;

  // The same bytes through a file.
  TempDir dir;
  const std::string path = dir.str() + "/dump.txt";
  EXPECT_EQ(s_->DumpInfoToFile(path.c_str(), 0x1F7), S_OK);
  EXPECT_EQ(ReadWholeFile(path), golden);
  // A file that cannot be made is no failure.
  EXPECT_EQ(s_->DumpInfoToFile((dir.str() + "/missing/dump.txt").c_str(), 0x1F7), S_OK);
}

TEST_F(ScenarioReportDumpTest, EmptySequenceAndHistoryStillWriteTheirTitles) {
  s_->CallStack().clear();
  s_->ClearHistory();
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  ASSERT_EQ(s_->DumpInfo(out.GetPointer(), KIVO_DUMP_SEQUENCE | KIVO_DUMP_HISTORY), S_OK);
  std::string actual(out->GetSize(), '\0');
  out->Seek(0);
  out->Read(actual.data(), static_cast<std::uint32_t>(actual.size()));
  // Only the two requested sections appear. Each title is preceded by a blank line, even when its
  // section is empty.
  EXPECT_EQ(actual, "\n[シーケンス情報]\n\n[ヒストリー要約]\n");
}

}  // namespace
