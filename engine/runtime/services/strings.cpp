/*
 * Implements the byte block and string. KivoData owns one heap block and records its capacity and
 * a separate length. KivoString keeps a NUL after its length and sizes its block in powers of two.
 * The helpers format, trim and add a path separator, walking the text one Shift-JIS character at a
 * time.
 */
#include "engine/runtime/services/strings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sjis.h"

// Drops the old contents without copying and leaves length_ as it was. A size of zero or less
// leaves no block.
void KivoData::Alloc(std::int32_t n) {
  delete[] data_;
  data_ = n > 0 ? new char[static_cast<size_t>(n)] : nullptr;
  capacity_ = n > 0 ? n : 0;
}

// Keeps the first min(old, new) bytes.
void KivoData::Resize(std::int32_t n) {
  char* block = n > 0 ? new char[static_cast<size_t>(n)] : nullptr;
  if (data_ && block) std::memcpy(block, data_, static_cast<size_t>(std::min(capacity_, n)));
  delete[] data_;
  data_ = block;
  capacity_ = n > 0 ? n : 0;
}

void KivoData::Clear() {
  delete[] data_;
  data_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

// Deep copy of the whole capacity, not just the length. Answers the new capacity, which is 0 when
// the source has no block.
std::int32_t KivoData::Assign(const KivoData& other) {
  delete[] data_;
  data_ = nullptr;
  capacity_ = 0;
  if (other.data_ && other.capacity_ > 0) {
    data_ = new char[static_cast<size_t>(other.capacity_)];
    std::memcpy(data_, other.data_, static_cast<size_t>(other.capacity_));
    capacity_ = other.capacity_;
  }
  length_ = other.length_;
  return capacity_;
}

KivoString::KivoString(const char* text) { *this = text; }

KivoString& KivoString::operator=(const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  SetLength(static_cast<std::int32_t>(n));
  if (n) std::memcpy(data_, text, n);
  return *this;
}

// The loop uses 64 bits so shifting past n + 1 cannot overflow. For n = 5 it goes 1, 2, 4, 8, and
// 8 > 6 gives capacity 8. For n = 0 it gives 2. Any change of capacity reallocates, shrinking
// included.
void KivoString::SetLength(std::int32_t n) {
  if (n < 0) n = 0;
  std::int64_t cap = 1;
  while (cap <= static_cast<std::int64_t>(n) + 1) cap <<= 1;
  length_ = n;
  if (cap != capacity_) Resize(static_cast<std::int32_t>(cap));
  data_[n] = '\0';
}

KivoString KivoString::operator+(const char* tail) const {
  KivoString out(*this);
  const size_t add = tail ? std::strlen(tail) : 0;
  const std::int32_t old = length_;
  out.SetLength(old + static_cast<std::int32_t>(add));
  if (add) std::memcpy(out.data_ + old, tail, add);
  return out;
}

void EnsureTrailingSeparator(KivoString& s) {
  if (s.Length() == 0) return;
  // Takes the last whole character, so a double-byte character whose second byte equals a
  // backslash is not taken for a separator.
  const std::string_view last = sjis::LastChar(std::string_view(s.c_str(), static_cast<size_t>(s.Length())));
  if (last == "/" || last == "\\") return;
  s = s + "\\";
}

std::string FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // Sizes the output on a copy of the list. The real pass writes into n + 1 bytes to leave room
  // for the NUL, which is then cut off.
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

std::string TrimString(const std::string& s) {
  const char* ws = "\t\n\f\r ";
  const size_t b = s.find_first_not_of(ws);
  // All-whitespace or empty input gives an empty string. For "  ab \n", b = 2 and e = 3, giving
  // "ab".
  if (b == std::string::npos) return std::string();
  const size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}
