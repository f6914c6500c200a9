// The script commands and their table. Parameters are script text: they name variables,
// database paths and labels as written and reach messages only as "%s" arguments. Arithmetic
// wraps at 32 bits and never divides by 0 or INT_MIN by -1: either would end the process.
#include "adv/scenario/script_commands.h"

#include <algorithm>
#include <climits>

#include "adv/scenario/command_line.h"
#include "adv/scenario/kivo_scenario.h"
#include "adv/scenario/number_text.h"
#include "engine/data/cdb_values.h"

namespace {

// The compare result: a local variable declared by DeclareLocalVariables, read as nonzero or zero.
constexpr const char* kCmpFlag = "%cmp_flag%";
constexpr const char* kTooMany = "%s:パラメータの数が多すぎます(%d/%d)";
constexpr const char* kTooFew = "%s:パラメータの数が不足しています";
constexpr const char* kCmpCount = "$cmp:パラメータが異常です";
constexpr const char* kCmpOperator = "$cmp:演算子が異常です";
constexpr const char* kScope = "%s:スコープ対応が異常です";
constexpr const char* kDivideByZero = "%s:0では割れません(%s)";

// Keeps the low 32 bits: 2147483647 + 1 becomes -2147483648.
std::int32_t Wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

std::int32_t Flag(KivoScenario& s) { return s.GetVariable(kCmpFlag); }

// --- Flow ---

std::int32_t RunGo(KivoScenario& s, const ScriptCall& c) { return s.Go(c.Param(0), false), 1; }
// The check variants make the same calls with true as the last argument; ExecuteCommand picks them
// when only checking.
std::int32_t CheckGo(KivoScenario& s, const ScriptCall& c) { return s.Go(c.Param(0), true), 1; }
std::int32_t RunGosub(KivoScenario& s, const ScriptCall& c) { return s.Gosub(c.Param(0), c.Param(1), false), 1; }
std::int32_t CheckGosub(KivoScenario& s, const ScriptCall& c) { return s.Gosub(c.Param(0), c.Param(1), true), 1; }
std::int32_t RunReturn(KivoScenario& s, const ScriptCall&) { return s.PopFrame(false), 1; }
std::int32_t CheckReturn(KivoScenario& s, const ScriptCall&) { return s.PopFrame(true), 1; }
// Returns only when "%memory%" is nonzero; an undefined %memory% is reported and counts as 0.
std::int32_t RunEventReturn(KivoScenario& s, const ScriptCall&) {
  if (s.GetVariable("%memory%") != 0) s.PopFrame(false);
  return 1;
}
std::int32_t RunExit(KivoScenario& s, const ScriptCall& c) { return s.Exit(c.Param(0), false), 1; }

// Parameters 3 to 11 become the local definitions "define/arg1" to "define/arg9" before the call,
// so the called rows can write "<!arg1>"; the first two go to Gosub as for $gosub.
std::int32_t RunMacro(KivoScenario& s, const ScriptCall& c) {
  if (IKCDBNode* local = s.GetLocalCDB())
    for (std::size_t n = 1; n <= 9; ++n)
      local->GetOrCreateString(("define/arg" + std::to_string(n)).c_str())->Set(c.Param(n + 1));
  s.Gosub(c.Param(0), c.Param(1), false);
  return 1;
}
std::int32_t CheckMacro(KivoScenario& s, const ScriptCall& c) { return s.Gosub(c.Param(0), c.Param(1), true), 1; }

std::int32_t RunMenu(KivoScenario& s, const ScriptCall& c) { return s.ChoiceMenuCommand(c, false); }
std::int32_t CheckMenu(KivoScenario& s, const ScriptCall& c) { return s.ChoiceMenuCommand(c, true); }
std::int32_t RunJumpMenu(KivoScenario& s, const ScriptCall& c) { return s.JumpMenuCommand(c, false); }
std::int32_t CheckJumpMenu(KivoScenario& s, const ScriptCall& c) { return s.JumpMenuCommand(c, true); }
std::int32_t Nothing(KivoScenario&, const ScriptCall&) { return 1; }
// For $menu_item and $jump_item the target label is the third parameter.
std::int32_t CheckItemTarget(KivoScenario& s, const ScriptCall& c) { return s.Go(c.Param(2), true), 1; }

// --- Line skips and blocks ---

// Passes over the rest of a branch (the continuation rows up to the opposite word) and stands
// on the row after it. The skip stops where its label ends: it never walks into a caller's rows.
std::int32_t LineSkip(KivoScenario& s, const ScriptCall& c, const char* opposite) {
  // The call depth at the start: any change means Advance left the label or entered another.
  const std::size_t depth = s.CallStack().size();
  for (;;) {
    const ExecutionFrame* frame = s.CurrentFrame();
    const std::int32_t next = frame->row + 1;
    // Stops before the opposite word or before a row that is not a continuation row.
    if (!IsContinuationRow(*frame, next) || CommandWord(FrameCell(*frame, kColSeq, next)) == opposite) break;
    if (s.Advance() == 2 || s.CallStack().size() != depth) {
      s.FormatMessage(kScope, c.word.c_str());
      return 0;
    }
  }
  s.Advance();
  return 1;
}
// With the flag set (or no frame) the branch's rows run; otherwise they are skipped up to $false.
std::int32_t RunTrue(KivoScenario& s, const ScriptCall& c) {
  return Flag(s) != 0 || !s.CurrentFrame() ? 1 : LineSkip(s, c, "$false");
}
std::int32_t RunFalse(KivoScenario& s, const ScriptCall& c) {
  return Flag(s) == 0 || !s.CurrentFrame() ? 1 : LineSkip(s, c, "$true");
}

// Enters the block, saving the flag, or passes over it (nested blocks counted) to the row after
// its own end word.
std::int32_t BlockBegin(KivoScenario& s, const ScriptCall& c, bool enter, const char* ownEnd) {
  // Entering pushes the current flag as 1 or 0; the matching end word pops it back into
  // %cmp_flag%, so compares inside the block do not change the flag seen after it.
  if (enter) {
    s.BlockStack().push_back(Flag(s) != 0 ? 1 : 0);
    return 1;
  }
  // Skipping pushes nothing and steps past its own end word, so that end word never runs and the
  // block stack stays balanced.
  if (!s.CurrentFrame()) return 1;
  const std::size_t frames = s.CallStack().size();
  std::int32_t depth = 1;
  for (;;) {
    if (s.Advance() == 2 || s.CallStack().size() != frames) break;
    const ExecutionFrame* frame = s.CurrentFrame();
    if (!IsContinuationRow(*frame, frame->row)) break;
    // The word as the command would run, so a cell with trailing blanks still counts.
    const std::string word = CommandWord(FrameCell(*frame, kColSeq, frame->row));
    // Skipping "$true_begin" over "$false_begin", "$false_end", "$true_end": depth goes 2, 1, 0,
    // and the last word, being ownEnd, ends the skip.
    if (word == "$true_begin" || word == "$false_begin") {
      ++depth;
    } else if (word == "$true_end" || word == "$false_end") {
      --depth;
      if (depth == 0 && word == ownEnd) {
        s.Advance();
        return 1;
      }
      // More end words than begins, leaving the label, a stop answer from Advance or the end of
      // the continuation rows all report a scope error.
      if (depth < 0) break;
    }
  }
  s.FormatMessage(kScope, c.word.c_str());
  return 0;
}
std::int32_t RunTrueBegin(KivoScenario& s, const ScriptCall& c) { return BlockBegin(s, c, Flag(s) != 0, "$true_end"); }
std::int32_t RunFalseBegin(KivoScenario& s, const ScriptCall& c) {
  return BlockBegin(s, c, Flag(s) == 0, "$false_end");
}
// Restores the flag saved by the matching begin word; an end with no open block is a scope error.
std::int32_t RunBlockEnd(KivoScenario& s, const ScriptCall& c) {
  std::vector<std::int32_t>& blocks = s.BlockStack();
  if (blocks.empty()) {
    s.FormatMessage(kScope, c.word.c_str());
    return 0;
  }
  const std::int32_t saved = blocks.back();
  blocks.pop_back();
  s.SetVariable(kCmpFlag, saved);
  return 1;
}

// --- Variables ---

std::int32_t Number(const ScriptCall& c) { return scenario_text::LeadingInt(c.Param(1)); }

// The value may be a number or another variable's name.
std::int32_t RunFset(KivoScenario& s, const ScriptCall& c) {
  s.SetVariable(c.Param(0), s.ParseNumberOrVariable(c.Param(1)));
  return 1;
}
std::int32_t RunFrand(KivoScenario& s, const ScriptCall& c) {
  const std::int32_t n = Number(c);
  // The remainder takes the sign of the draw, which is never negative.
  s.SetVariable(c.Param(0), n == 0 ? 0 : s.Random().Next() % n);
  return 1;
}
// The variable and the number combined; the number comes first where the script's order says so.
template <std::int64_t (*Op)(std::int64_t variable, std::int64_t number)>
std::int32_t RunArithmetic(KivoScenario& s, const ScriptCall& c) {
  const std::int32_t v = s.GetVariable(c.Param(0));
  s.SetVariable(c.Param(0), Wrap(Op(v, Number(c))));
  return 1;
}
std::int64_t Add(std::int64_t v, std::int64_t n) { return v + n; }
// "$fsub x,10" with x = 3 stores 10 - 3 = 7.
std::int64_t SubtractFromNumber(std::int64_t v, std::int64_t n) { return n - v; }
std::int64_t Multiply(std::int64_t v, std::int64_t n) { return v * n; }

// The number divided by the variable (quotient or remainder, truncated toward 0 as in C).
std::int32_t Divide(KivoScenario& s, const ScriptCall& c, bool remainder) {
  const std::int32_t v = s.GetVariable(c.Param(0));
  if (v == 0) {
    s.FormatMessage(kDivideByZero, c.word.c_str(), c.Param(0));
    return 0;
  }
  const std::int64_t n = Number(c);
  // Done in 64 bits, so -2147483648 / -1 gives 2147483648, which Wrap turns into -2147483648
  // without a trap; "$fdiv x,7" with x = 2 stores 3, "$fmod x,7" stores 1.
  s.SetVariable(c.Param(0), Wrap(remainder ? n % v : n / v));
  return 1;
}
std::int32_t RunFdiv(KivoScenario& s, const ScriptCall& c) { return Divide(s, c, false); }
std::int32_t RunFmod(KivoScenario& s, const ScriptCall& c) { return Divide(s, c, true); }

// --- Databases ---

std::int32_t GetFrom(KivoScenario& s, const ScriptCall& c, IKCDBNode* db) {
  // Param(1) is the database path; the variable changes only when a Long is found there.
  if (IKCDBDataLong* value = GetLongData(db, c.Param(1))) s.SetVariable(c.Param(0), value->Get());
  return 1;
}
// Only a Long that is there changes: nothing is created.
std::int32_t SetIn(KivoScenario& s, const ScriptCall& c, IKCDBNode* db) {
  // Param(0) is the path, Param(1) a number or a variable's name.
  if (IKCDBDataLong* value = GetLongData(db, c.Param(0))) value->Set(s.ParseNumberOrVariable(c.Param(1)));
  return 1;
}
std::int32_t RunGetLocal(KivoScenario& s, const ScriptCall& c) { return GetFrom(s, c, s.GetLocalCDB()); }
std::int32_t RunGetGlobal(KivoScenario& s, const ScriptCall& c) { return GetFrom(s, c, s.GetGlobalCDB()); }
std::int32_t RunGetTable(KivoScenario& s, const ScriptCall& c) { return GetFrom(s, c, s.GetTableCDB()); }
std::int32_t RunSetLocal(KivoScenario& s, const ScriptCall& c) { return SetIn(s, c, s.GetLocalCDB()); }
std::int32_t RunSetGlobal(KivoScenario& s, const ScriptCall& c) { return SetIn(s, c, s.GetGlobalCDB()); }
std::int32_t RunSetTable(KivoScenario& s, const ScriptCall& c) { return SetIn(s, c, s.GetTableCDB()); }

// --- Requests and standing characters ---

std::int32_t RunRequestEnable(KivoScenario& s, const ScriptCall&) { return s.SetRequestsEnabled(true), 1; }
std::int32_t RunRequestDisable(KivoScenario& s, const ScriptCall&) { return s.SetRequestsEnabled(false), 1; }
std::int32_t RunRequest(KivoScenario& s, const ScriptCall& c) { return s.Request(c.Param(0), c.Param(1)), 1; }
std::int32_t RunRequestProc(KivoScenario& s, const ScriptCall&) {
  // A save snapshot is taken before the pending requests are processed; the command answers what
  // ProcessRequest answers.
  s.TakeSaveSnapshot();
  return s.ProcessRequest();
}
std::int32_t RunStand(KivoScenario& s, const ScriptCall& c) {
  if (IKCDBNode* page = s.GetPageNode())
    page->GetOrCreateString((std::string("cloth_info/") + c.Param(0)).c_str())->Set(c.Param(1, "default"));
  return 1;
}
std::int32_t RunStandReset(KivoScenario& s, const ScriptCall&) {
  // Removes the entries of every standing character at once.
  if (IKCDBNode* page = s.GetPageNode()) page->DeleteNode("cloth_info");
  return 1;
}

// --- Compares ---

// Both operands are read first (an undefined variable is reported in checking too).
std::int32_t Compare(KivoScenario& s, const ScriptCall& c, bool check, int combine) {
  const std::int32_t left = s.ParseNumberOrVariable(c.Param(0));
  const std::int32_t right = s.ParseNumberOrVariable(c.Param(2));
  const std::string op = c.Param(1);
  bool result = false;
  // "||" and "&&" test the two values for nonzero: 0 || 5 is true, 0 && 5 is false.
  if (op == "==") result = left == right;
  else if (op == "!=") result = left != right;
  else if (op == "<") result = left < right;
  else if (op == "<=") result = left <= right;
  else if (op == ">") result = left > right;
  else if (op == ">=") result = left >= right;
  else if (op == "||") result = left != 0 || right != 0;
  else if (op == "&&") result = left != 0 && right != 0;
  else {
    s.FormatMessage("%s", kCmpOperator);
    return 0;
  }
  // Checking stops here and leaves the flag alone.
  if (check) return 1;
  // $and_cmp keeps a set flag only if this compare holds: flag 1 with 3 < 2 stores 0. $or_cmp sets
  // it when either holds.
  if (combine > 0) result = Flag(s) != 0 && result;
  if (combine < 0) result = Flag(s) != 0 || result;
  s.SetVariable(kCmpFlag, result ? 1 : 0);
  return 1;
}
std::int32_t RunCmp(KivoScenario& s, const ScriptCall& c) { return Compare(s, c, false, 0); }
std::int32_t CheckCmp(KivoScenario& s, const ScriptCall& c) { return Compare(s, c, true, 0); }
std::int32_t RunAndCmp(KivoScenario& s, const ScriptCall& c) { return Compare(s, c, false, 1); }
std::int32_t CheckAndCmp(KivoScenario& s, const ScriptCall& c) { return Compare(s, c, true, 1); }
std::int32_t RunOrCmp(KivoScenario& s, const ScriptCall& c) { return Compare(s, c, false, -1); }
std::int32_t CheckOrCmp(KivoScenario& s, const ScriptCall& c) { return Compare(s, c, true, -1); }

// The words in the order they are tested; the compares come last.
constexpr ScriptCommand kCommands[] = {
    {"$go", 1, 1, RunGo, CheckGo, nullptr},
    {"$gosub", 2, 2, RunGosub, CheckGosub, nullptr},
    {"$return", 0, 0, RunReturn, CheckReturn, nullptr},
    {"$event_return", 0, 0, RunEventReturn, CheckReturn, nullptr},
    {"$exit", 0, 1, RunExit, nullptr, nullptr},
    {"$true", 0, 0, RunTrue, nullptr, nullptr},
    {"$false", 0, 0, RunFalse, nullptr, nullptr},
    {"$true_begin", 0, 0, RunTrueBegin, nullptr, nullptr},
    {"$true_end", 0, 0, RunBlockEnd, nullptr, nullptr},
    {"$false_begin", 0, 0, RunFalseBegin, nullptr, nullptr},
    {"$false_end", 0, 0, RunBlockEnd, nullptr, nullptr},
    {"$fset", 2, 2, RunFset, nullptr, nullptr},
    {"$frand", 2, 2, RunFrand, nullptr, nullptr},
    {"$fadd", 2, 2, RunArithmetic<Add>, nullptr, nullptr},
    {"$fsub", 2, 2, RunArithmetic<SubtractFromNumber>, nullptr, nullptr},
    {"$fmul", 2, 2, RunArithmetic<Multiply>, nullptr, nullptr},
    {"$fdiv", 2, 2, RunFdiv, nullptr, nullptr},
    {"$fmod", 2, 2, RunFmod, nullptr, nullptr},
    {"$fcdb_get_local", 2, 2, RunGetLocal, nullptr, nullptr},
    {"$fcdb_get_global", 2, 2, RunGetGlobal, nullptr, nullptr},
    {"$fcdb_get_table", 2, 2, RunGetTable, nullptr, nullptr},
    {"$fcdb_set_local", 2, 2, RunSetLocal, nullptr, nullptr},
    {"$fcdb_set_global", 2, 2, RunSetGlobal, nullptr, nullptr},
    {"$fcdb_set_table", 2, 2, RunSetTable, nullptr, nullptr},
    {"$request_enable", 0, 0, RunRequestEnable, nullptr, nullptr},
    {"$request_disable", 0, 0, RunRequestDisable, nullptr, nullptr},
    {"$request", 1, 2, RunRequest, nullptr, nullptr},
    {"$request_proc", 0, 0, RunRequestProc, nullptr, nullptr},
    {"$stand", 1, 2, RunStand, nullptr, nullptr},
    {"$stand_reset", 0, 0, RunStandReset, nullptr, nullptr},
    {"$menu_begin", 0, 2, RunMenu, CheckMenu, nullptr},
    {"$menu_item", 3, 4, Nothing, CheckItemTarget, nullptr},
    {"$menu_end", 0, 0, Nothing, nullptr, nullptr},
    {"$jump_begin", 0, 0, RunJumpMenu, CheckJumpMenu, nullptr},
    {"$jump_item", 3, 3, Nothing, CheckItemTarget, nullptr},
    {"$jump_end", 0, 0, Nothing, nullptr, nullptr},
    {"$macro", 2, 11, RunMacro, CheckMacro, nullptr},
    {"$cmp", 3, 3, RunCmp, CheckCmp, kCmpCount},
    {"$and_cmp", 3, 3, RunAndCmp, CheckAndCmp, kCmpCount},
    {"$or_cmp", 3, 3, RunOrCmp, CheckOrCmp, kCmpCount},
};

}  // namespace

