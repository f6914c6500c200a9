// Script commands: parameter counts, arithmetic in the scripts' own order, database commands,
// compares, line skips and blocks, calls with macro arguments, the view's hook for unknown words,
// and the regressions of the mended faults.
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "adv/scenario/script_commands.h"
#include "tests/scenario/recording_view.h"
#include "tests/scenario/sample_project.h"
#include "tests/scenario/script_fixture.h"

namespace {

// Uses the script fixture unchanged; each test gets a fresh scenario object.
class ScenarioCommands : public ScriptTest {};

TEST_F(ScenarioCommands, OneCommandRowChangesItsVariable) {
  // One command row run outside a script: the variables declared first, the command text, the
  // answer expected, and one variable's value afterwards.
  struct Case {
    std::map<std::string, std::int32_t> vars;
    const char* seq;
    std::int32_t result;
    const char* variable;
    std::int32_t value;
    const char* message;  // the whole log, "" for none
  };
  // Worked rows: 3 - 10 = -7; 7 / 2 = 3; -7 % 2 = -1. 0x40000000 * 3 wraps to -1073741824, and 1 -
  // INT_MIN wraps to INT_MIN + 1. Rows answering 0 are parameter-count errors and leave x at 1. In
  // the "too many" messages the bracket holds the count given, then the most allowed: "a, b" is 2
  // against 1.
  const Case cases[] = {
      {{{"x", 10}}, "$fsub x,3", 1, "x", -7, ""},  // the number minus the variable
      {{{"x", 2}}, "$fdiv x,7", 1, "x", 3, ""},    // the number divided by the variable
      {{{"x", 2}}, "$fmod x,-7", 1, "x", -1, ""},  // the sign of the number
      {{{"x", 4}, {"y", 9}}, "$fadd x,y", 1, "x", 4, ""},  // a number only: "y" adds 0
      {{{"x", 4}, {"y", 9}}, "$fset x,y", 1, "x", 9, ""},  // a number or a variable
      {{{"x", 4}}, "$fset x,-12abc", 1, "x", -12, ""},
      {{{"x", 6}}, "$fmul x,7", 1, "x", 42, ""},
      {{{"x", INT_MAX}}, "$fadd x,1", 1, "x", INT_MIN, ""},  // wraps
      {{{"x", 0x40000000}}, "$fmul x,3", 1, "x", -1073741824, ""},
      {{{"x", INT_MIN}}, "$fsub x,1", 1, "x", INT_MIN + 1, ""},
      {{{"r", 5}}, "$frand r,0", 1, "r", 0, ""},
      {{{"r", 5}, {"n", 9}}, "$frand r,n", 1, "r", 0, ""},  // "n" has no number: modulus 0
      {{{"x", 1}}, "$go a, b", 0, "x", 1, "$go:パラメータの数が多すぎます(2/1)"},
      {{{"x", 1}}, "$fsub x 3", 0, "x", 1, "$fsub:パラメータの数が不足しています"},
      {{{"x", 1}}, "$macro m", 0, "x", 1, "$macro:パラメータの数が不足しています"},
      {{{"x", 1}}, "$macro m,r,1,2,3,4,5,6,7,8,9,10", 0, "x", 1, "$macro:パラメータの数が多すぎます(12/11)"},
      {{{"x", 1}}, "$Fset x,2", 1, "x", 1, ""},  // words are case-sensitive: the view's word
  };
  // The log is reset for every case, so each message check sees only that case's line.
  for (const Case& c : cases) {
    log_->Reset();
    for (const auto& [name, value] : c.vars) Declare(name.c_str(), value);
    EXPECT_EQ(Exec(c.seq), c.result) << c.seq;
    EXPECT_EQ(Var(c.variable), c.value) << c.seq;
    // An empty message means an empty log. Any other message must be the whole log, as one line
    // ending in CR LF.
    EXPECT_EQ(LogText(), *c.message ? std::string(c.message) + "\r\n" : "") << c.seq;
  }
}

// The variable is the divisor. With x = 0 the command answers 0, keeps x, and logs a refusal
// naming x. The quotient -2147483648 / -1 does not fit in 32 bits: the command answers 1 with
// INT_MIN and a remainder of 0.
TEST_F(ScenarioCommands, H6_DivisionByZeroAndTheOneOverflowingQuotientAreSafe) {
  struct Case {
    std::int32_t x;
    const char* seq;
    std::int32_t result;
    std::int32_t value;
    const char* message;
  };
  const Case cases[] = {
      {0, "$fdiv x,0", 0, 0, "$fdiv:0では割れません(x)"},
      {0, "$fmod x,5", 0, 0, "$fmod:0では割れません(x)"},
      {-1, "$fdiv x,-2147483648", 1, INT_MIN, ""},
      {-1, "$fmod x,-2147483648", 1, 0, ""},
  };
  for (const Case& c : cases) {
    log_->Reset();
    Declare("x", c.x);
    EXPECT_EQ(Exec(c.seq), c.result) << c.seq;
    EXPECT_EQ(Var("x"), c.value) << c.seq;
    EXPECT_EQ(LogText(), *c.message ? std::string(c.message) + "\r\n" : "") << c.seq;
  }
}

// The expected string depends on the generator starting from seed 1 in a fresh scenario object.
// Worked draws: 41 % 100 = 41, 18467 % 100 = 67, 6334 % -100 = 34 (so a negative modulus still
// gives 34), 26500 % 1 = 0.
TEST_F(ScenarioCommands, RandomNumbersRepeatFromTheObjectsSeed) {
  Declare("r", 0);
  std::string drawn;
  for (const char* seq : {"$frand r,100", "$frand r,100", "$frand r,-100", "$frand r,1"}) {
    Exec(seq);
    drawn += std::to_string(Var("r")) + " ";
  }
  // The generator's first draws from seed 1 are 41, 18467, 6334, 26500.
  EXPECT_EQ(drawn, "41 67 34 0 ");
}

// "p" is a node and "p/s" a string, so setting either changes nothing. "p/q" is absent from the
// local database, so nothing is created there. Every command still answers 1 and logs nothing.
// Reading a string (p/s) or a path the local database lacks (t/v) leaves x at its earlier 44.
TEST_F(ScenarioCommands, DatabaseCommandsChangeOnlyLongsThatAreThere) {
  Declare("x", 3);
  Declare("y", 8);
  global_->GetOrCreateLong("p/q")->Set(1);
  global_->GetOrCreateString("p/s")->Set("text");
  table_->GetOrCreateLong("t/v")->Set(44);
  EXPECT_EQ(Exec("$fcdb_set_global p,5"), 1);
  EXPECT_EQ(Exec("$fcdb_set_global p/s,5"), 1);
  EXPECT_EQ(Exec("$fcdb_set_local p/q,5"), 1);
  EXPECT_EQ(global_->GetData("p"), nullptr);
  EXPECT_STREQ(static_cast<IKCDBDataString*>(global_->GetData("p/s"))->Get(), "text");
  EXPECT_EQ(s_->GetLocalCDB()->GetNode("p"), nullptr);
  EXPECT_EQ(Exec("$fcdb_set_global p/q,y"), 1);
  EXPECT_EQ(static_cast<IKCDBDataLong*>(global_->GetData("p/q"))->Get(), 8);
  EXPECT_EQ(Exec("$fcdb_get_table x,t/v"), 1);
  EXPECT_EQ(Var("x"), 44);
  EXPECT_EQ(Exec("$fcdb_get_global x,p/s"), 1);
  EXPECT_EQ(Exec("$fcdb_get_local x,t/v"), 1);
  EXPECT_EQ(Var("x"), 44);
  EXPECT_EQ(LogText(), "");
}

// Trace with a = b = 3. $cmp sets the flag to 1. $and_cmp gives 1 && 0 = 0, $or_cmp gives 0 || 0 =
// 0, then 0 || 1 = 1. A plain $cmp replaces the flag outright (-1 < 0 gives 1). Every failing row
// answers 0 and keeps the flag at 1. A four-operand $and_cmp is reported under "$cmp".
TEST_F(ScenarioCommands, ComparesChainThroughTheFlag) {
  Declare("a", 3);
  Declare("b", 3);
  struct Case {
    const char* seq;
    std::int32_t result;
    std::int32_t flag;
    const char* message;
  };
  const Case cases[] = {
      {"$cmp a,>=,b", 1, 1, ""},
      {"$and_cmp 1,==,0", 1, 0, ""},
      {"$or_cmp 1,==,0", 1, 0, ""},
      {"$or_cmp a,==,3", 1, 1, ""},
      {"$cmp -1,<,0", 1, 1, ""},
      {"$cmp 0,||,0", 1, 0, ""},
      {"$cmp 2,&&,a", 1, 1, ""},
      {"$cmp 1,<>,2", 0, 1, "$cmp:演算子が異常です"},
      {"$cmp 1,==", 0, 1, "$cmp:パラメータが異常です"},
      {"$and_cmp 1,==,1,1", 0, 1, "$cmp:パラメータが異常です"},
      {"$cmp 1,!=,1", 1, 0, ""},
  };
  for (const Case& c : cases) {
    log_->Reset();
    EXPECT_EQ(Exec(c.seq), c.result) << c.seq;
    EXPECT_EQ(Var("%cmp_flag%"), c.flag) << c.seq;
    EXPECT_EQ(LogText(), *c.message ? std::string(c.message) + "\r\n" : "") << c.seq;
  }
  // Checking reads the operands (an undefined one is reported) and writes no flag.
  log_->Reset();
  // Check mode: the answer is 1, and the flag keeps the 0 left by the last case.
  EXPECT_EQ(Exec("$cmp nobody,==,0", true), 1);
  EXPECT_EQ(Var("%cmp_flag%"), 0);
  EXPECT_EQ(LogText(), "定義されていない変数が参照されました(nobody)\r\n");
}

// A $stand without clothes stores "default". $stand_reset deletes the whole cloth_info node.
TEST_F(ScenarioCommands, StandingClothesAndRequests) {
  IKCDBNode* page = s_->GetPageNode();
  Exec("$stand jorin,casual");
  Exec("$stand kai");
  EXPECT_STREQ(static_cast<IKCDBDataString*>(page->GetData("cloth_info/jorin"))->Get(), "casual");
  EXPECT_STREQ(static_cast<IKCDBDataString*>(page->GetData("cloth_info/kai"))->Get(), "default");
  Exec("$stand_reset");
  EXPECT_EQ(page->GetNode("cloth_info"), nullptr);

  Exec("$request_disable");
  EXPECT_FALSE(s_->AreRequestsEnabled());
  Exec("$request_enable");
  Exec("$request save,3");
  EXPECT_STREQ(s_->GetPendingRequest(), "save");
  EXPECT_EQ(s_->ProcessRequest(), 1);  // outside a run: not processed
}

// The view's first answer is 2, which becomes Exec's answer when running. In check mode the view
// is not called and the answer is 1. Without a view the unknown word answers 1.
TEST_F(ScenarioCommands, UnknownWordsGoToTheViewOnlyWhenRunning) {
  ref_ptr<RecordingView> view(new RecordingView());
  view->commandAnswers = {2};
  s_->SetView(view.GetPointer());
  EXPECT_EQ(Exec("$role_show jorin", true), 1);
  EXPECT_TRUE(view->calls.empty());
  EXPECT_EQ(Exec("$role_show jorin"), 2);
  ASSERT_EQ(view->Ops(), std::vector<std::string>{"OnScriptCommand"});
  EXPECT_NE(view->calls[0].node.find("$role_show"), std::string::npos);
  s_->SetView(nullptr);
  EXPECT_EQ(Exec("$role_show jorin"), 1);
}

// 40 distinct words, each with least ≤ most and a run function. $menu_disable is deliberately
// absent, so like an unknown word it goes to the view.
TEST_F(ScenarioCommands, TheTableHoldsEveryWordOnceWithSaneCounts) {
  std::map<std::string, int> seen;
  for (const ScriptCommand& c : ScriptCommandTable()) {
    EXPECT_EQ(++seen[c.word], 1) << c.word;
    EXPECT_LE(c.least, c.most) << c.word;
    EXPECT_NE(c.run, nullptr) << c.word;
  }
  EXPECT_EQ(seen.size(), 40u);
  EXPECT_EQ(FindScriptCommand("$menu_disable"), nullptr);  // reaches the view outside a menu
}

// Declares the counters that the row scripts in these tests add to.
class ScenarioSkips : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    for (const char* name : {"calls", "after", "caller", "skipped", "flag_a"}) Declare(name, 0);
  }
};

