// Rows and labels: the command splitter, the effect-column tags, row kinds and line numbers,
// moving row by row, the label rules of jumps, calls and returns, and placing the run at a line
// or a row.
#include <gtest/gtest.h>

#include "adv/scenario/command_line.h"
#include "tests/scenario/script_fixture.h"

namespace {

// Joins the parts with "|" so a parameter list compares as one string, and an empty part shows as
// two bars in a row ("a||1" is three parameters, the middle one empty); an empty list and a list
// of one empty string both give "".
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "|" : "") + parts[i];
  return out;
}

// Both outputs start as "stale", so every case also proves that SplitCommandLine overwrites the
// word and the parameter list even on kNotCommand (both emptied) and on kFormatError (the list
// keeps only the parameters finished before the fault).
TEST(ScenarioLinesSplit, CommandTextSplitsAsTheScriptsWriteIt) {
  struct Case {
    const char* text;
    CommandSplit result;
    const char* word;
    const char* params;
  };
  const Case cases[] = {
      {"$go  next", CommandSplit::kDone, "$go", "next"},
      {"$fset a,,1", CommandSplit::kDone, "$fset", "a||1"},
      {"$fset a,", CommandSplit::kDone, "$fset", "a"},
      {"$fset a ,1", CommandSplit::kDone, "$fset", "a |1"},  // plain parameters keep blanks
      {"$fsub x 3", CommandSplit::kDone, "$fsub", "x 3"},
      {"$go\tx", CommandSplit::kDone, "$go\tx", ""},  // a tab does not end the word
      {"$return", CommandSplit::kDone, "$return", ""},
      {"$m \"a b\" c", CommandSplit::kDone, "$m", "a b|c"},
      {"$m \"a\",b", CommandSplit::kDone, "$m", "a||b"},  // a comma after a quote starts an empty one
      {"$m \"x\\\"y\",z", CommandSplit::kDone, "$m", "x\"y||z"},
      {"$m a\\,b,c", CommandSplit::kDone, "$m", "a,b|c"},
      {"$m ソ,表", CommandSplit::kDone, "$m", "ソ|表"},  // trail byte 0x5C is no escape
      {"$m \"ソ\"", CommandSplit::kDone, "$m", "ソ"},
      {"$m a\"b", CommandSplit::kFormatError, "$m", ""},
      {"$m a,b\\", CommandSplit::kFormatError, "$m", "a"},
      {"$m a,\"b", CommandSplit::kFormatError, "$m", "a"},
      {"$m \"b\\", CommandSplit::kFormatError, "$m", ""},
      {"go x", CommandSplit::kNotCommand, "", ""},
      {"", CommandSplit::kNotCommand, "", ""},
  };
  for (const Case& c : cases) {
    // Non-empty sentinels: a case expecting "" fails if the splitter leaves an output untouched
    // instead of clearing it.
    std::string word = "stale";
    std::vector<std::string> params{"stale"};
    EXPECT_EQ(SplitCommandLine(c.text, &word, &params), c.result) << c.text;
    EXPECT_EQ(word, c.word) << c.text;
    EXPECT_EQ(Joined(params), c.params) << c.text;
  }
}

// Tag parsing runs on the script fixture, so a parse fault lands in the captured error log.
class ScenarioTags : public ScriptTest {};

// Tags as "name{key=value;...}" joined by spaces.
std::string TagText(const std::vector<ParsedTag>& tags) {
  std::string out;
  for (const ParsedTag& tag : tags) {
    out += (out.empty() ? "" : " ") + tag.name + "{";
    bool first = true;
    // The expected texts follow the attribute container's iteration order: "<a z=1 b=2 B=3>" must
    // print B, b, z, so keys come out sorted by byte value and case-sensitively, and a repeated
    // key ("k=1 k=2") holds only its last value.
    for (const auto& [key, value] : tag.attributes) {
      out += (first ? "" : ";") + key + "=" + value;
      first = false;
    }
    out += "}";
  }
  return out;
}

