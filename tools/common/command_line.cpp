#include "tools/common/command_line.h"

#include <cstdio>
#include <cstring>

namespace tool_cli {

bool AsksForHelp(const Usage& usage, int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0)) return false;
  std::fputs(usage.text, stdout);
  std::fflush(stdout);
  return true;
}

int WrongCommandLine(const Usage& usage, const char* what) {
  std::fprintf(stderr, "%s: %s (%s --help shows the usage)\n", usage.name, what, usage.name);
  return kWrongCommandLine;
}

}  // namespace tool_cli