TEST_F(ScenarioSkips, LineSkipsAndBlocksRunTheRightRows) {
  // Rows are "line,command,text". A "↓" in the line column continues the line above. A $true or
  // $false skip stops at the next numbered line, as the "a skip ends at the next line" case shows.
  struct Case {
    const char* name;
    std::vector<std::string> rows;  // run from "@m"
    const char* texts;
    const char* message;
  };
  const Case cases[] = {
      {"$true with the flag 0 skips to the $false row",
       {"1,@m,", "2,\"$cmp 0,==,1\",", "3,$true,", "↓,,t1", "↓,,t2", "↓,$false,", "↓,,f1", "4,,next"},
       "f1|next", ""},
      {"$true with the flag set runs its branch and the $false branch is skipped",
       {"1,@m,", "2,\"$cmp 1,==,1\",", "3,$true,", "↓,,t1", "↓,$false,", "↓,,f1", "4,,next"}, "t1|next", ""},
      {"a skip ends at the next line",
       {"1,@m,", "2,\"$cmp 1,==,1\",", "3,$false,", "↓,,f1", "4,,next"}, "next", ""},
      {"an entered block restores the flag it entered with",
       {"1,@m,", "2,\"$cmp 1,==,1\",", "3,$true_begin,", "↓,\"$cmp 1,==,0\",", "↓,,in", "↓,$true_end,",
        "↓,$true,", "↓,,flag restored", "4,,next"},
       "in|flag restored|next", ""},
      {"skipped blocks nest",
       {"1,@m,", "2,\"$cmp 0,==,1\",", "3,$true_begin,", "↓,,a", "↓,$false_begin,", "↓,,b", "↓,$false_end,",
        "↓,,c", "↓,$true_end,", "↓,,after block", "4,,next"},
       "after block|next", ""},
      {"a $true skip stops at a $false cell with a trailing blank",
       {"1,@m,", "2,\"$cmp 0,==,1\",", "3,$true,", "↓,,t1", "↓,$false ,", "↓,,f1", "4,,next"}, "f1|next", ""},
      {"a skipped block counts begin and end cells with trailing blanks",
       {"1,@m,", "2,\"$cmp 0,==,1\",", "3,$true_begin ,", "↓,,a", "↓,$false_begin  ,", "↓,,b", "↓,$false_end ,",
        "↓,,c", "↓,$true_end ,", "↓,,after block", "4,,next"},
       "after block|next", ""},
      {"a $false_begin block runs on the flag 0",
       {"1,@m,", "2,\"$cmp 0,==,1\",", "3,$false_begin,", "↓,,in", "↓,$false_end,", "4,,next"}, "in|next", ""},
      {"an end without a begin",
       {"1,@m,", "2,$true_end,", "3,,next"}, "next", "[main(2):2] $true_end:スコープ対応が異常です"},
      {"a skipped block that leaves its line",
       {"1,@m,", "2,\"$cmp 0,==,1\",", "3,$true_begin,", "↓,,a", "4,,next"}, "next",
       "[main(5):3] $true_begin:スコープ対応が異常です"},
      {"a skipped block closed by the other end word",
       {"1,@m,", "2,\"$cmp 0,==,1\",", "3,$true_begin,", "↓,$false_end,", "↓,$false_end,", "4,,next"}, "next",
       // the run goes on at the row where the skip stopped
       "[main(5):3] $true_begin:スコープ対応が異常です\r\n[main(5):3] $false_end:スコープ対応が異常です"},
  };
  // Loaded files, log and block stack are cleared, so no case inherits another's scenario or open
  // blocks.
  for (const Case& c : cases) {
    ScenarioTestAccess::ClearFiles(*s_);
    log_->Reset();
    s_->BlockStack().clear();
    ASSERT_EQ(Load(c.rows), S_OK) << c.name;
    EXPECT_EQ(RunFrom("m"), c.texts) << c.name;
    // Every case runs off its last row, so the run must have ended.
    EXPECT_TRUE(s_->IsEnded()) << c.name;
    EXPECT_EQ(LogText(), *c.message ? std::string(c.message) + "\r\n" : "") << c.name;
  }
}