// The whole table, in the order the words are tested.
std::span<const ScriptCommand> ScriptCommandTable() { return kCommands; }

// Exact, case-sensitive match by a linear scan; the first entry that matches wins.
const ScriptCommand* FindScriptCommand(std::string_view word) {
  for (const ScriptCommand& command : kCommands)
    if (word == command.word) return &command;
  return nullptr;
}

// Runs, or with checkOnly checks, the word in the page's "sequence/command" with the strings of
// "sequence/param". Answers 0 on a parameter-count error, else the handler's answer. A word not in
// the table, an empty one included, goes to the view's OnScriptCommand when running and counts as
// done (1) when checking.
std::int32_t KivoScenario::ExecuteCommand(bool checkOnly) {
  const ExecutionFrame* frame = CurrentFrame();
  // lineTop: there is no frame, or the current row is not a continuation row.
  const bool lineTop = !frame || !IsContinuationRow(*frame, frame->row);
  IKCDBNode* page = GetPageNode();
  std::string word;
  std::vector<std::string> params;
  if (page) {
    IKCDBData* w = page->GetData("sequence/command");
    if (w && w->GetType() == KIVO_CDB_STRING) word = static_cast<IKCDBDataString*>(w)->Get();
    IKCDBData* p = page->GetData("sequence/param");
    if (p && p->GetType() == KIVO_CDB_STRING_ARRAY) {
      auto* array = static_cast<IKCDBDataStringArray*>(p);
      for (std::int32_t i = 0; i < array->GetCount(); ++i) {
        const char* text = array->Get(i);
        params.emplace_back(text ? text : "");
      }
    }
  }
  if (const ScriptCommand* command = word.empty() ? nullptr : FindScriptCommand(word)) {
    // The count is clamped so it fits in 32 bits.
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(params.size(), INT_MAX));
    // The count must lie between least and most: "$go" with two parameters reports "(2/1)". The
    // three compare commands report their own single message instead.
    if (count > command->most || count < command->least) {
      if (command->countMessage)
        FormatMessage("%s", command->countMessage);
      else if (count > command->most)
        FormatMessage(kTooMany, word.c_str(), static_cast<int>(count), static_cast<int>(command->most));
      else
        FormatMessage(kTooFew, word.c_str());
      return 0;
    }
    const ScriptHandler handler = checkOnly ? command->check : command->run;
    // A missing handler counts as success; most words have no check handler.
    return handler ? handler(*this, ScriptCall{word, params, lineTop}) : 1;
  }
  if (checkOnly) return 1;
  // Held for the call: the view may detach itself while it handles the word.
  ref_ptr<IKScenarioView> view = view_;
  if (IKScenarioView* v = view.GetPointer()) return v->OnScriptCommand(page);
  return 1;
}

// A null output is a system error; a fault code from ParseTagList is reported as a script message
// with its number.
HRESULT KivoScenario::ParseEffectTags(const char* text, std::vector<ParsedTag>* tags) {
  if (!tags) {
    SystemError("%s", "KivoScenario::ParseEffectTags: 出力先がありません");
    return E_FAIL;
  }
  const int fault = ParseTagList(text, tags);
  if (fault == kTagListOk) return S_OK;
  FormatMessage("コマンド書式エラー(%d)", fault);
  return E_FAIL;
}
