// Seeds for scenario files: small scenarios (Shift-JIS, CR LF) with every kind of row, as CSV
// text and in the packed "BCS" form made by the table reader's own writer.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  fuzz::StartEngine();
  const std::string texts[] = {
      "%line%,%seq%,%bg%,%st0_name%,%st0_face%,%name%,%text%,%effect%,%music%\r\n"
      "1,@00_01,,,,,,,\r\n2,,1,\"jorin,casual\",1,ジョリン,はじめまして。,<se file=a.wav vol=0>,\"1,,1200\"\r\n"
      "3,# 注記,,,,,,,\r\n4,\"$cmp flag_a,==,1\",,,,,,,\r\n↓,$true_begin,,,,,,,\r\n↓,$true_end,,,,,,,\r\n"
      "5,*left,,,,,,,\r\n6,&sub1,,,,,,,\r\n7,*inner,,,,,,,\r\n8,$return,,,,,,,\r\n",
      "%LINE%,%Seq%,%text%\r\n1,*first,a\r\n↓,@late,b\r\n,@nolines,c\r\n",
      "%seq%\r\n$x\r\n",
      "%line%,%seq%\r\n1,@\r\n2,*a\r\n3,!bad\r\n",
  };
  int n = 0;
  for (const std::string& text : texts) fuzz::WriteTableSeeds(dir, "scenario_" + std::to_string(n++), text);
  return 0;
}
