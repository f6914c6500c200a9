// Seeds for the table reader: CSV texts (Shift-JIS, CR LF) and their "BCS" form packed by the
// reader's own writer.
#include <cstdlib>
#include <string>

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
  for (const std::string& text : texts) fuzz::WriteTableSeeds(dir, "table_" + std::to_string(n++), text);
  return 0;
}
