// Seeds for script rows: small scenarios (Shift-JIS, CR LF) with jumps, calls, skips, blocks,
// compares and arithmetic, as CSV text and in the packed "BCS" form.
#include <string>

#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  fuzz::StartEngine();
  const std::string texts[] = {
      "%line%,%seq%,%text%\r\n1,@m,\r\n2,\"$cmp a,==,3\",\r\n3,$true,\r\n↓,,t\r\n↓,$false,\r\n↓,,f\r\n"
      "4,$true_begin,\r\n↓,$false_begin,\r\n↓,$false_end,\r\n↓,$true_end,\r\n5,\"$gosub sub,back\",\r\n"
      "6,*back,\r\n7,\"$macro sub,missing,A\",\r\n8,$go back,\r\n9,&sub,\r\n10,*s,\r\n11,\"$fdiv x,7\",\r\n"
      "12,\"$fmod x,-7\",\r\n13,$return,\r\n",
      "%line%,%seq%,%text%\r\n1,@m,\r\n2,\"$frand x,5\",\r\n3,\"$fcdb_set_local flags/x,n\",\r\n"
      "4,\"$stand jorin,casual\",\r\n5,$stand_reset,\r\n6,\"$m \"\"a\\\"\" b\"\",c\",\r\n7,$exit taiken,\r\n",
      "%line%,%seq%,%text%,%effect%\r\n1,@m,,<se file=a.wav vol=0>\r\n2,$false,,\r\n↓,&x,,\r\n↓,$go m,,\r\n",
  };
  int n = 0;
  for (const std::string& text : texts) fuzz::WriteTableSeeds(dir, "rows_" + std::to_string(n++), text);
  return 0;
}
