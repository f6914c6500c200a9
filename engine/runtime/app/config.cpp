/*
 * Reads and writes single INI keys addressed as "section/key", and maps the stored screen mode,
 * module folder, SSE switch and window position to and from the start parameters and placement.
 * Each load or save builds its own ConfigInfo, which finds the file once. Every read or write then
 * splits the path, caps both names and calls the platform profile functions.
 */
#include "engine/runtime/app/config.h"

#include <climits>
#include <cstdlib>

#include "platform/sjis.h"
#include "platform/ini_file.h"

namespace {

constexpr std::size_t kNameLimit = 255;  // section and key each

// At most kNameLimit bytes, never half of a double-byte character.
std::string CapName(std::string_view s) {
  // Stops at the first character that would pass the limit, so a two-byte character at bytes 254
  // and 255 is dropped whole, leaving 254 bytes.
  std::size_t keep = 0;
  while (keep < s.size()) {
    const std::size_t n = sjis::CharLenAt(s, keep);
    if (keep + n > kNameLimit) break;
    keep += n;
  }
  return std::string(s.substr(0, keep));
}

// Section is everything before the first "/", key everything after it.
bool SplitPath(const char* path, std::string* section, std::string* key) {
  if (!path) return false;
  const std::string_view p(path);
  const std::size_t slash = p.find('/');  // below every trail byte: a byte search is safe
  if (slash == std::string_view::npos) return false;
  *section = CapName(p.substr(0, slash));
  *key = CapName(p.substr(slash + 1));
  // A path such as "/key" or "section/" is rejected, because neither name may be empty.
  return !section->empty() && !key->empty();
}

// "%d": optional blanks and sign, then digits; false when there are none. Clamped to int.
bool ParseInt(const char*& p, std::int32_t* out) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  const char* start = p;
  bool negative = false;
  // For "  -12,5", the blanks are skipped, the sign is read, the digits give 12 and then -12, and
  // p is left on the comma.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') {
    p = start;
    return false;
  }
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (v <= INT_MAX) v = v * 10 + (*p - '0');
  if (negative) v = -v;
  *out = static_cast<std::int32_t>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
  return true;
}

}  // namespace

ConfigInfo::ConfigInfo(const char* fileName) {
  // A null name becomes empty; if the search then finds nothing, the path stays empty and every
  // Read and Write does nothing.
  const char* name = fileName ? fileName : "";
  if (sjis::LastSeparator(name)) {
    filePath_ = name;
    return;
  }
  const std::string found = plat::FindConfigFile(name);
  filePath_ = found.empty() ? name : found;
}

std::string ConfigInfo::Read(const char* path) const {
  std::string section, key;
  if (filePath_.empty() || !SplitPath(path, &section, &key)) return std::string();
  return plat::GetProfileString(section.c_str(), key.c_str(), "", filePath_.c_str(), 1024);
}

void ConfigInfo::Write(const char* path, const char* value) const {
  std::string section, key;
  if (filePath_.empty() || !SplitPath(path, &section, &key)) return;
  plat::WriteProfileString(section.c_str(), key.c_str(), value ? value : "", filePath_.c_str());
}

AppStartParams::AppStartParams() : KivoString("KIVO2 APP"), moduleFolder("./module/") {}

void KivoFontAttrib::Init() {
  *this = KivoFontAttrib{};
  flags = 1;
  text1 = text2 = KivoFontColor{255, 255, 255, 255};
}

HRESULT LoadConfig(AppStartParams& info, WindowPlacement& placement, const char* fileName) {
  const ConfigInfo config(fileName);
  const std::string module = config.Read("system/module");
  // An absent or empty key keeps the default "./module/".
  if (!module.empty()) info.moduleFolder = module.c_str();

  const std::string screen = config.Read("setting/screen");
  // Matching ignores case; any other value, including an absent key, leaves the placement's mode
  // and depth as they were.
  if (sjis::EqualsNoCase(screen, "window")) {
    placement.fullScreen = false;
    placement.depth = 32;
  } else if (sjis::EqualsNoCase(screen, "full16")) {
    placement.fullScreen = true;
    placement.depth = 16;
  } else if (sjis::EqualsNoCase(screen, "full32")) {
    placement.fullScreen = true;
    placement.depth = 32;
  }

  // Only a value of "false", in any case, turns SSE off, so an absent key leaves it on.
  info.useSSE = !sjis::EqualsNoCase(config.Read("cpu/use_sse"), "false");

  std::int32_t x = 0, y = 0;
  const std::string pos = config.Read("setting/pos");
  const char* p = pos.c_str();
  // "100,50" gives 100 and 50, "100" gives 100 and 0, and an absent or non-numeric value gives 0
  // and 0; the placement is overwritten in every case.
  if (ParseInt(p, &x) && *p == ',') {
    ++p;
    ParseInt(p, &y);
  }
  placement.x = x;
  placement.y = y;
  return S_OK;
}

HRESULT SaveConfig(const WindowPlacement& placement, const char* fileName) {
  const ConfigInfo config(fileName);
  config.Write("setting/pos", FormatString("%d,%d", placement.x, placement.y).c_str());
  // Full screen at any depth other than 16 is written as "full32".
  config.Write("setting/screen", !placement.fullScreen ? "window" : placement.depth == 16 ? "full16" : "full32");
  return S_OK;
}