// A cell that parses returns S_OK with an empty log; a fault returns E_FAIL and logs exactly one
// CRLF-ended line whose number tells where the parser stopped (both "<a " and "<a k" stop at 4). A
// bare key gets the value "true", whitespace between tags is skipped, and a tab stays inside the
// tag name.
TEST_F(ScenarioTags, EffectCellGivesTagsOrItsNumberedFault) {
  struct Case {
    const char* text;
    const char* tags;
    const char* message;  // "" when it parses
  };
  const Case cases[] = {
      {"", "", ""},
      {" \t\r\n ", "", ""},
      {"<a>", "a{}", ""},
      {"<a k>", "a{k=true}", ""},
      {"< a  k = \"x y>\" >", "a{k=x y>}", ""},
      {"<a k=\"q\\\"q\">", "a{k=q\"q}", ""},
      {"<a k='x y' j=x\\ y>", "a{j=x y;k=x y}", ""},
      {"<a k=1 k=2>", "a{k=2}", ""},
      {"<a z=1 b=2 B=3>", "a{B=3;b=2;z=1}", ""},
      {"<a\tb c=ソ>", "a\tb{c=ソ}", ""},
      {"<se file=a.wav vol=0>\r\n<s_fade time=500>", "se{file=a.wav;vol=0} s_fade{time=500}", ""},
      {"x<a>", "", "コマンド書式エラー(0)"},
      {"<a>x", "a{}", "コマンド書式エラー(0)"},  // tags before the fault stay in the list
      {"<>", "", "コマンド書式エラー(1)"},
      {"<ab", "", "コマンド書式エラー(2)"},
      {"<a ", "", "コマンド書式エラー(4)"},
      {"<a k", "", "コマンド書式エラー(4)"},
      {"<a k ", "", "コマンド書式エラー(12)"},
      {"<a k=\"x", "", "コマンド書式エラー(6)"},
      {"<a k=\"x\\", "", "コマンド書式エラー(7)"},
      {"<a k='x", "", "コマンド書式エラー(8)"},
      {"<a k='x\\", "", "コマンド書式エラー(9)"},
      {"<a k=1", "", "コマンド書式エラー(10)"},
      {"<a k= ", "", "コマンド書式エラー(10)"},
      {"<a k=x\\", "", "コマンド書式エラー(11)"},
  };
  for (const Case& c : cases) {
    // Reset per case so LogText holds only this cell's message.
    log_->Reset();
    std::vector<ParsedTag> tags;
    const HRESULT hr = s_->ParseEffectTags(c.text, &tags);
    EXPECT_EQ(TagText(tags), c.tags) << c.text;
    if (*c.message) {
      EXPECT_EQ(hr, E_FAIL) << c.text;
      EXPECT_EQ(LogText(), std::string(c.message) + "\r\n") << c.text;
    } else {
      EXPECT_EQ(hr, S_OK) << c.text;
      EXPECT_EQ(LogText(), "") << c.text;
    }
  }
}

class ScenarioLines : public ScriptTest {};

TEST_F(ScenarioLines, RowKindsAndLineNumbersFollowTheRows) {
  ASSERT_EQ(Load({"1,@c,", "2,# comment,", "↓,\"$fset x,1\",", "5,# numbered comment,", "↓,,text", "↓,*s,",
                  "6,&sub,"}),
            S_OK);
  ASSERT_EQ(s_->GoLabel("c"), S_OK);
  std::string seen;
  // Six steps cover rows 1 to 6 only; the "&sub" row is never classified.
  for (int i = 0; i < 6; ++i) {
    const std::int32_t kind = s_->ClassifyLine();
    seen += std::to_string(kind) + ":" + std::to_string(s_->CurrentFrame()->line) + " ";
    // For a command row ClassifyLine has already split the cell into the page node's
    // "sequence/command" and "sequence/param".
    if (kind == 2) {
      IKCDBNode* page = s_->GetPageNode();
      EXPECT_STREQ(static_cast<IKCDBDataString*>(page->GetData("sequence/command"))->Get(), "$fset");
      auto* params = static_cast<IKCDBDataStringArray*>(page->GetData("sequence/param"));
      ASSERT_EQ(params->GetCount(), 2);
      EXPECT_STREQ(params->Get(0), "x");
      EXPECT_STREQ(params->Get(1), "1");
    }
    s_->Advance();
  }
  // The continuation row keeps line 2; the numbered comment row moves it to 5.
  EXPECT_EQ(seen, "1:1 0:2 2:2 0:5 3:5 1:5 ");
}

