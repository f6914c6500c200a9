// Seeds for the effect tag values: queries, value lists, macro parameters and shake numbers as
// the sample scenario writes them, and the broken forms the presenter reports.
#include <string>

#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  const std::string seeds[] = {
      "file=rule/rule01.amap&range=-16&trans=4",
      "type=n&flush=true",
      "500,300,1",
      "\"1,2\",3, 4",
      "\"1",
      "a,b,c,d,e,f,g,h,i j",
      "a,,c",
      "-2147483648,-150,99999999999999999999",
  };
  int n = 0;
  for (const std::string& seed : seeds) fuzz::WriteFile(dir / ("value_" + std::to_string(n++)), seed);
  return 0;
}
