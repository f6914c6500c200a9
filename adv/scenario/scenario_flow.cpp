// Rows, labels and the call stack: classifying the current row, moving to the next one, and the
// jumps, calls and returns between labels. Label names and cells are script text: they reach
// messages only as "%s" arguments.
#include <algorithm>
#include <string>

#include "adv/scenario/command_line.h"
#include "adv/scenario/kivo_scenario.h"
#include "platform/sjis.h"

namespace {

// Each message takes the label name or cell text as its only "%s" argument.
constexpr const char* kGoNotFound = "go:指定ラベルが見つからない:(%s);";
constexpr const char* kGoSubToTop = "go:サブラベル内から、大ラベルへのgoはできません(%s)";
constexpr const char* kGoToSubroutine = "go:飛び先が、サブラベルです(%s)";
constexpr const char* kGoOtherTop = "go:飛び先が、他の大ラベルまたはサブラベルに属している(%s)";
constexpr const char* kGosubReturnFailed = "gosub:戻り先ラベル設定失敗(%s)";
constexpr const char* kGosubNotFound = "gosub:飛び先ラベルが見つからない(%s)";
constexpr const char* kGosubNotSubroutine = "gosub:飛び先ラベルがサブラベルではありません(%s)";
constexpr const char* kFormatError = "書式エラー [%s]";

bool IsSubroutineKind(std::int32_t kind) { return kind == kLabelSubroutine || kind == kLabelSubOfSubroutine; }

}  // namespace

// The scenario has ended once no frame is left.
bool KivoScenario::IsEnded() { return stack_.empty(); }

const LabelRecord* KivoScenario::FindLabel(const std::string& fullName) const {
  const auto it = labels_.find(fullName);
  return it == labels_.end() ? nullptr : &it->second;
}

// Frame placement comes first; the continual effects are updated only when it succeeds, so they
// match the new scope.
HRESULT KivoScenario::EnterLabel(const LabelRecord& label) {
  if (FAILED(PlaceInLabel(label))) return E_FAIL;
  UpdateContinualEffects();
  return S_OK;
}

// Needs a frame already on the stack. It resets label, file, row and line from the record and
// clears resumeAfterRow.
HRESULT KivoScenario::PlaceInLabel(const LabelRecord& label) {
  ExecutionFrame* frame = CurrentFrame();
  if (!frame) {
    SystemError("%s", "KivoScenario::EnterLabel: 実行フレームがありません");
    return E_FAIL;
  }
  frame->label = label;
  // A label whose file is not loaded gets a record without a table: the frame is at its end.
  const auto file = files_.find(label.fileIndex);
  frame->file = file != files_.end() ? file->second : ref_ptr<ScenarioFileRecord>(new ScenarioFileRecord());
  frame->row = label.row;
  frame->line = label.line;
  frame->resumeAfterRow = false;
  IsLabelRead();
  return S_OK;
}

// Moves the top frame one row on, never past the row count, and returns true when its label has
// ended. That happens past the last row, at a row without a line number, at an '&' row, or at an
// '@' row while the frame runs a subroutine. Inside a top label, an '@' or '*' row returns false,
// so execution runs on into it. The stack must not be empty.
bool KivoScenario::StepRow() {
  ExecutionFrame& frame = stack_.back();
  if (frame.row < FrameRowCount(frame)) ++frame.row;
  if (frame.row >= FrameRowCount(frame)) return true;
  const std::string line = FrameCell(frame, kColLine, frame.row);
  const std::string seq = FrameCell(frame, kColSeq, frame.row);
  const char mark = seq.empty() ? '\0' : seq[0];
  return line.empty() || mark == '&' || (mark == '@' && IsSubroutineKind(frame.label.kind));
}

// Returns 2 when no frame is left, before or after the step, and 1 otherwise; a frame whose label
// ended is popped.
std::int32_t KivoScenario::Advance() {
  if (stack_.empty()) return 2;
  if (StepRow()) PopFrame(false);
  return stack_.empty() ? 2 : 1;
}

// Returns 0 for no valid row or a '#' row, 1 for a label row and 2 for a '$' command row, whose
// parts go into the page "sequence". Any other row, including one with an empty seq, returns 3.
// The frame's line is taken from the row unless it is a continuation row.
std::int32_t KivoScenario::ClassifyLine() {
  ExecutionFrame* frame = CurrentFrame();
  if (!frame || frame->row < 0 || frame->row >= FrameRowCount(*frame)) return 0;
  if (!IsContinuationRow(*frame, frame->row)) frame->line = FrameCellInt(*frame, kColLine, frame->row);
  const std::string seq = FrameCell(*frame, kColSeq, frame->row);
  switch (seq.empty() ? '\0' : seq[0]) {
    case '#':
      return 0;
    case '@':
    case '&':
    case '*':
      return 1;
    case '$':
      break;
    default:
      return 3;
  }
  std::string word;
  std::vector<std::string> params;
  // The format error is only reported; the command still returns 2 with whatever the split
  // produced.
  if (SplitCommandLine(seq, &word, &params) == CommandSplit::kFormatError) FormatMessage(kFormatError, seq.c_str());
  if (IKCDBNode* page = GetPageNode()) {
    // The old node is deleted first so that a shorter command keeps no stale entries; after three
    // params and then one, slots 1 and 2 would otherwise remain.
    page->DeleteNode("sequence");
    page->GetOrCreateString("sequence/command")->Set(word.c_str());
    IKCDBDataStringArray* array = page->GetOrCreateStringArray("sequence/param");
    for (std::size_t i = 0; i < params.size(); ++i) array->Set(params[i].c_str(), static_cast<std::int32_t>(i));
  }
  return 2;
}

