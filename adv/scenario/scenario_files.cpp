// Scenario files: a loaded file keeps its table and column map in the file map, and every label
// it holds goes into the label map. Files are outside input: every cell is read through the
// table reader's checked accessors, and cell text reaches messages only through "%s".
#include <cstdio>
#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "platform/sjis.h"

namespace {

// Header names in the order of the column map.
std::array<std::string, kScenarioColumnCount> ColumnNames() {
  std::array<std::string, kScenarioColumnCount> names;
  // The fixed names fill the map slots below kColStandName0, in the order listed.
  const char* fixed[] = {"%line%", "%seq%", "%effect%", "%music%", "%voice%", "%cg%", "%bg%", "%ov%"};
  for (int i = 0; i < kColStandName0; ++i) names[i] = fixed[i];
  // Ten stand columns, each with a name and a face; for n=3 these are "%st3_name%" at
  // kColStandName0+3 and "%st3_face%" at kColStandFace0+3.
  for (int n = 0; n < 10; ++n) {
    names[kColStandName0 + n] = "%st" + std::to_string(n) + "_name%";
    names[kColStandFace0 + n] = "%st" + std::to_string(n) + "_face%";
  }
  const char* tail[] = {"%time%", "%layer%", "%truename%", "%name%", "%pageflag%", "%text%", "%comment%"};
  for (int i = 0; i < 7; ++i) names[kColTime + i] = tail[i];
  return names;
}

// True when any cell of the row is non-empty, and false for a row with no cells. It catches
// content on a row that has no line number.
bool RowHoldsAnything(const KivoCsvRead& t, std::int32_t row) {
  for (std::int32_t c = 0; c < t.GetCellCount(row); ++c)
    if (t.GetCellType(c, row) != KivoCsvRead::kEmpty) return true;
  return false;
}

void Report(const std::string& text) { ReportError("%s", text.c_str()); }

}  // namespace

// Parses the stream as a table, matches header row 0 against the column names, and registers the
// file under the next index before walking the rows to record labels. The file is stored before
// the walk, so a later failure leaves it in files_ together with the labels recorded up to that
// point.
HRESULT KivoScenario::AppendFile(IKStream* stream, const char* name) {
  ref_ptr<KivoCsvRead> table(new KivoCsvRead());
  // A null or unreadable stream fails before an index is taken; from here on, any failure still
  // uses up an index.
  if (!stream || !table->Load(stream)) {
    Report("KivoScenario::AppendFile　ストリームが異常です");
    return E_FAIL;
  }
  const std::int32_t fileIndex = nextFileIndex_++;

  ref_ptr<ScenarioFileRecord> file(new ScenarioFileRecord());
  file->name = name ? name : "";
  file->fileIndex = fileIndex;
  file->table = table;
  // Built once and shared by every call.
  static const std::array<std::string, kScenarioColumnCount> kNames = ColumnNames();
  const KivoCsvRead& t = *table;
  // A column that is absent from the header keeps the value ScenarioFileRecord starts with, and
  // the checks below treat a negative index as missing.
  for (std::int32_t c = 0; c < t.GetCellCount(0); ++c) {
    const std::string cell = t.GetString(c, 0);
    for (std::int32_t k = 0; k < kScenarioColumnCount; ++k)
      if (sjis::EqualsNoCase(cell, kNames[k])) file->columns[k] = c;  // the rightmost wins
  }
  const std::int32_t seqColumn = file->columns[kColSeq];
  const std::int32_t lineColumn = file->columns[kColLine];
  // Only seq is fatal here. Without a line column, every row that holds anything fails the line
  // check further down.
  if (seqColumn < 0) {
    Report("seqは必須です");
    if (lineColumn < 0) Report("lineは必須です");
    return E_FAIL;
  }
  files_[fileIndex] = file;

  // Rows before the first explicit label belong to an implicit top label at row 1; file index 3,
  // for example, gives "__label_3__".
  LabelRecord implicit;
  implicit.full = implicit.top = "__label_" + std::to_string(fileIndex) + "__";
  implicit.row = 1;
  implicit.line = 0;
  implicit.fileIndex = fileIndex;
  implicit.kind = kLabelTop;
  labels_[implicit.full] = implicit;
  std::string currentTop = implicit.top;
  bool inSubroutine = false;

  for (std::int32_t row = 1; row < t.RowCount(); ++row) {
    const std::string seq = t.GetString(seqColumn, row);
    const std::string line = lineColumn < 0 ? std::string() : t.GetString(lineColumn, row);
    const char mark = seq.empty() ? '\0' : seq[0];
    if (mark == '#') continue;
    if (mark == '@' || mark == '&' || mark == '*') {
      // This is only a report: the label is still recorded and loading goes on.
      if (line.empty() || line == "↓") Report("行番号行以外でのラベルは不正です [" + std::to_string(row) + "]");
      LabelRecord label;
      // Under "@intro", the row "*a" becomes "intro.a", and its kind follows whether the enclosing
      // top label came from '&'.
      if (mark == '*') {
        // A bare "@" sets an empty top label, so a later '*' row fails here.
        if (currentTop.empty()) {
          Report("不正な小ラベルです [" + seq + "]");
          return E_FAIL;
        }
        label.top = currentTop;
        label.sub = seq.substr(1);
        label.full = label.top + "." + label.sub;
        label.kind = inSubroutine ? kLabelSubOfSubroutine : kLabelSub;
      } else {
        // '@' opens a top label and '&' a subroutine; either one becomes the scope of the '*' rows
        // that follow.
        currentTop = seq.substr(1);
        inSubroutine = mark == '&';
        label.top = label.full = currentTop;
        label.kind = inSubroutine ? kLabelSubroutine : kLabelTop;
      }
      label.row = row;
      label.line = lineColumn < 0 ? 0 : t.GetInt(lineColumn, row);
      label.fileIndex = fileIndex;
      // Failing here keeps the labels this file recorded before, so the duplicate check sees them
      // on any retry.
      if (labels_.count(label.full)) {
        Report("同名のラベルが存在します[" + seq + "]");
        return E_FAIL;
      }
      labels_[label.full] = label;
    } else if (mark != '$' && mark != '\0') {
      Report("シーケンス行に不正な文字列があります。[" + seq + "]");
      return E_FAIL;
    }
    // This check covers label rows as well as command rows, but not '#' rows, which were skipped
    // above.
    const bool lineEmpty = lineColumn < 0 || t.GetCellType(lineColumn, row) == KivoCsvRead::kEmpty;
    if (lineEmpty && RowHoldsAnything(t, row)) {
      char text[96];
      std::snprintf(text, sizeof text, "行番号が指定されていません At #%d (%d)", static_cast<int>(fileIndex),
                    static_cast<int>(row));
      Report(text);
      return E_FAIL;
    }
  }
  return S_OK;
}

// Removes only the first file whose name matches case-insensitively, along with every label
// carrying its index, the implicit one included. Returns E_FAIL when no file matches.
HRESULT KivoScenario::RemoveFile(const char* name) {
  const std::string wanted = name ? name : "";
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    if (!sjis::EqualsNoCase(it->second->name, wanted)) continue;
    const std::int32_t fileIndex = it->second->fileIndex;
    files_.erase(it);
    if (fileIndex != -1) {
      for (auto label = labels_.begin(); label != labels_.end();)
        label = label->second.fileIndex == fileIndex ? labels_.erase(label) : std::next(label);
    }
    return S_OK;
  }
  return E_FAIL;
}

// nextFileIndex_ is left as it is, so files loaded later never reuse an old index.
void KivoScenario::ClearFilesAndLabels() {
  files_.clear();
  labels_.clear();
}
