// Variables, definitions, number arguments, read marks, continual effects, history and requests.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/data/cdb_node.h"
#include "tests/scenario/recording_view.h"
#include "tests/scenario/scenario_fixture.h"

namespace {

using ScenarioStateTest = ScenarioTest;

// Message template with a single %s slot, which Undefined fills so that tests compare against the
// exact text the scenario reports.
constexpr const char* kUndefined = "定義されていない変数が参照されました(%s)";

// Replaces only the first "%s", and the template holds exactly one. For example, Undefined("nope")
// yields the template with "nope" in place of %s.
std::string Undefined(const std::string& name) {
  std::string text = kUndefined;
  return text.replace(text.find("%s"), 2, name);
}

// Returns -999 when the node is null, the path is missing or the entry is not a Long, so tests can
// tell an absent value from a stored zero.
std::int32_t LongAt(IKCDBNode* node, const std::string& path) {
  IKCDBData* d = node ? node->GetData(path.c_str()) : nullptr;
  return d && d->GetType() == KIVO_CDB_LONG ? static_cast<IKCDBDataLong*>(d)->Get() : -999;
}

std::string TextAt(IKCDBNode* node, const std::string& path) {
  IKCDBData* d = node ? node->GetData(path.c_str()) : nullptr;
  return d && d->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(d)->Get() : "<none>";
}

// text/name is written only when a name is given, so pages built without one carry text/text
// alone.
ref_ptr<IKCDBNode> PageWith(const std::string& text, const std::string& name = "") {
  ref_ptr<IKCDBNode> page = CreateCDBNode();
  page->GetOrCreateString("text/text")->Set(text.c_str());
  if (!name.empty()) page->GetOrCreateString("text/name")->Set(name.c_str());
  return page;
}

// --- Variables ---

TEST_F(ScenarioStateTest, PlainNamesReadLocalFirstAndDollarNamesGlobalFirst) {
  // The second argument selects the local (true) or global (false) database. "x" and "$x" are each
  // declared in both with different values, so the reads below show which database wins.
  s_->DeclareVariable("x", true, 1, true);
  s_->DeclareVariable("x", false, 2, true);
  s_->DeclareVariable("$x", true, 4, true);
  s_->DeclareVariable("$x", false, 3, true);
  s_->DeclareVariable("g", false, 5, true);
  // A plain name prefers the local copy (1 over 2), a "$" name prefers the global copy (3 over 4),
  // and "g", which exists only globally, is still found from a plain name.
  EXPECT_EQ(s_->GetVariable("x"), 1);
  EXPECT_EQ(s_->GetVariable("$x"), 3);
  EXPECT_EQ(s_->GetVariable("g"), 5);

  // Writes follow the same order as reads. Plain x changes the local copy to 7 and leaves the
  // global 2; $x changes the global copy to 8 and leaves the local 4.
  ASSERT_EQ(s_->SetVariable("x", 7), S_OK);
  ASSERT_EQ(s_->SetVariable("$x", 8), S_OK);
  EXPECT_EQ(LongAt(s_->GetLocalCDB(), "flags/x"), 7);
  EXPECT_EQ(LongAt(s_->GetGlobalCDB(), "flags/x"), 2);
  EXPECT_EQ(LongAt(s_->GetGlobalCDB(), "flags/$x"), 8);
  EXPECT_EQ(LongAt(s_->GetLocalCDB(), "flags/$x"), 4);
  // Only Longs are variables.
  s_->GetLocalCDB()->GetOrCreateString("flags/s")->Set("1");
  // "s" exists under flags but as a String, so it does not count as defined; the Long "g" does.
  EXPECT_FALSE(s_->IsVariableDefined("s"));
  EXPECT_TRUE(s_->IsVariableDefined("g"));
  EXPECT_TRUE(LogText().empty());
}

TEST_F(ScenarioStateTest, AnUndefinedReadIsAPrefixedScriptErrorAndReadsZero) {
  // The frame supplies the "[main(3):2] " prefix, which both the log line and the error box carry;
  // only the log adds "\r\n".
  PushFrame("main", 3, 2, "00_01");
  // An undefined read does not fail; it yields 0 after reporting.
  EXPECT_EQ(s_->GetVariable("nope"), 0);
  const std::string text = "[main(3):2] " + Undefined("nope");
  EXPECT_EQ(LogText(), text + "\r\n");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Error");
  EXPECT_EQ(boxes_[0].text, text);
}

TEST_F(ScenarioStateTest, AnUndefinedWriteShowsABoxOnlyAndCreatesNothing) {
  PushFrame("main", 3, 2, "00_01");
  // Unlike a read, an undefined write returns E_FAIL, logs nothing, shows the message without a
  // frame prefix and creates no entry in either database.
  EXPECT_EQ(s_->SetVariable("nope", 1), E_FAIL);
  EXPECT_TRUE(LogText().empty());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Undefined("nope"));
  EXPECT_FALSE(s_->IsVariableDefined("nope"));
  EXPECT_EQ(s_->GetLocalCDB()->GetData("flags/nope"), nullptr);
  EXPECT_EQ(s_->GetGlobalCDB()->GetData("flags/nope"), nullptr);
}