// Enters the label named on a label row and always returns 1.
std::int32_t KivoScenario::HandleMarkerLine() {
  ExecutionFrame* frame = CurrentFrame();
  if (!frame) return 1;
  const std::string seq = FrameCell(*frame, kColSeq, frame->row);
  if (seq.empty()) return 1;
  // In "intro", "*a" resolves to "intro.a", while "@next" resolves to "next".
  const std::string name = seq[0] == '*' ? frame->label.top + "." + seq.substr(1) : seq.substr(1);
  // Only a file whose loading stopped early can hold a label row that was not recorded.
  if (const LabelRecord* label = FindLabel(name))
    EnterLabel(*label);
  else
    FormatMessage(kGoNotFound, name.c_str());
  return 1;
}

// With an empty stack, it pushes a fresh frame (unless checkOnly) for EnterLabel to fill and looks
// up the full name only. Otherwise the name is first tried as a sub label of the current top, so
// in "intro" a "a" finds "intro.a" before a top label "a".
const LabelRecord* KivoScenario::FindJumpTarget(const std::string& name, bool checkOnly, bool* stackWasEmpty) {
  *stackWasEmpty = stack_.empty();
  if (*stackWasEmpty) {
    if (!checkOnly) stack_.emplace_back();
    return FindLabel(name);
  }
  if (const LabelRecord* sub = FindLabel(stack_.back().label.top + "." + name)) return sub;
  return FindLabel(name);
}

HRESULT KivoScenario::Go(const char* label) { return Go(label, false); }

// The scope rules hold only when a frame exists. From inside a subroutine there is no go to a top
// label, no go may target a subroutine's top, and a sub label must share the current top.
HRESULT KivoScenario::Go(const char* label, bool checkOnly) {
  const std::string name = label ? label : "";
  bool stackWasEmpty = false;
  const LabelRecord* target = FindJumpTarget(name, checkOnly, &stackWasEmpty);
  if (!target) {
    // The fresh frame would have no file to run: it goes again.
    if (stackWasEmpty && !checkOnly) stack_.pop_back();
    FormatMessage(kGoNotFound, name.c_str());
    return E_FAIL;
  }
  if (!stackWasEmpty) {
    const LabelRecord& current = stack_.back().label;
    const char* broken = nullptr;
    if (target->sub.empty()) {
      if (IsSubroutineKind(current.kind))
        broken = kGoSubToTop;
      else if (IsSubroutineKind(target->kind))
        broken = kGoToSubroutine;
    } else if (target->top != current.top) {
      broken = kGoOtherTop;
    }
    if (broken) {
      FormatMessage(broken, name.c_str());
      return E_FAIL;
    }
  }
  if (checkOnly) return S_OK;
  const LabelRecord entered = *target;
  return EnterLabel(entered);
}

HRESULT KivoScenario::GoLabel(const char* label) { return GoLabel(label, false); }

// Same lookup as Go, but none of the scope checks.
HRESULT KivoScenario::GoLabel(const char* label, bool checkOnly) {
  const std::string name = label ? label : "";
  bool stackWasEmpty = false;
  const LabelRecord* target = FindJumpTarget(name, checkOnly, &stackWasEmpty);
  if (!target) {
    if (stackWasEmpty && !checkOnly) stack_.pop_back();
    FormatMessage(kGoNotFound, name.c_str());
    return E_FAIL;
  }
  if (checkOnly) return S_OK;
  const LabelRecord entered = *target;
  return EnterLabel(entered);
}

HRESULT KivoScenario::Gosub(const char* target, const char* returnLabel) { return Gosub(target, returnLabel, false); }

// First moves the caller to the return label through Go, then looks up the target by full name and
// pushes a new frame for it. Because the return jump comes first, an E_FAIL about the target
// leaves the caller already moved. With checkOnly, no frame is changed.
HRESULT KivoScenario::Gosub(const char* target, const char* returnLabel, bool checkOnly) {
  const std::string ret = returnLabel ? returnLabel : "";
  const std::string name = target ? target : "";
  const bool returnFailed = FAILED(Go(ret.c_str(), checkOnly));
  if (returnFailed) FormatMessage(kGosubReturnFailed, ret.c_str());
  const LabelRecord* label = FindLabel(name);
  if (!label) {
    FormatMessage(kGosubNotFound, name.c_str());
    return E_FAIL;
  }
  if (!IsSubroutineKind(label->kind)) {
    FormatMessage(kGosubNotSubroutine, name.c_str());
    return E_FAIL;
  }
  if (checkOnly) return S_OK;
  // The caller still stands on its calling row: on return it moves past it, not into the call.
  if (returnFailed && !stack_.empty()) stack_.back().resumeAfterRow = true;
  const LabelRecord entered = *label;
  stack_.emplace_back();
  return EnterLabel(entered);
}

