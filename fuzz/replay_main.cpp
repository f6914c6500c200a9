// The replay driver of the normal build: feeds every file named on the command line, and every
// file of every folder named there, to the harness once. A reader fault shows as a crash or a
// sanitizer report; the driver itself fails only when an argument cannot be read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {

bool RunFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A copy of exactly the input's size, so that reading past it is caught.
  std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
  std::uint8_t* data = input.empty() ? nullptr : new std::uint8_t[input.size()];
  std::copy(input.begin(), input.end(), data);
  LLVMFuzzerTestOneInput(data, input.size());
  delete[] data;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int files = 0;
  bool ok = true;
  // Made absolute first: a harness may change the working folder.
  std::vector<fs::path> args;
  for (int i = 1; i < argc; ++i) args.push_back(fs::absolute(argv[i]));
  for (const fs::path& arg : args) {
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      std::vector<fs::path> paths;
      for (const auto& entry : fs::recursive_directory_iterator(arg, ec))
        if (entry.is_regular_file()) paths.push_back(entry.path());
      std::sort(paths.begin(), paths.end());
      for (const auto& p : paths) {
        if (!RunFile(p)) ok = false;
        ++files;
      }
    } else if (fs::exists(arg, ec)) {
      if (!RunFile(arg)) ok = false;
      ++files;
    }
    // A folder that does not exist (no regressions yet) is simply empty.
  }
  std::printf("replayed %d input%s\n", files, files == 1 ? "" : "s");
  return ok ? 0 : 1;
}
