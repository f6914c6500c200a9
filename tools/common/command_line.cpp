/*
 * Implements the shared command-line helpers: help detection, the one-line error message, and an
 * option reader that matches each argument exactly against a list of names.
 */
#include "tools/common/command_line.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace tool_cli {

bool AsksForHelp(const Usage& usage, int argc, char** argv) {
  // Help counts only as the single argument, so "tool --help x" is not help.
  if (argc != 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "-h") != 0)) return false;
  std::fputs(usage.text, stdout);
  std::fflush(stdout);
  return true;
}

int WrongCommandLine(const Usage& usage, const char* what) {
  std::fprintf(stderr, "%s: %s (%s --help shows the usage)\n", usage.name, what, usage.name);
  return kWrongCommandLine;
}

bool ReadOptions(int argc, char** argv, int first, std::initializer_list<Option> options, std::string* what) {
  for (int i = first; i < argc; ++i) {
    const Option* found = nullptr;
    for (const Option& option : options)
      if (std::strcmp(argv[i], option.name) == 0) found = &option;
    if (!found) {
      *what = std::string(argv[i][0] == '-' ? "unknown option " : "unexpected word ") + argv[i];
      return false;
    }
    if (found->value) {
      if (i + 1 >= argc) {
        *what = std::string(found->name) + " needs a value";
        return false;
      }
      *found->value = argv[++i];
    }
    if (found->seen) *found->seen = true;
  }
  return true;
}

}  // namespace tool_cli