// Parameters after the return label go to define/arg1 onward: "A" to arg1. Args 2 to 9 are set to
// "", including arg5, which held "old". The called rows run first, then the return label's row.
TEST_F(ScenarioSkips, MacroSetsItsArgumentsAndCalls) {
  s_->GetLocalCDB()->GetOrCreateString("define/arg5")->Set("old");
  ASSERT_EQ(Load({"1,@m,", "2,\"$macro m_sub,back,A\",", "3,*back,", "4,,back", "5,&m_sub,", "6,,in macro",
                  "7,$return,"}),
            S_OK);
  EXPECT_EQ(RunFrom("m"), "in macro|back");
  IKCDBNode* local = s_->GetLocalCDB();
  EXPECT_STREQ(static_cast<IKCDBDataString*>(local->GetData("define/arg1"))->Get(), "A");
  for (int n = 2; n <= 9; ++n)
    EXPECT_STREQ(static_cast<IKCDBDataString*>(local->GetData(("define/arg" + std::to_string(n)).c_str()))->Get(), "")
        << n;
}

// Two shapes share one check: a $gosub whose sub returns, and a $macro whose sub runs off the
// file's end. Both name a return label that does not exist. The sub must run once, the next row
// once, and the run must end. steps_ under 50 shows that no loop was entered.
TEST_F(ScenarioSkips, H9_GosubWithAMissingReturnLabelCallsOnceAndGoesOnAfterTheRow) {
  const std::vector<std::string> returned = {"1,@main,", "2,\"$gosub sub,missing\",", "↓,\"$fadd after,1\",",
                                             "3,$exit,", "5,&sub,", "6,\"$fadd calls,1\",", "7,$return,"};
  const std::vector<std::string> fellOff = {"1,@main,", "2,\"$macro sub,missing\",", "3,\"$fadd after,1\",",
                                            "4,$exit,", "5,&sub,", "6,\"$fadd calls,1\","};
  for (const auto* rows : {&returned, &fellOff}) {
    ScenarioTestAccess::ClearFiles(*s_);
    Declare("calls", 0);
    Declare("after", 0);
    ASSERT_EQ(Load(*rows), S_OK);
    RunFrom("main");
    EXPECT_EQ(Var("calls"), 1);
    EXPECT_EQ(Var("after"), 1);
    EXPECT_TRUE(s_->IsEnded());
    EXPECT_LT(steps_, 50);
  }
}

