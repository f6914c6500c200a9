// INI files: reads from an untrusted file, then the writer's round trip. The input is a section,
// a key and a value, each ended by a NUL byte, then the file's bytes. A write that succeeds must
// read back (for names and values without the blanks and quotes the reader takes off), and
// writing the same again and again must not grow the file without end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/ini_file.h"

namespace {

std::string TakePart(std::string_view* rest) {
  const std::size_t end = rest->find('\0');
  std::string part(rest->substr(0, end));
  *rest = end == std::string_view::npos ? std::string_view() : rest->substr(end + 1);
  return part;
}

bool Plain(const std::string& s) {
  if (s.empty()) return true;
  const auto edge = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '"' || c == '\''; };
  return !edge(s.front()) && !edge(s.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string section = TakePart(&rest);
  const std::string key = TakePart(&rest);
  const std::string value = TakePart(&rest);
  const std::string path = (fuzz::TempFolder() / "fuzz.ini").string();
  if (!fuzz::WriteFile(path, rest.data(), rest.size())) std::abort();

  plat::GetProfileString(section.c_str(), key.c_str(), "", path.c_str());
  plat::GetProfileString(section.c_str(), key.c_str(), "", path.c_str(), 7);
  if (!plat::WriteProfileString(section.c_str(), key.c_str(), value.c_str(), path.c_str())) return 0;
  if (!Plain(section) || !Plain(key) || !Plain(value) || value.size() >= 1000) return 0;
  if (plat::GetProfileString(section.c_str(), key.c_str(), "<missing>", path.c_str()) != value) std::abort();
  // The file's line ends may settle on the second write (a stray CR turns the file CR LF); after
  // that the same write must leave the file as it is.
  if (!plat::WriteProfileString(section.c_str(), key.c_str(), value.c_str(), path.c_str())) std::abort();
  const auto before = std::filesystem::file_size(path);
  if (!plat::WriteProfileString(section.c_str(), key.c_str(), value.c_str(), path.c_str())) std::abort();
  if (std::filesystem::file_size(path) != before) std::abort();
  return 0;
}
