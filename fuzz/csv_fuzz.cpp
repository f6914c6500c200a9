// The table reader, CSV text and the packed "BCS" form: every cell of a loaded table reads back,
// and the table packed as "BCS" loads again to the same cells.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/csv_read.h"
#include "fuzz/fuzz_support.h"

namespace {

std::vector<std::string> Cells(const KivoCsvRead& table) {
  std::vector<std::string> cells;
  // Text-heavy tables are walked in full only while small: the walk is per cell.
  for (std::int32_t row = 0; row < table.RowCount() && cells.size() < 100000; ++row) {
    const std::int32_t count = table.GetCellCount(row);
    for (std::int32_t column = -1; column <= count; ++column) {
      cells.push_back(std::to_string(table.GetCellType(column, row)) + ":" + table.GetString(column, row));
      table.GetInt(column, row);
    }
  }
  table.GetString(0, -1);
  table.GetString(0, table.RowCount());
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  ref_ptr<KivoMemStream> in = fuzz::InputStream(data, size);
  KivoCsvRead table;
  if (!table.Load(in.Get())) std::abort();
  const std::vector<std::string> cells = Cells(table);

  ref_ptr<KivoMemStream> packed(new KivoMemStream());
  if (!table.SaveBcs(packed.Get())) return 0;  // an empty table is never saved
  packed->Seek(0);
  const std::vector<std::uint8_t> bcs = fuzz::ReadRest(packed.Get());
  KivoCsvRead again;
  if (!again.LoadBcs(bcs.data(), static_cast<std::uint32_t>(bcs.size()))) std::abort();
  if (Cells(again) != cells) std::abort();
  return 0;
}