// In the sub the flag is 1, so $false skips its "↓" rows, and the @next label row falls inside
// that skip. After the return, both "↓" rows after *back still run (caller = 2), no skipped row
// runs, and the log reports the $false.
TEST_F(ScenarioSkips, H11_ASkipEndingItsSubroutineLeavesTheCallersRowsAlone) {
  ASSERT_EQ(Load({"1,@main,", "2,\"$gosub sub,back\",", "3,*back,", "↓,\"$fadd caller,1\",",
                  "↓,\"$fadd caller,1\",", "4,$exit,", "5,&sub,", "6,\"$cmp 1,==,1\",", "7,$false,",
                  "↓,\"$fadd skipped,1\",", "↓,@next,", "↓,\"$fadd skipped,1\","}),
            S_OK);
  log_->Reset();
  RunFrom("main");
  EXPECT_EQ(Var("caller"), 2);
  EXPECT_EQ(Var("skipped"), 0);
  EXPECT_NE(LogText().find("$false:スコープ対応が異常です"), std::string::npos) << LogText();
}

// The skipped block has no end and the file ends inside it. The run stops there, with one
// unbracketed log line.
TEST_F(ScenarioSkips, H11_ASkippedBlockThatEndsTheLastFrameStopsThere) {
  ASSERT_EQ(Load({"1,@main,", "2,\"$cmp 0,==,1\",", "3,$true_begin,", "↓,\"$fadd skipped,1\","}), S_OK);
  log_->Reset();
  RunFrom("main");
  EXPECT_TRUE(s_->IsEnded());
  EXPECT_EQ(Var("skipped"), 0);
  EXPECT_EQ(LogText(), "$true_begin:スコープ対応が異常です\r\n");
}

