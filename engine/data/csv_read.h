#pragma once
// KivoCsvRead: a comma-separated table (Shift-JIS text) held as rows of typed cells, or the same
// table in its packed "BCS" form. Rows end only at a carriage return; a quote anywhere in a
// field opens quotes and a quote inside a text is doubled; fields of digits with at most one
// sign (first) and one dot become numbers. Load accepts either form; files are untrusted.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/interfaces/stream.h"
#include "engine/runtime/object/kivo_object.h"

// One row of the row table (also the "BCS" form): its cell count and its first cell's index.
struct CsvRow {
  std::int32_t count;
  std::int32_t first;
};

// One cell (also the "BCS" form); value is an i32, a float's bits or a text-store offset.
struct CsvCell {
  std::uint8_t type;
  std::uint8_t pad[3];
  std::uint32_t value;
};
static_assert(sizeof(CsvRow) == 8 && sizeof(CsvCell) == 8);

class KivoCsvRead final : public KivoObject {
 public:
  enum CellType : std::int32_t { kEmpty = 0, kInt = 1, kReal = 2, kText = 3 };
  // Larger inputs are refused (an empty table): real tables are far smaller.
  static constexpr std::uint32_t kMaxInput = 32u << 20;
  static constexpr std::uint32_t kBcsHeaderSize = 24;

  KivoCsvRead() = default;
  ~KivoCsvRead() override = default;

  // Reads the stream from its position: a "BCS" image, else CSV text. True (also when the text
  // does not parse: the table is then empty); false only without a stream.
  bool Load(IKStream* stream);
  // Load of the path's stream (through the stream manager); false when nothing opens.
  bool LoadFile(const char* path);
  // False, leaving the table as it was, unless the bytes are a sound "BCS" image.
  bool LoadBcs(const void* bytes, std::uint32_t length);
  // False for a table never loaded, or when the stream takes fewer bytes than written.
  bool SaveBcs(IKStream* stream) const;
  // One pass over NUL-terminated text: sizing (fill false) then filling the sized tables. A text
  // that does not parse leaves the table empty.
  bool ParseText(const char* text, bool fill);

  std::int32_t GetCellCount(std::int32_t row) const;
  std::int32_t GetCellType(std::int32_t column, std::int32_t row) const;
  // "%d" for integers, "%f" for reals, the text, or "" (empty cell, outside the table).
  std::string GetString(std::int32_t column, std::int32_t row) const;
  // Reals truncated toward zero (saturated), texts through Atol32, else 0.
  std::int32_t GetInt(std::int32_t column, std::int32_t row) const;

  std::int32_t MaxColumns() const { return maxColumns_; }
  std::int32_t RowCount() const { return rowCount_; }
  std::int32_t CellCount() const { return cellCount_; }
  const std::vector<char>& TextStore() const { return text_; }

  // The C library's atol as a 32-bit long: leading space, one sign, digits; overflow saturates.
  static std::int32_t Atol32(const char* text);

 private:
  void Clear();
  const CsvCell* CellAt(std::int32_t column, std::int32_t row) const;

  std::int32_t maxColumns_ = 0;
  std::int32_t rowCount_ = 0;
  std::int32_t cellCount_ = 0;
  std::vector<char> text_;
  std::vector<CsvRow> rows_;
  std::vector<CsvCell> cells_;
};
