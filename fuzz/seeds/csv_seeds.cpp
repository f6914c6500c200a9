// Seeds for the table reader: CSV texts (Shift-JIS, CR LF) and their "BCS" form packed by the
// reader's own writer.
#include <cstdlib>
#include <string>

#include "engine/data/csv_read.h"
#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  fuzz::StartEngine();
  const std::string texts[] = {
      "id,name,value\r\n1,\x83\x41\x83\x8A\x83\x58,12.5\r\n2,\"a,\"\"quoted\"\"\",-7\r\n",
      ",,\r\n\r\n+3,.5,-\r\n\"multi\nline\",\x95\x5c,1.2.3\r\n",
      "0\r\n",
  };
  int n = 0;
  for (const std::string& text : texts) {
    fuzz::WriteFile(dir / ("table_" + std::to_string(n) + ".csv"), text);
    KivoCsvRead table;
    if (!table.ParseText(text.c_str(), false) || !table.ParseText(text.c_str(), true)) std::abort();
    ref_ptr<KivoMemStream> out(new KivoMemStream());
    if (table.SaveBcs(out.Get())) {
      out->Seek(0);
      const auto bytes = fuzz::ReadRest(out.Get());
      fuzz::WriteFile(dir / ("table_" + std::to_string(n) + ".bcs"), bytes.data(), bytes.size());
    }
    ++n;
  }
  return 0;
}