HRESULT KivoScenario::PopFrame() { return PopFrame(false); }

// With checkOnly, nothing happens. Otherwise the top frame is dropped and the effects are updated
// for the scope that is now on top.
HRESULT KivoScenario::PopFrame(bool checkOnly) {
  if (checkOnly) return S_OK;
  if (!stack_.empty()) stack_.pop_back();
  UpdateContinualEffects();
  // A caller left on its calling row moves one row on, which may end its label in turn: a loop,
  // not a recursion, however deep the stack of such callers.
  while (!stack_.empty() && stack_.back().resumeAfterRow) {
    stack_.back().resumeAfterRow = false;
    // False means the caller still has rows left, so it stays; true means its label ended too, so
    // it is popped.
    if (!StepRow()) break;
    stack_.pop_back();
    UpdateContinualEffects();
  }
  return S_OK;
}

HRESULT KivoScenario::Exit(const char* code) { return Exit(code, false); }

// Clears every frame and stores the code, or "" if there is none, in the system "exit/code". The
// effect update then sees level 0 and label "": every effect stamped above 0 is dropped unless it
// was marked, and marked ones are restamped to level 0.
HRESULT KivoScenario::Exit(const char* code, bool checkOnly) {
  if (checkOnly) return S_OK;
  stack_.clear();
  if (IKCDBNode* system = GetSystemCDB()) system->GetOrCreateString("exit/code")->Set(code ? code : "");
  UpdateContinualEffects();
  return S_OK;
}

HRESULT KivoScenario::GoToLine(const char* fullName, std::int32_t line) {
  const bool pushed = stack_.empty();
  if (pushed) stack_.emplace_back();
  const LabelRecord* label = FindLabel(fullName ? fullName : "");
  if (!label) {
    if (pushed) stack_.pop_back();
    return E_FAIL;
  }
  const LabelRecord entered = *label;
  EnterLabel(entered);
  ExecutionFrame& frame = stack_.back();
  const std::int32_t rows = FrameRowCount(frame);
  for (std::int32_t row = std::max(frame.row, 0); row < rows; ++row) {
    if (IsContinuationRow(frame, row) || FrameCellInt(frame, kColLine, row) != line) continue;
    frame.row = row;
    frame.line = line;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT KivoScenario::GoToRow(const char* fileName, std::int32_t row) {
  const std::string wanted = fileName ? fileName : "";
  const ScenarioFileRecord* file = nullptr;
  for (const auto& [index, record] : files_)
    if (sjis::EqualsNoCase(record->name, wanted)) {
      file = record.Get();
      break;
    }
  if (!file || file->fileIndex == -1) return E_FAIL;

  ExecutionFrame scan;
  scan.file = files_[file->fileIndex];
  std::int32_t line = 0;
  bool haveSub = false;
  bool haveTop = false;
  std::string sub;
  std::string top;
  // Rows past the end hold nothing: the scan starts at the last row.
  for (std::int32_t r = std::min(row, FrameRowCount(scan) - 1); r >= 1; --r) {
    const std::string lineCell = FrameCell(scan, kColLine, r);
    // Only the nearest numbered row at or above the start sets line; rows that are empty or
    // continuation rows are passed over.
    if (line == 0 && !lineCell.empty() && lineCell != kContinuationMark) line = FrameCellInt(scan, kColLine, r);
    const std::string seq = FrameCell(scan, kColSeq, r);
    const char mark = seq.empty() ? '\0' : seq[0];
    if (!haveSub && mark == '*') {
      sub = seq.substr(1);
      haveSub = true;
    }
    if (mark == '@' || mark == '&') {
      top = seq.substr(1);
      haveTop = true;
      break;
    }
  }
  std::string label;
  if (haveTop) {
    label = haveSub ? top + "." + sub : top;
  } else {
    const LabelRecord* nearest = nullptr;
    const LabelRecord* first = nullptr;
    for (const auto& [name, record] : labels_) {
      if (record.fileIndex != file->fileIndex) continue;
      if (!first) first = &record;
      if (record.row < row && (!nearest || record.row > nearest->row)) nearest = &record;
    }
    if (!nearest) nearest = first;
    if (!nearest) return E_FAIL;
    label = nearest->full;
  }
  // When no numbered row was found, line is 0 and GoToLine looks for a line cell of 0.
  return GoToLine(label.c_str(), line);
}