TEST_F(ScenarioStateTest, DeclaringWithoutOverwriteKeepsTheValueButSetsTheTemplate) {
  // With overwrite false the live value stays 3 while the template receives 5. ResetLocalVariables
  // then copies the template back, so x becomes 5.
  s_->DeclareVariable("x", true, 3, true);
  EXPECT_TRUE(s_->DeclareVariable("x", true, 5, false));
  EXPECT_EQ(s_->GetVariable("x"), 3);
  EXPECT_EQ(LongAt(s_->GetLocalTemplateCDB(), "flags/x"), 5);
  ASSERT_EQ(s_->ResetLocalVariables(), S_OK);
  EXPECT_EQ(s_->GetVariable("x"), 5);
  // Globals have no template.
  s_->DeclareVariable("g", false, 1, true);
  EXPECT_EQ(LongAt(s_->GetLocalTemplateCDB(), "flags/g"), -999);
}

TEST_F(ScenarioStateTest, LocalDeclarationsComeFromTheSystemAndTheProjectsLocalTable) {
  // Project table entries: only Longs under variable/local are declared. The global entry and the
  // String are skipped, and the pre-existing "old" must vanish.
  table_->GetOrCreateLong("variable/local/a")->Set(4);
  table_->GetOrCreateLong("variable/global/g")->Set(1);
  table_->GetOrCreateString("variable/local/s")->Set("x");
  s_->GetLocalCDB()->GetOrCreateLong("flags/old")->Set(1);
  ASSERT_EQ(s_->DeclareLocalVariables(), S_OK);
  // The live local database and its template must end up with identical contents: the two system
  // flags at 0 plus the project's Long "a".
  for (IKCDBNode* db : {s_->GetLocalCDB(), s_->GetLocalTemplateCDB()}) {
    EXPECT_EQ(LongAt(db, "flags/%cmp_flag%"), 0);
    EXPECT_EQ(LongAt(db, "flags/%jump%"), 0);
    EXPECT_EQ(LongAt(db, "flags/a"), 4);
    EXPECT_EQ(LongAt(db, "flags/g"), -999);
    EXPECT_EQ(db->GetData("flags/s"), nullptr);
    EXPECT_EQ(db->GetData("flags/old"), nullptr);  // a new local database
  }
}

