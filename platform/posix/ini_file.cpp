// INI profile reading and writing.
#include "platform/ini_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/sjis.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace plat {
namespace {

constexpr std::size_t kMaxFileBytes = 4u << 20;  // configuration files are small

std::string IniPath(const char* cp932) {
  std::string p = Cp932ToUtf8(cp932 ? cp932 : "");
  for (char& c : p)  // after conversion no trail byte is left to mistake for a separator
    if (c == '\\') c = '/';
  return p;
}

std::string_view Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

struct Line {
  std::string_view text;  // without its line end
};

std::vector<Line> SplitLines(const std::string& data) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string_view l(data.data() + start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back({l});
    start = end + 1;
  }
  return lines;
}

// Section name of a "[name]" line; the ']' is found walking characters, since 0x5D can be a trail byte.
bool SectionOf(std::string_view line, std::string_view* name) {
  line = Trim(line);
  if (line.empty() || line[0] != '[') return false;
  for (std::size_t i = 1; i < line.size();) {
    const std::size_t n = sjis::CharLenAt(line, i);
    if (n == 1 && line[i] == ']') {
      *name = Trim(line.substr(1, i - 1));
      return true;
    }
    i += n;
  }
  return false;
}

// Key and raw value of a "key=value" line ('=' is below every trail byte, so a byte search is safe).
bool KeyOf(std::string_view line, std::string_view* key, std::string_view* value) {
  const std::string_view t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return true;
}

struct Match {
  std::size_t keyLine = SIZE_MAX;      // first line holding the key
  std::size_t sectionEnd = SIZE_MAX;   // line after the last non-blank line of the first matching section
  std::string_view value;
};

Match Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Match m;
  bool inSection = false;
  bool firstSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view name, k, v;
    if (SectionOf(lines[i].text, &name)) {
      inSection = sjis::EqualsNoCase(name, section);
      firstSection = inSection && m.sectionEnd == SIZE_MAX;
      if (firstSection) m.sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    if (firstSection && !Trim(lines[i].text).empty()) m.sectionEnd = i + 1;
    if (KeyOf(lines[i].text, &k, &v) && sjis::EqualsNoCase(k, key)) {
      m.keyLine = i;
      m.value = v;
      return m;
    }
  }
  return m;
}

std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

bool Breaks(const char* s, bool isName) {
  // The reader finds line ends and '=' by byte: refused as bytes, also where a lead byte precedes.
  for (const char* p = s; *p; ++p) {
    if (*p == '\r' || *p == '\n' || (isName && *p == '=')) return true;
  }
  for (const char* p = s; *p; p = sjis::Next(p)) {
    if (isName && sjis::CharLen(p) == 1 && (*p == '[' || *p == ']')) return true;
  }
  return false;
}

// A section name ending in a lone lead byte would pair that byte with the closing ']' when read
// back: the section could never be found again and every write would append another one.
bool EndsInLeadByte(const char* s) {
  const char* last = nullptr;
  for (const char* p = s; *p; p = sjis::Next(p)) last = p;
  return last && sjis::CharLen(last) == 1 && sjis::IsLead(static_cast<unsigned char>(*last));
}

// A key whose first non-blank character is ';' would be written as a comment line: it would never
// read back, and every write would append another copy.
bool ReadsAsComment(const char* key) { return Trim(key).substr(0, 1) == ";"; }

}  // namespace

std::string GetProfileString(const char* section, const char* key, const char* def, const char* path,
                             std::size_t bufferSize) {
  std::string result = def ? def : "";
  std::string data;
  if (section && key && path && ReadNativeFile(IniPath(path), kMaxFileBytes, &data) == ReadResult::Ok) {
    const std::vector<Line> lines = SplitLines(data);
    const Match m = Find(lines, section, key);
    if (m.keyLine != SIZE_MAX) result = Unquote(m.value);
  }
  if (bufferSize == 0) return std::string();
  // Cut to the buffer without leaving half of a double-byte character.
  std::size_t keep = 0;
  while (keep < result.size()) {
    const std::size_t n = sjis::CharLenAt(result, keep);
    if (keep + n > bufferSize - 1) break;
    keep += n;
  }
  result.resize(keep);
  return result;
}

bool WriteProfileString(const char* section, const char* key, const char* value, const char* path) {
  if (!section || !key || !value || !path || !*section || !*key) return false;
  if (Breaks(section, true) || Breaks(key, true) || Breaks(value, false) || EndsInLeadByte(section) ||
      ReadsAsComment(key))
    return false;
  const std::string native = IniPath(path);
  std::string data;
  const ReadResult r = ReadNativeFile(native, kMaxFileBytes, &data);
  if (r == ReadResult::Error) return false;  // never replace a file that could not be read whole
  const std::string nl = r == ReadResult::Missing || data.find("\r\n") != std::string::npos ||
                                 data.find('\n') == std::string::npos
                             ? "\r\n"
                             : "\n";
  const std::vector<Line> lines = SplitLines(data);
  const Match m = Find(lines, section, key);
  const std::string entry = std::string(key) + "=" + value;
  std::vector<std::string> out;
  out.reserve(lines.size() + 2);
  for (const Line& l : lines) out.emplace_back(l.text);
  if (m.keyLine != SIZE_MAX) {
    // Keep the key's own spelling and layout up to the '='.
    const std::string_view old = lines[m.keyLine].text;
    std::size_t keep = old.find('=') + 1;
    while (keep < old.size() && (old[keep] == ' ' || old[keep] == '\t')) ++keep;
    out[m.keyLine] = std::string(old.substr(0, keep)) + value;
  } else if (m.sectionEnd != SIZE_MAX) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(m.sectionEnd), entry);
  } else {
    out.push_back(std::string("[") + section + "]");
    out.push_back(entry);
  }
  std::string text;
  for (const std::string& l : out) text += l + nl;
  return ReplaceNativeFile(native, text.data(), text.size());
}

std::string FindConfigFile(const char* name) {
  if (!name || !*name) return std::string();
  const std::string native = IniPath(name);
  struct stat st {};
  const std::string besideProgram = ExecutableDir() + "/" + native;
  if (::stat(besideProgram.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return Utf8ToCp932(besideProgram);
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd)) {
    const std::string here = std::string(cwd) + "/" + native;
    if (::stat(here.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return Utf8ToCp932(here);
  }
  return std::string();
}

}  // namespace plat
