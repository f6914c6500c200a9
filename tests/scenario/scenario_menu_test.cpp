// Choice menus and jump menus in run mode (through the recording view) and in check mode, and
// the runner's transcripts of the sample game.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/text_codec.h"
#include "tests/scenario/run_fixture.h"
#include "tests/support/test_files.h"

namespace {

// The menu node of the n-th ShowMenu as "title|id:show:text>jump:flag,..." in the order ids.
std::string MenuOf(const RecordingView& view, std::size_t n) {
  // n counts ShowMenu calls only, from zero; "<no menu>" means fewer than n+1 menus were shown.
  std::size_t seen = 0;
  for (const RecordingView::Call& c : view.calls)
    if (c.op == "ShowMenu" && seen++ == n) return c.node;
  return "<no menu>";
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

class ScenarioMenu : public RunTest {
 protected:
  // Plays label a of the rows, choosing the ids in order.
  void PlayMenu(const std::vector<std::string>& rows, std::deque<std::int32_t> choices) {
    // Clearing the files makes the new rows load again as "main" at index 0. Clearing the shown
    // pages and the view's calls keeps earlier plays out of this case. The queued choices answer
    // the ShowMenus in order, and play starts at label a.
    ScenarioTestAccess::ClearFiles(*s_);
    shown_.clear();
    view_->calls.clear();
    ASSERT_EQ(Load(rows), S_OK);
    view_->menuChoices = std::move(choices);
    PlayFrom("a");
  }
};

TEST_F(ScenarioMenu, AChoiceJumpsToTheChosenItemsLabelWithTheItemsInTheNode) {
  // Item 2 passes 0 as its fourth parameter, so it is hidden but still stored in the node. Choice
  // 1 jumps to *left, skips "after", and runs on into *right because a sub-label does not end its
  // top label.
  PlayMenu({"1,@a", "2,\"$menu_begin 選択,p\"", "↓,\"$menu_item 1,左へ,left\"", "↓,\"$menu_item 2,右へ,right,0\"",
            "↓,$menu_end", "3,,after", "4,*left", "5,,L5", "6,*right", "7,,R7"},
           {1});
  EXPECT_EQ(Shown(), "-|L5|R7");
  const std::string menu = MenuOf(*view_, 0);
  for (const char* part : {"title", "選択", "param", "左へ", "left", "右へ", "right"}) EXPECT_TRUE(Has(menu, part)) << part;
  EXPECT_EQ(app_->frames, 4);  // the play's three and the menu's one
  EXPECT_EQ(LogText(), "");
}

TEST_F(ScenarioMenu, TheMenuNodeHoldsWhatTheBlockSays) {
  // Setting labels/a.left marks that target as read, so only the items jumping to left carry
  // jumpflag 1.
  global_->GetOrCreateLong("labels/a.left")->Set(4);
  ASSERT_EQ(Load({"1,@a", "2,$menu_begin", "↓,$menu_disable 1", "↓,\"$menu_item 1,A,left\"",
                  "↓,\"$menu_item 2,B,right,0\"", "↓,\"$menu_item 3,C,right\"", "↓,$menu_disable 3",
                  "↓,\"$menu_item 2,B2,left\"", "↓,$menu_item 9", "↓,$menu_end", "3,*left", "4,*right"}),
            S_OK);
  std::string got;
  // A minimal view that answers every call with success or 1. Its ShowMenu records the order and
  // the text, jump, flag and show value of items 1 to 3.
  struct Inspect final : KivoRefObject<IKScenarioView> {
    std::string* out;
    explicit Inspect(std::string* o) : out(o) {}
    HRESULT BeginRun(IKScenario*) override { return S_OK; }
    HRESULT EndRun() override { return S_OK; }
    HRESULT WriteSaveInfo(IKCDBNode*) override { return S_OK; }
    std::int32_t ShowPage() override { return 1; }
    std::int32_t ShowMenu(IKCDBNode* m) override {
      auto* order = static_cast<IKCDBDataLongArray*>(m->GetData("menu_info/order"));
      for (std::int32_t i = 0; i < order->GetCount(); ++i) *out += std::to_string(order->Get(i)) + " ";
      for (int id : {1, 2, 3}) {
        const std::string item = "menu_item/" + std::to_string(id) + "/";
        *out += "|" + std::to_string(id) + ":" + Str(m, item + "text") + ">" + Str(m, item + "jump") + " flag " +
                Num(m, item + "jumpflag") + " show " + Num(m, item + "show");
      }
      // The answer goes back through the node's "result/id"; returning 1 lets the play continue.
      m->GetOrCreateLong("result/id")->Set(3);
      return 1;
    }
    HRESULT CheckPage(IKScenario*, IKCDBNode*, IKStream*) override { return S_OK; }
    std::int32_t OnScriptCommand(IKCDBNode*) override { return 1; }
    HRESULT OpenHistory(IKCDBNode*, std::int32_t) override { return S_OK; }
    HRESULT OnConfigApplied() override { return S_OK; }
  };
  ref_ptr<Inspect> inspect(new Inspect(&got));
  ASSERT_EQ(s_->Go("a"), S_OK);
  ASSERT_EQ(s_->Play(inspect.Get()), S_OK);
  // A disable before its item is overwritten, one after it holds; the later duplicate wins and
  // its id stands twice in the order; only the read target carries the flag.
  EXPECT_EQ(got, "1 2 3 2 |1:A>left flag 1 show 1|2:B2>left flag 1 show 1|3:C>right flag 0 show 2");
  EXPECT_NE(LogText().find("$menu_item:パラメータが異常です"), std::string::npos);
}

TEST_F(ScenarioMenu, ARecollectionRunListsOnlyReadTargetsAndEndsWhenNoneIsLeft) {
  const std::vector<std::string> rows = {"1,@a", "2,$menu_begin", "↓,\"$menu_item 1,A,left\"", "↓,\"$menu_item 2,B,right\"",
                                         "↓,$menu_end", "3,,after", "4,*left", "5,,L5", "6,*right", "7,,R7"};
  ASSERT_EQ(Load(rows), S_OK);
  global_->GetOrCreateLong("labels/a.right")->Set(6);
  view_->menuChoices = {2};
  // RunLabel with false offers only items whose target label is marked read: with labels/a.right
  // set, the menu holds right alone, and choosing 2 shows R7.
  ASSERT_EQ(s_->RunLabel(view_.Get(), "a", false), S_OK);
  const std::string menu = MenuOf(*view_, 0);
  EXPECT_TRUE(Has(menu, "right")) << menu;
  EXPECT_FALSE(Has(menu, "left")) << menu;
  EXPECT_EQ(Shown(), "-|R7");

  // With no read marks left, no item qualifies. The run ends at the menu without calling ShowMenu
  // and empties "exit/code".
  global_->DeleteNode("labels");
  view_->calls.clear();
  shown_.clear();
  system_->GetOrCreateString("exit/code")->Set("x");
  ASSERT_EQ(s_->RunLabel(view_.Get(), "a", false), S_OK);
  EXPECT_EQ(MenuOf(*view_, 0), "<no menu>");
  EXPECT_EQ(Shown(), "-");  // the scenario ended at the menu
  EXPECT_EQ(Str(system_.GetPointer(), "exit/code"), "");
}

TEST_F(ScenarioMenu, AMenuWithNothingToPickIsReportedAndEndsTheRunWithoutWaitingOnTheView) {
  struct Case {
    const char* what;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"all hidden", {"↓,\"$menu_item 1,A,l,0\"", "↓,\"$menu_item 2,B,l,0\""}},
      {"all disabled", {"↓,\"$menu_item 1,A,l\"", "↓,\"$menu_item 2,B,l\"", "↓,$menu_disable 1", "↓,$menu_disable 2"}},
      {"hidden and disabled", {"↓,\"$menu_item 1,A,l,0\"", "↓,\"$menu_item 2,B,l\"", "↓,$menu_disable 2"}},
  };
  // Each arrangement leaves no item both shown and enabled. ShowMenu is never called, the run
  // ends, "exit/code" is emptied, and exactly one line is logged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> rows = {"1,@a", "2,$menu_begin"};
    rows.insert(rows.end(), c.items.begin(), c.items.end());
    rows.insert(rows.end(), {"↓,$menu_end", "3,,after", "4,*l", "5,,L5"});
    ClearLog();
    system_->GetOrCreateString("exit/code")->Set("x");
    PlayMenu(rows, {1});
    EXPECT_EQ(MenuOf(*view_, 0), "<no menu>");
    EXPECT_EQ(Shown(), "-");
    EXPECT_TRUE(s_->IsEnded());
    EXPECT_EQ(Str(system_.GetPointer(), "exit/code"), "");
    // The prefix places the block's end row on the menu's line; the message names its label.
    const std::string endRow = std::to_string(rows.size() - 3);
    EXPECT_EQ(LogText(), "[main(" + endRow + "):2] $menu_begin:選択できる項目がありません(a)\r\n");
  }
}