TEST_F(ScenarioStateTest, NumberArgumentsReadAsNumbersOrVariables) {
  s_->DeclareVariable("abc", true, 9, true);
  s_->DeclareVariable("7x", true, 70, true);
  struct Row {
    const char* text;
    std::int32_t value;
    bool reported;
  };
  // A sign and digits are read up to the first non-digit ("-12abc" gives -12), and a bare sign
  // gives 0 silently. Text starting with a digit is a number even if it names a variable ("7x"
  // gives 7, not 70). Other text is looked up as a variable, so "" and " 5" report undefined.
  // Overflow clamps to INT_MAX or INT_MIN.
  const Row rows[] = {
      {"-12abc", -12, false},  {"+", 0, false},          {"+7", 7, false},
      {"-", 0, false},         {"abc", 9, false},        {"7x", 7, false},
      {"", 0, true},           {" 5", 0, true},          {"99999999999", INT_MAX, false},
      {"-99999999999", INT_MIN, false},
  };
  for (const Row& r : rows) {
    log_->Reset();
    // The log is reset per row, so the reported check sees only that row's output.
    EXPECT_EQ(s_->ParseNumberOrVariable(r.text), r.value) << r.text;
    EXPECT_EQ(!LogText().empty(), r.reported) << r.text;
  }
  log_->Reset();
  s_->ParseNumberOrVariable(" 5");
  // No frame is pushed in this test, so the logged line is the bare message plus "\r\n".
  EXPECT_EQ(LogText(), Undefined(" 5") + "\r\n");
}

TEST_F(ScenarioStateTest, DefinitionsAreReplacedByTheLocalOrProjectValue) {
  table_->GetOrCreateString("define/HERO")->Set("ジョリン");
  table_->GetOrCreateString("define/X")->Set("table");
  table_->GetOrCreateString("define/R")->Set("<!HERO>");
  table_->GetOrCreateString("define/ソ")->Set("so");  // a trail byte 0x5C in the name
  table_->GetOrCreateLong("define/N")->Set(1);
  // A local definition of X shadows the project's, as the "<!X>" row shows.
  s_->GetLocalCDB()->GetOrCreateString("define/X")->Set("local");
  struct Row {
    const char* text;
    const char* expected;
  };
  // Whitespace around the whole text is trimmed ("\t\r\n" becomes empty), and spaces around the
  // name inside a marker are ignored. An unclosed marker takes the rest of the text as the name.
  // "< !HERO>" is not a marker, and "%" sequences pass through untouched.
  const Row rows[] = {
      {"  a<!  HERO  >b  ", "aジョリンb"},
      {"<!X>", "local"},
      {"<!missing>", "[置き換えエラー]"},
      {"<!N>", "[置き換えエラー]"},  // not a String
      {"x<!HERO", "xジョリン"},
      {"<!R>", "<!HERO>"},  // values are not scanned again
      {"<!ソ>!", "so!"},
      {"<!HERO><!HERO>", "ジョリンジョリン"},
      {"< !HERO>", "< !HERO>"},
      {"100%s%n", "100%s%n"},
      {"\t\r\n", ""},
      {"abc\x83", "abc\x83"},  // a lone lead byte at the end stays
  };
  // Missing or non-String definitions produce an inline error text rather than a log entry, so the
  // log stays empty.
  for (const Row& r : rows) EXPECT_EQ(s_->ReplaceDefines(r.text), r.expected) << r.text;
  EXPECT_TRUE(LogText().empty());
}