// After CSV unquoting the cell reads `$m a,b"c`; the quote inside a plain parameter is a format
// error, yet the row still counts as a command and the log line carries the "[file(row):line]"
// prefix.
TEST_F(ScenarioLines, ACommandRowWithAFormatErrorKeepsWhatWasReadBeforeIt) {
  ASSERT_EQ(Load({"1,@c,", "2,\"$m a,b\"\"c\",", "3,$b,"}), S_OK);
  ASSERT_EQ(s_->GoLabel("c"), S_OK);
  s_->Advance();
  EXPECT_EQ(s_->ClassifyLine(), 2);
  EXPECT_EQ(LogText(), "[main(2):2] 書式エラー [$m a,b\"c]\r\n");
  auto* params = static_cast<IKCDBDataStringArray*>(s_->GetPageNode()->GetData("sequence/param"));
  ASSERT_EQ(params->GetCount(), 1);
  EXPECT_STREQ(params->Get(0), "a");
  // The next command replaces the whole "sequence" node.
  s_->Advance();
  EXPECT_EQ(s_->ClassifyLine(), 2);
  // "$b" has no parameters, so a count of 0 shows the earlier "a" is not kept.
  EXPECT_EQ(static_cast<IKCDBDataStringArray*>(s_->GetPageNode()->GetData("sequence/param"))->GetCount(), 0);
}

// Advance returns 1 when the run is still inside the current label after the move and 2 when the
// run ended there.
TEST_F(ScenarioLines, AdvanceEndsALabelWhereItsKindSays) {
  ASSERT_EQ(Load({"1,@t,", "2,,x", "3,@t2,", "4,&s,", "5,,y", "6,@u,", "7,,z"}), S_OK);
  EXPECT_EQ(s_->Advance(), 2);  // no frame

  // A top label runs into the next top label and ends at a subroutine label.
  ASSERT_EQ(s_->GoLabel("t"), S_OK);
  // From t at row 1: row 2 (1), row 3 "@t2" (1, still label t, hence "t@3"), then the "&s" row
  // ends the run (2).
  EXPECT_EQ(s_->Advance(), 1);
  EXPECT_EQ(s_->Advance(), 1);
  EXPECT_EQ(Where(), "t@3");
  EXPECT_EQ(s_->Advance(), 2);
  EXPECT_TRUE(s_->IsEnded());

  // A subroutine label ends at a top label.
  ASSERT_EQ(s_->GoLabel("s"), S_OK);
  // From s at row 4: row 5 (1), then "@u" at row 6 ends it (2).
  EXPECT_EQ(s_->Advance(), 1);
  EXPECT_EQ(s_->Advance(), 2);

  // The last row of the file ends whatever runs.
  ASSERT_EQ(s_->GoLabel("u"), S_OK);
  // From u at row 6: row 7 (1), then there is no row left (2).
  EXPECT_EQ(s_->Advance(), 1);
  EXPECT_EQ(s_->Advance(), 2);
}

TEST_F(ScenarioLines, AFrameWithoutAFileIsAtItsEnd) {
  // A default-built frame has no file record: it classifies as 0 and the first Advance ends the
  // run.
  s_->CallStack().emplace_back();
  EXPECT_EQ(s_->ClassifyLine(), 0);
  EXPECT_EQ(s_->Advance(), 2);
  EXPECT_TRUE(s_->IsEnded());
}

class ScenarioFlow : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Layout used below: top label "top" with sub-label *a at row 3, a second top label "a" at row
    // 5, "other" with *b, and the subroutine "sub" at row 9 with *s1, *s2 and "$return" at row 12.
    ASSERT_EQ(Load({"1,@top,", "2,,top text", "3,*a,", "4,,top.a text", "5,@a,", "6,,a text", "7,@other,",
                    "8,*b,", "9,&sub,", "10,*s1,", "11,*s2,", "12,$return,"}),
              S_OK);
  }
};

TEST_F(ScenarioFlow, JumpsKeepToTheLabelRules) {
  struct Case {
    const char* from;  // entered on an empty stack ("" stays empty)
    const char* target;
    const char* where;
    const char* message;
  };
  const Case cases[] = {
      {"top", "a", "top.a@3", ""},  // the sub-label of the current top label first
      {"other", "a", "a@5", ""},    // else the top label of that name
      {"top", "other.b", "top@1", "go:飛び先が、他の大ラベルまたはサブラベルに属している(other.b)"},
      {"top", "sub", "top@1", "go:飛び先が、サブラベルです(sub)"},
      {"sub.s1", "top", "sub.s1@10", "go:サブラベル内から、大ラベルへのgoはできません(top)"},
      {"sub.s1", "s2", "sub.s2@11", ""},
      {"top", "missing", "top@1", "go:指定ラベルが見つからない:(missing);"},
      {"", "sub.s1", "sub.s1@10", ""},  // no rules on an empty stack
      {"", "missing", "ended", "go:指定ラベルが見つからない:(missing);"},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty stack; GoLabel enters "from" without the jump rules, so only
    // Go(target) is checked.
    s_->CallStack().clear();
    if (*c.from) {
      ASSERT_EQ(s_->GoLabel(c.from), S_OK) << c.from;
    }
    log_->Reset();
    const HRESULT hr = s_->Go(c.target);
    EXPECT_EQ(hr, *c.message ? E_FAIL : S_OK) << c.from << " -> " << c.target;
    EXPECT_EQ(Where(), c.where) << c.from << " -> " << c.target;
    const std::string log = LogText();
    if (*c.message) {
      // Searched for rather than matched whole, because with a frame the line starts with a
      // "[file(row):line] " prefix.
      EXPECT_NE(log.find(std::string(c.message) + "\r\n"), std::string::npos) << log;
    } else {
      EXPECT_EQ(log, "") << c.from << " -> " << c.target;
    }
    EXPECT_LE(s_->CallStack().size(), 1u);
  }
}