TEST_F(ScenarioMenu, BadAnswersAndBrokenBlocksAreReportedAndTheRunGoesOn) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::deque<std::int32_t> choices;
    const char* shown;
    const char* message;
  };
  // In every case the error is logged and play goes on. With no queued choice ("no result") or an
  // unknown id the run falls to "after". A block cut off by a new line number runs on; one cut off
  // by "&s" ends with label a. A plain text row inside the block is not shown and logs nothing.
  const Case cases[] = {
      {"no result", {"1,@a", "2,$menu_begin", "↓,\"$menu_item 1,A,l\"", "↓,$menu_end", "3,,after", "4,*l", "5,,L5"},
       {}, "-|after|L5", "$menu_end:メニューからの戻り値が異常です(1)"},
      {"unknown id", {"1,@a", "2,$menu_begin", "↓,\"$menu_item 1,A,l\"", "↓,$menu_end", "3,,after", "4,*l", "5,,L5"},
       {7}, "-|after|L5", "$menu_end:メニューからの戻り値が異常です(0)"},
      {"block broken", {"1,@a", "2,$menu_begin", "↓,\"$menu_item 1,A,l\"", "3,,after", "4,*l", "5,,L5"},
       {1}, "-|after|L5", "$menu_begin:同一の行番号である必要があります"},
      {"block at the label's end", {"1,@a", "2,$menu_begin", "↓,\"$menu_item 1,A,l\"", "3,&s", "4,,S4"},
       {1}, "-", "$menu_begin:同一の行番号である必要があります"},
      {"not at the line top", {"1,@a", "↓,$menu_begin", "↓,\"$menu_item 1,A,l\"", "↓,$menu_end", "2,*l", "3,,L3"},
       {1}, "-|L3", "$menu_begin:このコマンドはライントップである必要があります"},
      {"text in the block", {"1,@a", "2,$menu_begin", "↓,,T", "↓,\"$menu_item 1,A,l\"", "↓,$menu_end", "3,*l", "4,,L4"},
       {1}, "-|L4", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    PlayMenu(c.rows, c.choices);
    EXPECT_EQ(Shown(), c.shown);
    if (c.message)
      EXPECT_NE(LogText().find(c.message), std::string::npos) << LogText();
    else
      EXPECT_EQ(LogText(), "");
  }
}