TEST_F(ScenarioStateTest, ReadMarksCountALabelReadUpToTheHighestLineShown) {
  struct Row {
    std::int32_t mark;  // -1: none stored
    std::int32_t line;
    bool read;
    std::int32_t after;
  };
  // Each row is {mark, line, read, after}. A line at or below a positive mark is read and leaves
  // the mark alone (50/10, 50/50). A higher line is unread and raises the mark (50/60 gives 60). A
  // stored 0 or no mark counts as unread, and the line shown becomes the mark.
  const Row rows[] = {{0, 0, false, 0}, {50, 10, true, 50}, {50, 50, true, 50}, {50, 60, false, 60}, {-1, 5, false, 5}};
  for (const Row& r : rows) {
    s_->CallStack().clear();
    // The mark key combines the frame's file and label, "00_01.a", so each row starts with no
    // marks at all.
    global_->DeleteNode("labels");
    if (r.mark >= 0) global_->GetOrCreateLong("labels/00_01.a")->Set(r.mark);
    PushFrame("main", 1, r.line, "00_01", "a");
    EXPECT_EQ(s_->IsLabelRead(), r.read) << r.mark << "/" << r.line;
    EXPECT_EQ(LongAt(global_.GetPointer(), "labels/00_01.a"), r.after) << r.mark << "/" << r.line;
  }
  s_->CallStack().clear();
  // With an empty call stack there is no label, so nothing counts as read.
  EXPECT_FALSE(s_->IsLabelRead());
}

// --- Continual effects ---

TEST_F(ScenarioStateTest, ContinualEffectsAreAddedAsCopiesReplacedRemovedAndMarked) {
  ref_ptr<IKCDBNode> effect = NewNode();
  effect->GetOrCreateString("command")->Set("s_fade");
  // The effect is stored as a copy: changing the source node afterwards leaves the page's entry at
  // "s_fade".
  ASSERT_EQ(s_->AddContinualEffect("e", effect.GetPointer()), S_OK);
  effect->GetOrCreateString("command")->Set("changed");
  IKCDBNode* page = s_->GetPageNode();
  EXPECT_EQ(TextAt(page, "effect/continual/e/command"), "s_fade");

  ref_ptr<IKCDBNode> other = NewNode();
  other->GetOrCreateLong("k")->Set(1);
  // Adding under an existing name replaces the whole entry: the old command is gone and only the
  // new key remains.
  s_->AddContinualEffect("e", other.GetPointer());
  EXPECT_EQ(TextAt(page, "effect/continual/e/command"), "<none>");
  EXPECT_EQ(LongAt(page, "effect/continual/e/k"), 1);

  // Marking sets sys/continual to 1. Marking a name with no entry creates nothing.
  s_->MarkContinualEffect("e");
  EXPECT_EQ(LongAt(page, "effect/continual/e/sys/continual"), 1);
  s_->MarkContinualEffect("none");
  EXPECT_EQ(page->GetNode("effect/continual/none"), nullptr);
  s_->RemoveContinualEffect("e");
  EXPECT_EQ(page->GetNode("effect/continual/e"), nullptr);
}

