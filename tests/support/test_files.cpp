/*
 * File and process helpers built on the standard library and POSIX popen.
 */
#include "tests/support/test_files.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // An unopened stream yields no characters, so a missing file reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> FileNamesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  // Because an error code is passed, a folder that cannot be opened yields an empty range instead
  // of throwing. Every entry is inserted, whatever its kind.
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder, ec))
    names.insert(folder + "/" + e.path().filename().string());
  return names;
}

std::string RunCommand(const std::string& command, int* code) {
  std::string out;
  *code = -1;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof(buf), p)) out.append(buf, n);
  const int status = pclose(p);
  *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}