TEST_F(ScenarioMenu, AJumpMenuBranchesOnTheVariableAndShowsItselfOnlyInDebug) {
  const std::vector<std::string> rows = {"1,@a",
                                         "2,$jump_begin",
                                         "↓,\"$jump_item 1,A,l1\"",
                                         "↓,\"$jump_item 2,B,l2\"",
                                         "↓,$jump_end",
                                         "3,,none",
                                         "4,*l1",
                                         "5,,L1",
                                         "6,*l2",
                                         "7,,L2"};
  struct Case {
    std::int32_t jump;
    int debug;  // -1: not declared
    std::deque<std::int32_t> choices;
    const char* shown;
  };
  const Case cases[] = {
      {2, -1, {}, "-|L2"},       {9, -1, {}, "-|none|L1|L2"}, {2, 0, {}, "-|L2"},
      {2, 1, {1}, "-|L1|L2"},    {2, 1, {99999}, "-|L2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.jump << " debug " << c.debug);
    // Once a case declares %debug%, the later cases keep it declared; the cases are ordered so the
    // -1 cases come first.
    if (c.debug >= 0) Declare("%debug%", c.debug);
    s_->SetVariable("%jump%", c.jump);
    PlayMenu(rows, c.choices);
    EXPECT_EQ(Shown(), c.shown);
    const std::string menu = MenuOf(*view_, 0);
    if (c.debug == 1) {
      EXPECT_TRUE(Has(menu, "99999")) << menu;
      EXPECT_TRUE(Has(menu, "フラグの状態に従う(2)")) << menu;
    } else {
      EXPECT_EQ(menu, "<no menu>");
    }
  }
  EXPECT_EQ(LogText(), "");
}

TEST_F(ScenarioMenu, CheckModeReadsTheBlockByRowAndStopsAtTheFilesLastRow) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::int32_t result;
    std::vector<const char*> messages;
  };
  const Case cases[] = {
      {"whole", {"1,@a", "2,$menu_begin", "↓,\"$menu_item 1,A,a\"", "↓,$menu_disable 1", "↓,$menu_end"}, 1, {}},
      {"foreign rows", {"1,@a", "2,$menu_begin", "↓,,T", "3,$go a", "↓,$menu_end"}, 1,
       {"$menu_begin...$menu_end 使用できないコマンドが存在します()", "$menu_begin:同一の行番号である必要があります",
        "使用できないコマンドが存在します($go)"}},
      {"no end", {"1,@a", "2,$menu_begin", "↓,\"$menu_item 1,A,a\""}, 0, {"$menu_begin:同一の行番号である必要があります"}},
      {"jump", {"1,@a", "2,$jump_begin", "↓,\"$jump_item 1,A,a\"", "↓,$menu_item 1", "↓,$jump_end"}, 1,
       {"$jump_begin...$jump_end 使用できないコマンドが存在します($menu_item)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScenarioTestAccess::ClearFiles(*s_);
    ClearLog();
    ASSERT_EQ(Load(c.rows), S_OK);
    // Advance stands on the block's first row. ExecuteCommand(true) reads the block row by row and
    // leaves the frame where it was. It returns 0 when the file ends before the end command, and
    // it reports rows of other commands or other line numbers.
    ASSERT_EQ(s_->GoLabel("a"), S_OK);
    s_->Advance();
    const std::string where = Where();
    s_->ClassifyLine();
    EXPECT_EQ(s_->ExecuteCommand(true), c.result);
    EXPECT_EQ(Where(), where);  // nothing moved
    for (const char* m : c.messages) EXPECT_NE(LogText().find(m), std::string::npos) << m << "\n" << LogText();
    if (c.messages.empty()) {
      EXPECT_EQ(LogText(), "");
    }
  }
}

// The runner plays the sample game; each transcript is compared whole with its golden file.
// After a change of the sample, regenerate the three files with
//   tests/scenario/golden/regenerate-transcripts.sh build/release
TEST(ScenarioTranscript, TheRunnerPlaysTheSampleToEachEnding) {
  // Runs the tool for each ending with stdin from /dev/null and compares the whole output with the
  // golden file. On a difference it writes "<name>.actual.txt" beside the golden file and fails.
  for (int choice : {1, 2, 3}) {
    SCOPED_TRACE(choice);
    const std::string name = "sample-choose" + std::to_string(choice);
    int code = -1;
    const std::string out = RunCommand(std::string(KIVO_SCENARIO_TOOL) + " play " + KIVO_SAMPLE_DATA_DIR +
                                           " --choose " + std::to_string(choice) + " </dev/null",
                                       &code);
    EXPECT_EQ(code, 0);
    const std::filesystem::path golden = std::filesystem::path(KIVO_SCENARIO_GOLDEN_DIR) / (name + ".txt");
    const std::string expected = ReadWholeFile(golden);
    EXPECT_FALSE(expected.empty()) << golden;
    if (out != expected) {
      const auto actual = std::filesystem::path(KIVO_SCENARIO_GOLDEN_DIR) / (name + ".actual.txt");
      WriteWholeFile(actual, out);
      ADD_FAILURE() << "transcript differs; the actual one is in " << actual;
    }
  }
}

// A save after the third page, loaded by a second run, plays the same tail as the run that never
// stopped: after the redraw it goes on from the last page whose row is not a continuation row
// (the snapshot is taken there), which is the third page or one before it.
TEST(ScenarioTranscript, ARunLoadedFromASaveMidwayPlaysTheSameTail) {
  const std::string tool = KIVO_SCENARIO_TOOL;
  const std::string data = KIVO_SAMPLE_DATA_DIR;
  // The process id in the folder name keeps concurrent runs apart.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kivo-saveat-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string save = (dir / "page3.sav").string();
  int code = -1;
  const std::string whole = RunCommand(tool + " play " + data + " --choose 1 </dev/null", &code);
  ASSERT_EQ(code, 0);
  const std::string first = RunCommand(tool + " play " + data + " --choose 1 --save-at 3 " + save + " </dev/null", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(first, whole);  // saving changes nothing of the run
  ASSERT_TRUE(std::filesystem::exists(save));

  // Where the second and the fourth page of the whole run begin.
  std::vector<std::size_t> pages;
  // Each entry is the offset just after the newline that starts a "page " line, so pages[1] and
  // pages[3] are the second and fourth pages whose line follows a newline.
  for (std::size_t at = whole.find("\npage "); at != std::string::npos; at = whole.find("\npage ", at + 1))
    pages.push_back(at + 1);
  ASSERT_GE(pages.size(), 4u) << whole;
  const std::string loaded = RunCommand(tool + " play " + data + " --load " + save + " --choose 1 </dev/null", &code);
  EXPECT_EQ(code, 0);
  // The loaded run first prints "redraw\n" (7 characters); the rest must be a suffix of the whole
  // run.
  ASSERT_EQ(loaded.compare(0, 7, "redraw\n"), 0) << loaded;
  const std::string tail = loaded.substr(7);
  // A tail no longer than whole.size() - pages[1] starts at or after the second page. One longer
  // than whole.size() - pages[3] starts before the fourth page, so the third page is replayed.
  ASSERT_LE(tail.size(), whole.size() - pages[1]) << loaded;  // not from before the second page
  EXPECT_GT(tail.size(), whole.size() - pages[3]) << loaded;  // the third page is shown again
  EXPECT_EQ(whole.substr(whole.size() - tail.size()), tail);
  EXPECT_EQ(tail.compare(0, 5, "page "), 0) << tail;

  // A damaged save is refused with one line and status 2; --load does not take --label.
  { std::ofstream(dir / "bad.sav") << "not a save"; }
  RunCommand(tool + " play " + data + " --load " + (dir / "bad.sav").string() + " </dev/null >/dev/null 2>&1", &code);
  EXPECT_EQ(code, 2);
  RunCommand(tool + " play " + data + " --load " + save + " --label 00_01 </dev/null >/dev/null 2>&1", &code);
  EXPECT_EQ(code, 2);
  RunCommand(tool + " play " + data + " --save-at 0 " + save + " </dev/null >/dev/null 2>&1", &code);
  EXPECT_EQ(code, 2);
  std::filesystem::remove_all(dir);
}

TEST(ScenarioTranscript, TheRunnerStopsWithoutAChoiceAndRefusesBadInput) {
  int code = -1;
  const std::string tool = KIVO_SCENARIO_TOOL;
  const std::string out = RunCommand(tool + " play " + KIVO_SAMPLE_DATA_DIR + " </dev/null", &code);
  // Without a choice and with empty stdin the run stops with status 3, and its last line is "stop
  // no-choice\n" (15 characters).
  EXPECT_EQ(code, 3);
  EXPECT_TRUE(out.size() >= 15 && out.compare(out.size() - 15, 15, "stop no-choice\n") == 0) << out;

  RunCommand("printf '2\\n' | " + tool + " play " + KIVO_SAMPLE_DATA_DIR + " > /dev/null", &code);
  EXPECT_EQ(code, 0);  // the choice from standard input

  for (const std::string& args : {std::string("play /nonexistent-folder"), "play " + std::string(KIVO_SAMPLE_DATA_DIR) +
                                                                                 " --label nowhere",
                                  "play " + std::string(KIVO_SAMPLE_DATA_DIR) + " --choose 1,x"}) {
    SCOPED_TRACE(args);
    // "2>&1 >/dev/null" sends stderr into the captured output and throws stdout away, so only the
    // error text is counted.
    const std::string err = RunCommand(tool + " " + args + " 2>&1 >/dev/null </dev/null", &code);
    EXPECT_EQ(code, 2);
    // One line of the runner's own (the engine may add its notes).
    std::size_t lines = 0;
    // Counts each "kivo-scenario: " prefix; exactly one is expected per refused command line.
    for (std::size_t at = 0; (at = err.find("kivo-scenario: ", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 1u) << err;
  }
}

TEST(ScenarioTranscript, CommandsForTheSceneAndScriptErrorsStandWhereTheyHappen) {
  TempDir dir;
  WriteWholeFile(dir.path() / "scenario" / "_project.csv", "%filename%\r\nmain\r\n");
  WriteWholeFile(dir.path() / "scenario" / "main.csv",
                 "%line%,%seq%,%text%,%name%\r\n1,@00_01,,\r\n2,\"$f3_logic_main a,\"\"b c\"\"\",,\r\n"
                 "3,$go nowhere,,\r\n4,,テキスト,名前\r\n5,$exit ravela,,\r\n");
  int code = -1;
  // Run from the folder itself: nothing may appear in it but the project.
  const std::string out =
      RunCommand("cd " + dir.str() + " && " + KIVO_SCENARIO_TOOL + " play " + dir.str() + " </dev/null", &code);
  EXPECT_EQ(code, 0);
  const std::string expected =
      "redraw\n"
      "command $f3_logic_main a,b c\n"
      "error [main(3):3] go:指定ラベルが見つからない:(nowhere);\n"
      "page 00_01:4\n"
      "  bg 0\n"
      "  music 0 0 \n"
      "  name 名前\n"
      "  text テキスト\n"
      "exit ravela\n";
  // The expected text is compared in UTF-8, as printed.
  EXPECT_EQ(out, plat::Cp932ToUtf8(expected));
  std::size_t entries = 0;
  // Only the two CSV files may exist, so running inside the project folder writes no save or other
  // file there.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 2u);

  // With a save folder the global data is written there.
  std::filesystem::create_directories(dir.path() / "save");
  RunCommand(std::string(KIVO_SCENARIO_TOOL) + " play " + dir.str() + " --save-dir " + dir.str() + "/save </dev/null",
             &code);
  EXPECT_EQ(code, 0);
  // With "--save-dir" the global data lands in that folder as "data0000.sav".
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "save" / "data0000.sav"));
}