// The text dump of a database, for before-and-after comparisons.
std::string Dump(IKCDBNode* node) {
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  node->DumpText(out.Get(), 0);
  std::string text(out->GetSize(), '\0');
  out->Seek(0);
  out->Read(text.data(), static_cast<std::uint32_t>(text.size()));
  return text;
}

// dir_ holds the files of the sample system database for this test.
class ScenarioCheck : public ScriptTest {
 protected:
  TempDir dir_;
};

// Checks every command row of the sample project. No database may change, the view may not be
// called, and nothing may be logged.
TEST_F(ScenarioCheck, CheckingEveryCommandRowOfTheSampleChangesNoDatabase) {
  ref_ptr<IKCDBNode> system = MakeSampleSystemDB(dir_.str());
  ASSERT_EQ(s_->Initialize(system.GetPointer(), true), S_OK);
  ref_ptr<RecordingView> view(new RecordingView());
  s_->SetView(view.GetPointer());
  ASSERT_EQ(s_->GoLabel("__label_0__"), S_OK);
  // Every row of every file, label rows entered as the check enters them; commands checked.
  auto walk = [&](bool check) {
    int commands = 0;
    for (auto& [index, file] : s_->Files()) {
      EXPECT_EQ(s_->CallStack().size(), 1u);
      if (s_->CallStack().size() != 1u) return commands;
      ExecutionFrame& frame = s_->CallStack().back();
      frame.file = file;
      frame.label = *s_->FindLabel("__label_" + std::to_string(index) + "__");
      for (std::int32_t row = 1; row < FrameRowCount(s_->CallStack().back()); ++row) {
        s_->CallStack().back().row = row;
        const std::int32_t kind = s_->ClassifyLine();
        if (kind == 1) s_->HandleMarkerLine();
        if (kind != 2 || !check) continue;
        ++commands;
        EXPECT_EQ(s_->ExecuteCommand(true), 1) << file->name << " row " << row;
        EXPECT_EQ(s_->CallStack().size(), 1u) << file->name << " row " << row;
        if (s_->CallStack().size() != 1u) return commands;
      }
    }
    return commands;
  };
  // A first walk records the read marks of entering the labels: the check itself must add none.
  walk(false);
  const std::string local = Dump(s_->GetLocalCDB());
  const std::string global = Dump(s_->GetGlobalCDB());
  const std::string table = Dump(s_->GetTableCDB());
  const int commands = walk(true);
  // More than 10 commands shows the walk really reached command rows.
  EXPECT_GT(commands, 10);
  EXPECT_EQ(Dump(s_->GetLocalCDB()), local);
  EXPECT_EQ(Dump(s_->GetGlobalCDB()), global);
  EXPECT_EQ(Dump(s_->GetTableCDB()), table);
  EXPECT_TRUE(view->calls.empty());
  EXPECT_EQ(LogText(), "");
}

}  // namespace