TEST_F(ScenarioStateTest, ScopeChangesKeepRestampOrDropContinualEffects) {
  struct Effect {
    const char* name;
    std::int32_t continual, level;
    const char* label;
    // Expected afterwards: present, and its stamp.
    bool kept;
    std::int32_t continualAfter, levelAfter;
    const char* labelAfter;
  };
  struct Case {
    int frames;  // frames on the stack, the top one in label "A"
    std::vector<Effect> effects;
  };
  // With two frames the scope is level 2, label "A". Lower levels stay untouched, and the same
  // level and label stays. Same level with another label, or a deeper level, is dropped unless
  // marked; a marked one is restamped to 2/"A" with its mark cleared. With no frames the scope is
  // 0/"", and a marked level-0 effect is restamped to that empty label.
  const Case cases[] = {
      {2,
       {{"lower", 0, 1, "Z", true, 0, 1, "Z"},
        {"same", 0, 2, "A", true, 0, 2, "A"},
        {"other_marked", 1, 2, "B", true, 0, 2, "A"},
        {"other", 0, 2, "B", false, 0, 0, ""},
        {"deeper", 0, 3, "A", false, 0, 0, ""},
        {"deeper_marked", 1, 3, "A", true, 0, 2, "A"}}},
      // No frame left: level 0 and the empty label.
      {0,
       {{"top", 0, 0, "", true, 0, 0, ""},
        {"named", 1, 0, "X", true, 0, 0, ""},
        {"deeper", 0, 1, "A", false, 0, 0, ""}}},
  };
  for (const Case& c : cases) {
    s_->CallStack().clear();
    // The stack level equals the frame count, and only the top frame is in label "A".
    for (int i = 0; i < c.frames; ++i) PushFrame("main", i, i, i + 1 == c.frames ? "A" : "outer");
    IKCDBNode* page = s_->GetPageNode();
    // Clears the previous case's effects so each case sees only its own.
    page->DeleteNode("effect/continual");
    for (const Effect& e : c.effects) {
      const std::string base = std::string("effect/continual/") + e.name + "/sys/";
      page->GetOrCreateLong((base + "continual").c_str())->Set(e.continual);
      page->GetOrCreateLong((base + "stack_level").c_str())->Set(e.level);
      page->GetOrCreateString((base + "label").c_str())->Set(e.label);
    }
    ASSERT_EQ(s_->UpdateContinualEffects(), S_OK);
    for (const Effect& e : c.effects) {
      const std::string base = std::string("effect/continual/") + e.name;
      IKCDBNode* node = page->GetNode(base.c_str());
      ASSERT_EQ(node != nullptr, e.kept) << c.frames << " " << e.name;
      if (!node) continue;
      EXPECT_EQ(LongAt(node, "sys/continual"), e.continualAfter) << e.name;
      EXPECT_EQ(LongAt(node, "sys/stack_level"), e.levelAfter) << e.name;
      EXPECT_EQ(TextAt(node, "sys/label"), e.labelAfter) << e.name;
    }
  }
}

// --- History ---

TEST_F(ScenarioStateTest, AnIncompletePageMergesTheNextIntoItsEntry) {
  // A page added as incomplete (false) takes the next page into its entry, giving "p1p2". The page
  // after that starts a new entry, entry 0 is the newest, and out-of-range indices give null.
  s_->AddHistory(PageWith("p1").GetPointer(), false);
  s_->AddHistory(PageWith("p2").GetPointer(), true);
  ASSERT_EQ(s_->GetHistoryCount(), 1);
  EXPECT_EQ(TextAt(s_->GetHistoryEntry(0), "text/text"), "p1p2");
  s_->AddHistory(PageWith("p3").GetPointer(), true);
  ASSERT_EQ(s_->GetHistoryCount(), 2);
  EXPECT_EQ(TextAt(s_->GetHistoryEntry(0), "text/text"), "p3");
  EXPECT_EQ(TextAt(s_->GetHistoryEntry(1), "text/text"), "p1p2");
  EXPECT_EQ(s_->GetHistoryEntry(2), nullptr);
  EXPECT_EQ(s_->GetHistoryEntry(-1), nullptr);
  // Entries are copies of the page.
  ref_ptr<IKCDBNode> page = PageWith("p4");
  s_->AddHistory(page.GetPointer(), true);
  page->GetOrCreateString("text/text")->Set("changed");
  EXPECT_EQ(TextAt(s_->GetHistoryEntry(0), "text/text"), "p4");
}

