/*
 * Text helpers for Shift-JIS that step over whole characters, so the second byte of a double-byte
 * character is never taken for an ASCII letter or separator. Only single-byte characters are
 * case-mapped or case-folded.
 */
#include "engine/runtime/sjis.h"

namespace sjis {
namespace {

// Double-byte characters are copied unchanged.
std::string MapAscii(std::string_view s, char (*fn)(char)) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t n = CharLenAt(out, i);
    if (n == 1) out[i] = fn(out[i]);
    i += n;
  }
  return out;
}

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const std::size_t na = CharLenAt(a, i);
    const std::size_t nb = CharLenAt(b, j);
    // Two single-byte characters compare after folding. Any pair that includes a double-byte
    // character compares byte for byte.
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
  // When one text is a prefix of the other, the shorter sorts first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::string ToLowerAscii(std::string_view s) { return MapAscii(s, [](char c) { return FoldAscii(c); }); }
std::string ToUpperAscii(std::string_view s) { return MapAscii(s, [](char c) { return UpperAscii(c); }); }

// Answers null for a null string or one without a separator.
const char* LastSeparator(const char* s) {
  const char* last = nullptr;
  for (const char* p = s; p && *p; p = Next(p)) {
    if (*p == '/' || *p == '\\') last = p;
  }
  return last;
}

// Walks to the start of the final character. Empty input gives an empty view.
std::string_view LastChar(std::string_view s) {
  std::size_t i = 0;
  std::size_t start = 0;
  while (i < s.size()) {
    start = i;
    i += CharLenAt(s, i);
  }
  return s.empty() ? std::string_view() : s.substr(start);
}

}  // namespace sjis
