#pragma once
// Shift-JIS (CP932) helpers shared by every parser: a lead byte and its trail byte are one
// character; a trail byte may be 0x5C or an ASCII letter and is never a separator or folded.
#include <cstddef>
#include <string>
#include <string_view>

namespace sjis {

constexpr bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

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

// Compares with ASCII letters folded outside double-byte characters: <0, 0, >0.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

// ASCII letters lowered/raised outside double-byte characters.
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);

// The last '/' or '\' that is a character of its own, or null.
const char* LastSeparator(const char* s);

// The last character of s (empty view when s is empty).
std::string_view LastChar(std::string_view s);

}  // namespace sjis