TEST_F(ScenarioStateTest, TheHistoryLimitDropsTheOldestAndZeroMeansNoLimit) {
  struct Case {
    std::int32_t limit;
    int pages;
    int expected;
  };
  for (const Case c : {Case{200, 201, 200}, Case{200, 200, 200}, Case{0, 250, 250}, Case{3, 5, 3}}) {
    // Setting the limits also empties the history, so each case starts from zero pages.
    s_->SetHistoryLimits(c.limit, 10);
    for (int i = 1; i <= c.pages; ++i) s_->AddHistory(PageWith("p" + std::to_string(i)).GetPointer(), true);
    ASSERT_EQ(s_->GetHistoryCount(), c.expected) << c.limit << "/" << c.pages;
    // For {3, 5}, entries run from "p5" at index 0 down to "p3" at index 2; p1 and p2 are dropped.
    EXPECT_EQ(TextAt(s_->GetHistoryEntry(0), "text/text"), "p" + std::to_string(c.pages));
    EXPECT_EQ(TextAt(s_->GetHistoryEntry(c.expected - 1), "text/text"),
              "p" + std::to_string(c.pages - c.expected + 1));
  }
  // Setting the limits clears the history and the merge mark.
  s_->AddHistory(PageWith("a").GetPointer(), false);
  // The pending merge from the incomplete "a" is cleared too, so "b" becomes its own entry.
  s_->SetHistoryLimits(200, 10);
  EXPECT_EQ(s_->GetHistoryCount(), 0);
  s_->AddHistory(PageWith("b").GetPointer(), true);
  EXPECT_EQ(TextAt(s_->GetHistoryEntry(0), "text/text"), "b");
}

TEST_F(ScenarioStateTest, ShowHistoryHandsTheViewANodeNewestFirstAndWritesItsDump) {
  s_->AddHistory(PageWith("old", "A").GetPointer(), true);
  s_->AddHistory(PageWith("new", "B").GetPointer(), true);
  // Without a view, ShowHistory still succeeds and writes the node dump to the debug output,
  // newest page included.
  ASSERT_EQ(s_->ShowHistory(), S_OK);  // no view: the dump only
  EXPECT_NE(debug_.find("- text=\"new\""), std::string::npos);

  ref_ptr<RecordingView> view(new RecordingView());
  s_->SetView(view.GetPointer());
  ASSERT_EQ(s_->ShowHistory(), S_OK);
  // With a view, exactly one OpenHistory call arrives with argument 0 and a node holding info/max,
  // info/num and copies of each entry under history/N, newest first.
  ASSERT_EQ(view->Ops(), std::vector<std::string>{"OpenHistory"});
  EXPECT_EQ(view->calls[0].arg, 0);
  ref_ptr<IKCDBNode> expected = NewNode();
  expected->GetOrCreateLong("info/max")->Set(2);
  expected->GetOrCreateLong("info/num")->Set(2);
  expected->GetOrCreateNode("history/0")->CopyFrom(s_->GetHistoryEntry(0));
  expected->GetOrCreateNode("history/1")->CopyFrom(s_->GetHistoryEntry(1));
  EXPECT_EQ(view->calls[0].node, NodeText(expected.GetPointer()));
  s_->SetView(nullptr);
}

// --- Requests ---

class ScriptedHandler final : public KivoRefObject<IKRequestHandler> {
 public:
  // Records the call, the scenario passed in, and whether a request is still pending or marked
  // running during the call. It then runs the optional action and returns answer, which
  // ProcessRequest passes back.
  std::int32_t Invoke(const char* name, const char* arg, IKScenario* scenario) override {
    seen.push_back(std::string(name) + "|" + arg);
    seenScenario = scenario;
    pendingInside = scenario->GetPendingRequest() != nullptr;
    runningInside = scenario->IsRequestRunning();
    if (action) action(scenario);
    return answer;
  }
  std::vector<std::string> seen;
  IKScenario* seenScenario = nullptr;
  bool pendingInside = false;
  bool runningInside = false;
  std::int32_t answer = 1;
  std::function<void(IKScenario*)> action;
};

