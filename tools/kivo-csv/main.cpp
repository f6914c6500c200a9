// kivo-csv: tables as the game reads them.
//   kivo-csv dump FILE     prints the counts, then each row's typed cells (tab-separated)
//   kivo-csv to-bcs IN OUT writes the table's packed "BCS" form (OUT replaced only when complete)
// FILE and IN are resource paths (CSV text or "BCS"), resolved like the game's; arguments are
// UTF-8 and texts are printed as UTF-8.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/csv_read.h"
#include "engine/data/mem_stream.h"
#include "engine/engine_classes.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "tools/common/command_line.h"

namespace {

const tool_cli::Usage kUsage{"kivo-csv",
                             "usage: kivo-csv dump FILE     the counts, then each row's typed cells\n"
                             "       kivo-csv to-bcs IN OUT the table's packed \"BCS\" form\n"};

// Quoted, with quotes, backslashes and control characters escaped, so that a cell is one field.
std::string Quote(const std::string& cp932) {
  std::string out = "\"";
  for (char c : plat::Cp932ToUtf8(cp932)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

bool Load(KivoCsvRead* table, const char* path) {
  if (!table->LoadFile(plat::Utf8ToCp932(path).c_str())) {
    std::fprintf(stderr, "kivo-csv: cannot open %s\n", path);
    return false;
  }
  if (table->RowCount() == 0) {
    std::fprintf(stderr, "kivo-csv: %s is not a table (an unclosed or undoubled quote?)\n", path);
    return false;
  }
  return true;
}

int Dump(const char* path) {
  KivoCsvRead table;
  if (!Load(&table, path)) return 1;
  std::printf("rows %d columns %d cells %d\n", table.RowCount(), table.MaxColumns(), table.CellCount());
  for (std::int32_t row = 0; row < table.RowCount(); ++row) {
    std::string line = std::to_string(row);
    for (std::int32_t col = 0; col < table.GetCellCount(row); ++col) {
      const std::string text = table.GetString(col, row);
      switch (table.GetCellType(col, row)) {
        case KivoCsvRead::kInt: line += "\tint " + text; break;
        case KivoCsvRead::kReal: line += "\treal " + text; break;
        case KivoCsvRead::kText: line += "\ttext " + Quote(text); break;
        default: line += "\tempty"; break;
      }
    }
    std::printf("%s\n", line.c_str());
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int ToBcs(const char* in, const char* out) {
  KivoCsvRead table;
  if (!Load(&table, in)) return 1;
  ref_ptr<KivoMemStream> bytes(new KivoMemStream());
  std::vector<char> data;
  if (table.SaveBcs(bytes.Get())) {
    data.resize(bytes->GetSize());
    bytes->Seek(0);
    data.resize(bytes->Read(data.data(), static_cast<std::uint32_t>(data.size())));
  }
  if (data.empty() || !plat::ReplaceFile(plat::Utf8ToCp932(out).c_str(), data.data(), data.size())) {
    std::fprintf(stderr, "kivo-csv: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  if (argc < 3) return tool_cli::WrongCommandLine(kUsage);
  const std::string command = argv[1];
  if (!(command == "dump" && argc == 3) && !(command == "to-bcs" && argc == 4))
    return tool_cli::WrongCommandLine(kUsage);
  EngineScope engine(&RegisterEngineClasses);
  // Only tables inside archives need the module; its absence shows as a file that does not open.
  GetInterfaceMng()->LoadModule("module/secure.dll");
  if (command == "dump") return Dump(argv[2]);
  return ToBcs(argv[2], argv[3]);
}