TEST_F(ScenarioFlow, ACheckedJumpReportsButMovesNothing) {
  // Go(target, true) only checks: a valid target returns S_OK and an invalid one logs and returns
  // E_FAIL, and neither moves the frame. A checked GoLabel on an empty stack leaves the stack
  // empty.
  ASSERT_EQ(s_->GoLabel("top"), S_OK);
  EXPECT_EQ(s_->Go("a", true), S_OK);
  EXPECT_EQ(s_->Go("sub", true), E_FAIL);
  EXPECT_EQ(Where(), "top@1");
  EXPECT_EQ(LogText(), "[main(1):1] go:飛び先が、サブラベルです(sub)\r\n");
  s_->CallStack().clear();
  EXPECT_EQ(s_->GoLabel("top", true), S_OK);
  EXPECT_TRUE(s_->IsEnded());
}

TEST_F(ScenarioFlow, H12_JumpToAMissingLabelOnAnEmptyStackLeavesTheStackEmpty) {
  // Each entry point fails on a missing label without pushing a frame; three failed calls are
  // expected to leave two messages.
  EXPECT_EQ(s_->Go("missing"), E_FAIL);
  EXPECT_TRUE(s_->IsEnded());
  EXPECT_EQ(s_->GoLabel("missing"), E_FAIL);
  EXPECT_TRUE(s_->IsEnded());
  EXPECT_EQ(s_->GoToLine("missing", 1), E_FAIL);
  EXPECT_TRUE(s_->IsEnded());
  // Without a frame the message has no position.
  EXPECT_EQ(LogText(), "go:指定ラベルが見つからない:(missing);\r\ngo:指定ラベルが見つからない:(missing);\r\n");
}

// The caller is first moved to its return label, resolved like a Go ("a" gives top.a@3), and then
// the subroutine frame is pushed. A bad return label is logged but the call still succeeds with
// the caller left at top@1. A bad target returns E_FAIL, but the caller has already moved to
// top.a@3.
TEST_F(ScenarioFlow, GosubCallsWithTheCallerWaitingAtItsReturnLabel) {
  struct Case {
    const char* target;
    const char* ret;
    HRESULT result;
    const char* stack;  // bottom first
    const char* message;
  };
  const Case cases[] = {
      {"sub", "a", S_OK, "top.a@3 sub@9", ""},
      {"sub", "missing", S_OK, "top@1 sub@9", "gosub:戻り先ラベル設定失敗(missing)"},
      {"nosub", "a", E_FAIL, "top.a@3", "gosub:飛び先ラベルが見つからない(nosub)"},
      {"top", "a", E_FAIL, "top.a@3", "gosub:飛び先ラベルがサブラベルではありません(top)"},
      {"s1", "a", E_FAIL, "top.a@3", "gosub:飛び先ラベルが見つからない(s1)"},  // full names only
      {"sub.s2", "a", S_OK, "top.a@3 sub.s2@11", ""},
  };
  for (const Case& c : cases) {
    s_->CallStack().clear();
    ASSERT_EQ(s_->GoLabel("top"), S_OK);
    log_->Reset();
    EXPECT_EQ(s_->Gosub(c.target, c.ret), c.result) << c.target;
    std::string stack;
    // The stack is listed bottom first, as "fullname@row".
    for (const ExecutionFrame& f : s_->CallStack())
      stack += (stack.empty() ? "" : " ") + f.label.full + "@" + std::to_string(f.row);
    EXPECT_EQ(stack, c.stack) << c.target;
    if (*c.message) {
      EXPECT_NE(LogText().find(c.message), std::string::npos) << LogText();
    }
  }
}