TEST_F(ScenarioStateTest, RequestsWhileDisabledOrLockedLeaveThePendingRequestAsItWas) {
  ref_ptr<ScriptedHandler> handler(new ScriptedHandler());
  s_->RegisterSubObject("quit", handler.GetPointer());
  s_->RegisterSubObject("history", handler.GetPointer());

  // A request is taken when enabled, unlocked and nothing blocks it; a null argument is accepted.
  s_->Request("history", nullptr);
  ASSERT_STREQ(s_->GetPendingRequest(), "history");
  // While requests are disabled, and later while "quit" is locked, the request is ignored and
  // "history" stays pending.
  s_->SetRequestsEnabled(false);
  EXPECT_FALSE(s_->AreRequestsEnabled());
  s_->Request("quit", "x");
  EXPECT_STREQ(s_->GetPendingRequest(), "history");
  s_->SetRequestsEnabled(true);
  s_->SetRequestLocked("quit", true);
  s_->Request("quit", "x");
  EXPECT_STREQ(s_->GetPendingRequest(), "history");
  // Requests for names without a handler are taken; a later one replaces the pending one.
  s_->Request("unknown", "y");
  EXPECT_STREQ(s_->GetPendingRequest(), "unknown");
  s_->ClearPendingRequest();
  EXPECT_EQ(s_->GetPendingRequest(), nullptr);
}

TEST_F(ScenarioStateTest, RequestsRunOnlyAtRunDepthOne) {
  ref_ptr<ScriptedHandler> handler(new ScriptedHandler());
  handler->answer = 2;
  s_->RegisterSubObject("quit", handler.GetPointer());
  s_->Request("quit", "now");

  // Only at run depth exactly 1 is the handler invoked. At depth 0 or 2, ProcessRequest returns 1
  // and leaves the request pending.
  EXPECT_EQ(s_->ProcessRequest(), 1);  // depth 0
  EXPECT_STREQ(s_->GetPendingRequest(), "quit");
  {
    // Each DepthScope raises the run depth for its lifetime, and the depth is back at 0 once both
    // are gone.
    KivoScenario::DepthScope outer(s_);
    {
      KivoScenario::DepthScope nested(s_);
      EXPECT_EQ(s_->ProcessRequest(), 1);  // depth 2
    }
    // The handler's answer 2 is returned. The pending request was cleared before Invoke and the
    // running flag was set only during it.
    EXPECT_EQ(s_->ProcessRequest(), 2);
    EXPECT_EQ(handler->seen, std::vector<std::string>{"quit|now"});
    EXPECT_EQ(handler->seenScenario, scenario_.GetPointer());
    EXPECT_FALSE(handler->pendingInside);
    EXPECT_TRUE(handler->runningInside);
    EXPECT_FALSE(s_->IsRequestRunning());
    EXPECT_EQ(s_->GetPendingRequest(), nullptr);
    // Nothing pending: go on. A name without a handler is consumed with 0.
    EXPECT_EQ(s_->ProcessRequest(), 1);
    s_->Request("unknown", nullptr);
    EXPECT_EQ(s_->ProcessRequest(), 0);
    EXPECT_EQ(s_->GetPendingRequest(), nullptr);
  }
  EXPECT_EQ(s_->RunDepth(), 0);
}

TEST_F(ScenarioStateTest, AHandlerThatUnregistersItselfAndRequestsAgainRunsToItsEnd) {
  // The raw pointer lets the action read the handler's log after the scenario lets go of its
  // registration.
  ScriptedHandler* raw = new ScriptedHandler();
  {
    ref_ptr<ScriptedHandler> handler(raw);
    s_->RegisterSubObject("quit", raw);
  }
  std::string seenAfter;
  raw->action = [&](IKScenario* scenario) {
    scenario->RegisterSubObject("quit", nullptr);  // the scenario held the only reference
    scenario->Request("history", "again");
    // The check below requires that the handler remain usable after unregistering itself, until
    // Invoke returns.
    seenAfter = raw->seen.back();
  };
  KivoScenario::DepthScope depth(s_);
  s_->Request("quit", "a");
  // The handler's answer 1 is returned, and the "history" request made inside it is not run in the
  // same call.
  EXPECT_EQ(s_->ProcessRequest(), 1);
  EXPECT_EQ(seenAfter, "quit|a");
  // The request made meanwhile waits for the next poll.
  EXPECT_STREQ(s_->GetPendingRequest(), "history");
}

}  // namespace
