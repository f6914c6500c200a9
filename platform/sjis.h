#pragma once
// Shift-JIS (CP932) helpers shared by every parser: a lead byte and its trail byte are one
// character; a trail byte may be 0x5C or an ASCII letter and is never a separator or folded.
// Pure functions with no OS call: the platform layer and the engine share this one copy.
#include <cstddef>
#include <string>
#include <string_view>

namespace sjis {

constexpr bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

constexpr bool IsTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// A lead byte followed by a trail byte: a double-byte character of the code page.
constexpr bool IsLegalPair(unsigned char lead, unsigned char trail) { return IsLead(lead) && IsTrail(trail); }

// A character code (lead * 256 + trail, or a single byte) that is a legal double-byte code.
constexpr bool IsLegalDoubleByteCode(unsigned code) {
  return code > 0xFF && code <= 0xFFFF && IsLegalPair(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code));
}

// Single-byte codes of the wide-character control class: 0x00-0x1F and 0x7F-0x9F.
constexpr bool IsControlClass(unsigned code) { return code <= 0x1F || (code >= 0x7F && code <= 0x9F); }

// Bytes in the character at p: 2 for a lead byte with a trail, else 1 (0 at the terminating NUL).
inline std::size_t CharLen(const char* p) {
  if (*p == '\0') return 0;
  return IsLead(static_cast<unsigned char>(*p)) && p[1] != '\0' ? 2 : 1;
}

// The next character; a lead byte followed by NUL steps onto the NUL, never past it.
inline const char* Next(const char* p) { return p + CharLen(p); }

// Bytes in the character at offset i of s (1 or 2; 0 at the end).
inline std::size_t CharLenAt(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  return IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() && s[i + 1] != '\0' ? 2 : 1;
}

constexpr char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

namespace detail {

inline std::string MapAscii(std::string_view s, char (*fn)(char)) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t n = CharLenAt(out, i);
    if (n == 1) out[i] = fn(out[i]);
    i += n;
  }
  return out;
}

}  // namespace detail

// Compares with ASCII letters folded outside double-byte characters: <0, 0, >0.
inline int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const std::size_t na = CharLenAt(a, i);
    const std::size_t nb = CharLenAt(b, j);
    if (na == 1 && nb == 1) {
      const unsigned char ca = static_cast<unsigned char>(FoldAscii(a[i]));
      const unsigned char cb = static_cast<unsigned char>(FoldAscii(b[j]));
      if (ca != cb) return ca < cb ? -1 : 1;
    } else {
      const std::string_view ca = a.substr(i, na);
      const std::string_view cb = b.substr(j, nb);
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    i += na;
    j += nb;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// ASCII letters lowered/raised outside double-byte characters.
inline std::string ToLowerAscii(std::string_view s) { return detail::MapAscii(s, [](char c) { return FoldAscii(c); }); }
inline std::string ToUpperAscii(std::string_view s) { return detail::MapAscii(s, [](char c) { return UpperAscii(c); }); }

// The last '/' or '\\' that is a character of its own, or null.
inline const char* LastSeparator(const char* s) {
  const char* last = nullptr;
  for (const char* p = s; p && *p; p = Next(p)) {
    if (*p == '/' || *p == '\\') last = p;
  }
  return last;
}

// The last character of s (empty view when s is empty).
inline std::string_view LastChar(std::string_view s) {
  std::size_t i = 0;
  std::size_t start = 0;
  while (i < s.size()) {
    start = i;
    i += CharLenAt(s, i);
  }
  return s.empty() ? std::string_view() : s.substr(start);
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

}  // namespace sjis