// PopFrame(true) and Exit(nullptr, true) only check. The real PopFrame drops the subroutine frame
// and returns to top.a@3; the real Exit ends the run and empties the system "exit/code" (set to
// "old" here). A PopFrame on an empty stack still returns S_OK.
TEST_F(ScenarioFlow, ReturnAndExitEmptyTheStack) {
  ASSERT_EQ(s_->GoLabel("top"), S_OK);
  ASSERT_EQ(s_->Gosub("sub", "a"), S_OK);
  EXPECT_EQ(s_->PopFrame(true), S_OK);  // checking pops nothing
  EXPECT_EQ(s_->CallStack().size(), 2u);
  EXPECT_EQ(s_->PopFrame(), S_OK);
  EXPECT_EQ(Where(), "top.a@3");
  system_->GetOrCreateString("exit/code")->Set("old");
  EXPECT_EQ(s_->Exit(nullptr, true), S_OK);
  EXPECT_FALSE(s_->IsEnded());
  EXPECT_EQ(s_->Exit(nullptr), S_OK);
  EXPECT_TRUE(s_->IsEnded());
  EXPECT_STREQ(static_cast<IKCDBDataString*>(system_->GetData("exit/code"))->Get(), "");
  EXPECT_EQ(s_->PopFrame(), S_OK);  // nothing left to pop
}

TEST_F(ScenarioFlow, EnteringALabelRecordsItsReadMark) {
  // Entering a label stores its row under the global "labels/<full name>": "other" sits on row 7.
  ASSERT_EQ(s_->GoLabel("other"), S_OK);
  EXPECT_EQ(static_cast<IKCDBDataLong*>(global_->GetData("labels/other"))->Get(), 7);
}

TEST_F(ScenarioLines, GoToLineStandsOnTheFirstRowOfTheLine) {
  ASSERT_EQ(Load({"1,@g,", "2,,a", "3,*gs,", "↓,,b", "4,,c", "3,,again"}), S_OK);
  ASSERT_EQ(s_->GoToLine("g", 3), S_OK);
  EXPECT_EQ(Where(), "g@3");
  EXPECT_EQ(s_->CurrentFrame()->line, 3);
  // A line that does not follow the label row leaves the frame on the label row.
  EXPECT_EQ(s_->GoToLine("g.gs", 2), E_FAIL);
  EXPECT_EQ(Where(), "g.gs@3");
  EXPECT_EQ(s_->GoToLine("g.gs", 4), S_OK);
  EXPECT_EQ(Where(), "g.gs@5");
}

TEST_F(ScenarioLines, GoToRowFindsTheLabelAndLineAboveTheRow) {
  // The second argument of Load names the file; the cases look it up as "MAIN" and "main", so file
  // names match regardless of case.
  ASSERT_EQ(Load({"1,@g,", "2,,a", "3,*gs,", "↓,,b", "4,,c"}, "Main"), S_OK);
  ASSERT_EQ(Load({"1,,text", "2,*x,", "3,,y", "↓,,z"}, "nolabel"), S_OK);
  struct Case {
    const char* file;
    std::int32_t row;
    HRESULT result;
    const char* where;
  };
  const Case cases[] = {
      {"MAIN", 4, S_OK, "g.gs@3"},                // the line of the "↓" row is line 3
      {"main", 2, S_OK, "g@2"},
      {"main", 1000000000, S_OK, "g.gs@5"},       // past the end: from the last row
      {"nolabel", 4, S_OK, "__label_1__.x@3"},    // no top label: the nearest label above
      {"nolabel", 1, S_OK, "__label_1__@1"},      // none above: the first by name
      {"none", 1, E_FAIL, "ended"},
  };
  for (const Case& c : cases) {
    s_->CallStack().clear();
    EXPECT_EQ(s_->GoToRow(c.file, c.row), c.result) << c.file << c.row;
    EXPECT_EQ(Where(), c.where) << c.file << c.row;
  }
}

}  // namespace

namespace {

// 200000 copies of a caller standing on the label's last row with resumeAfterRow set, with only
// the top frame marked false. Popping the top frame resumes each caller in turn; each next row
// ends its label, so the whole stack empties and the run ends.
TEST_F(ScenarioLines, ReturningThroughManyCallersLeftOnTheirLastRowsEndsThemAll) {
  ASSERT_EQ(Load({"1,@m,", "2,,x"}), S_OK);
  ASSERT_EQ(s_->GoLabel("m"), S_OK);
  ExecutionFrame caller = s_->CallStack().back();
  caller.row = 2;  // the next row ends the label
  caller.resumeAfterRow = true;
  s_->CallStack().assign(200000, caller);
  s_->CallStack().back().resumeAfterRow = false;
  EXPECT_EQ(s_->PopFrame(), S_OK);
  EXPECT_TRUE(s_->IsEnded());
}

}  // namespace
