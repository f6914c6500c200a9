#pragma once
// The records the interpreter keeps its scripts in: a loaded scenario file with its column map,
// a label, and an execution frame of the call stack.
#include <array>
#include <cstdint>
#include <string>

#include "engine/data/csv_read.h"
#include "engine/runtime/object/ref_ptr.h"

// Positions in a file's column map, in the order the header names are recognised.
enum ScenarioColumn : std::int32_t {
  kColLine = 0,
  kColSeq,
  kColEffect,
  kColMusic,
  kColVoice,
  kColCg,
  kColBg,
  kColOv,
  kColStandName0,                       // 8..17: "%st0_name%" .. "%st9_name%"
  kColStandFace0 = kColStandName0 + 10,  // 18..27: "%st0_face%" .. "%st9_face%"
  kColTime = kColStandFace0 + 10,
  kColLayer,
  kColTrueName,
  kColName,
  kColPageFlag,
  kColText,
  kColComment,
  kScenarioColumnCount,
};
static_assert(kScenarioColumnCount == 35);

// One loaded scenario file. Column positions are plain ints (a wide sheet keeps every column);
// -1 is an absent column. A record made for an index that was never loaded has no table.
struct ScenarioFileRecord {
  ScenarioFileRecord() { columns.fill(-1); }

  std::string name;
  std::int32_t fileIndex = -1;
  ref_ptr<KivoCsvRead> table;
  std::array<std::int32_t, kScenarioColumnCount> columns;
};

// Label kinds.
enum : std::int32_t {
  kLabelTop = 1,            // '@' row, or a file's implicit first label
  kLabelSub = 2,            // '*' row under a top label
  kLabelSubroutine = 3,     // '&' row
  kLabelSubOfSubroutine = 4,  // '*' row under a subroutine label
};

struct LabelRecord {
  std::string top;   // the label's own name for kinds 1 and 3, else the enclosing one's
  std::string sub;   // empty for kinds 1 and 3
  std::string full;  // key of the label map: top, or top "." sub
  std::int32_t row = 0;
  std::int32_t line = 0;
  std::int32_t fileIndex = 0;
  std::int32_t kind = 0;
};

// A position in a file and the label it lies in. A fresh frame has no file, row -1, line 0.
// The frame shares its file record, so a file removed meanwhile stays readable to it.
struct ExecutionFrame {
  ref_ptr<ScenarioFileRecord> file;
  std::int32_t row = -1;
  std::int32_t line = 0;
  LabelRecord label;
  // Set on a caller whose call could not move it to its return label: when the callee returns,
  // the caller moves one row on instead of making the call again.
  bool resumeAfterRow = false;
};

// The "%line%" mark of a line's continuation rows.
inline constexpr char kContinuationMark[] = "↓";

// Cells of a frame's file. A frame without a file or table has no rows: every row lies past
// its end and every cell reads as "".
inline std::int32_t FrameRowCount(const ExecutionFrame& frame) {
  const ScenarioFileRecord* file = frame.file.Get();
  return file && file->table.Get() ? file->table->RowCount() : 0;
}
inline std::string FrameCell(const ExecutionFrame& frame, ScenarioColumn column, std::int32_t row) {
  const ScenarioFileRecord* file = frame.file.Get();
  if (!file || !file->table.Get()) return std::string();
  return file->table->GetString(file->columns[column], row);
}
inline std::int32_t FrameCellInt(const ExecutionFrame& frame, ScenarioColumn column, std::int32_t row) {
  const ScenarioFileRecord* file = frame.file.Get();
  if (!file || !file->table.Get()) return 0;
  return file->table->GetInt(file->columns[column], row);
}
// A continuation row carries the mark in "%line%".
inline bool IsContinuationRow(const ExecutionFrame& frame, std::int32_t row) {
  return FrameCell(frame, kColLine, row) == kContinuationMark;
}
