// Seeds for the input script reader: every statement, comments, CR LF line ends and a bad line.
#include <string>

#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  const std::string seeds[] = {
      "# every statement\r\nwait 16\r\nmove -10 700\r\npress\r\nrelease right\r\nclick 5 6 middle\r\n",
      "key enter\nkey 0x41\nkey F12\nwheel -3\nfocus out\nfocus in\nshot frame_1\nclose\n",
      "wait 10\njump 3\n",
      "shot ../x\n",
      "screen title # the menu\nclick-layer pic/parts/title/title.lyr %btn 5\nclick-layer p %l -1\n",
  };
  int n = 0;
  for (const std::string& seed : seeds) fuzz::WriteFile(dir / ("script_" + std::to_string(n++)), seed);
  return 0;
}
