/*
 * A cursor over Shift-JIS text that steps by whole characters. Callers peek at or copy the current
 * character, match literals, skip blanks and line ends, and read integers or the text up to a
 * delimiter. The text is either borrowed, and must outlive the scanner, or copied into a buffer
 * that the scanner shares with its copies. Match leaves the cursor where it was when it fails.
 */
#include "engine/graphics/text/text_scanner.h"

#include <cstring>

#include "engine/runtime/services/output.h"
#include "platform/sjis.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Where a match of the literal at p ends, or null. Both sides step by whole characters, so a
// double-byte character only ever matches the same two bytes.
const char* MatchAt(const char* p, const char* literal, bool exact) {
  while (*literal != '\0') {
    const std::size_t n = sjis::CharLen(literal);
    if (sjis::CharLen(p) != n) return nullptr;  // also the end of the text
    if (n == 2) {
      if (p[0] != literal[0] || p[1] != literal[1]) return nullptr;
    } else if (exact ? *p != *literal : sjis::UpperAscii(*p) != sjis::UpperAscii(*literal)) {
      return nullptr;
    }
    p += n;
    literal += n;
  }
  return p;
}

}  // namespace

KivoTextScanner::KivoTextScanner(const char* text, bool copy) { Assign(text, copy); }

// Null is taken as the empty text. Reassigning drops this scanner's share of any earlier copy.
HRESULT KivoTextScanner::Assign(const char* text, bool copy) {
  if (!text) text = "";
  const std::size_t length = std::strlen(text);
  owned_.reset();
  if (copy) {
    std::shared_ptr<char[]> buffer(new char[length + 1]);
    std::memcpy(buffer.get(), text, length + 1);
    owned_ = buffer;
    text = buffer.get();
  }
  cursor_ = begin_ = text;
  end_ = text + length;
  return S_OK;
}

KivoTextScanner& KivoTextScanner::operator++() {
  cursor_ = sjis::Next(cursor_);
  return *this;
}

// Returns the scanner as it was and moves this one on by one character, like a postfix increment.
KivoTextScanner KivoTextScanner::Clone() {
  KivoTextScanner copy(*this);
  ++*this;
  return copy;
}

std::uint16_t KivoTextScanner::PeekChar() const {
  const auto lead = static_cast<unsigned char>(cursor_[0]);
  if (sjis::CharLen(cursor_) == 2) return static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(cursor_[1]));
  return lead;
}

std::string KivoTextScanner::ReadToken() const { return std::string(cursor_, sjis::CharLen(cursor_)); }

// Skips any run of '\r' and '\n' and reports whether it skipped anything.
bool KivoTextScanner::SkipLineEnds() {
  const char* start = cursor_;
  while (IsLineEnd(*cursor_)) ++cursor_;
  return cursor_ != start;
}

bool KivoTextScanner::Match(const char* literal, bool exact) {
  if (!literal) {
    SystemError("KivoTextScanner::Match: no literal");
    return false;
  }
  const char* after = MatchAt(cursor_, literal, exact);
  if (!after) return false;
  cursor_ = after;
  return true;
}

// Spaces and tabs are always skipped, and line ends too unless blankMode_ is set. E_FAIL means
// nothing but blanks was left.
HRESULT KivoTextScanner::SkipBlanks() {
  for (;; ++cursor_) {
    const char c = *cursor_;
    if (c == ' ' || c == '\t') continue;
    if (!blankMode_ && IsLineEnd(c)) continue;
    break;
  }
  return AtEnd() ? E_FAIL : S_OK;
}

// Example: "  -12x" gives -12 with the cursor on x. A sign with no digits gives 0 and E_FAIL, with
// the cursor past the sign. Digits beyond the range wrap modulo 2^32, so 4294967295 gives -1.
HRESULT KivoTextScanner::ReadInt(std::int32_t* out) {
  if (!out) {
    SystemError("KivoTextScanner::ReadInt: no output");
    return E_FAIL;
  }
  if (FAILED(SkipBlanks())) return E_FAIL;
  const bool negative = *cursor_ == '-';
  if (negative || *cursor_ == '+') ++cursor_;
  // Unsigned arithmetic wraps where a signed sum would overflow; the result is the same bits.
  std::uint32_t value = 0;
  bool digits = false;
  for (; *cursor_ >= '0' && *cursor_ <= '9'; ++cursor_) {
    value = value * 10u + static_cast<std::uint32_t>(*cursor_ - '0');
    digits = true;
  }
  if (negative) value = 0u - value;
  *out = digits ? static_cast<std::int32_t>(value) : 0;
  return digits ? S_OK : E_FAIL;
}

// The delimiter is tested before the end of the text at each character. On success the cursor
// stays on the delimiter, so callers step past it with Match, as SetText does. On failure the
// cursor does not move.
HRESULT KivoTextScanner::ReadUntil(const char* delimiter, std::string* out, bool exact) {
  if (!delimiter || !out) {
    SystemError("KivoTextScanner::ReadUntil: no delimiter or output");
    return E_FAIL;
  }
  out->clear();
  for (const char* p = cursor_;; p = sjis::Next(p)) {
    if (MatchAt(p, delimiter, exact)) {
      out->assign(cursor_, p);
      cursor_ = p;
      return S_OK;
    }
    if (*p == '\0') return E_FAIL;
  }
}
