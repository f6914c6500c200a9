#pragma once
// The engine's growable byte block and string, and the standard-string helpers.
#include <cstdint>
#include <string>

#include "engine/runtime/services/output.h"

class KivoData {
 public:
  KivoData() = default;
  KivoData(const KivoData& other) { Assign(other); }
  KivoData& operator=(const KivoData& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  ~KivoData() { Clear(); }

  void Alloc(std::int32_t n);
  void Resize(std::int32_t n);
  void Clear();
  std::int32_t Assign(const KivoData& other);

  char* Data() const { return data_; }
  std::int32_t Capacity() const { return capacity_; }
  std::int32_t Length() const { return length_; }

 protected:
  char* data_ = nullptr;
  std::int32_t capacity_ = 0;
  std::int32_t length_ = 0;
};

class KivoString : public KivoData {
 public:
  KivoString() = default;
  explicit KivoString(const char* text);
  KivoString(const KivoString&) = default;
  KivoString& operator=(const KivoString&) = default;
  KivoString& operator=(const char* text);

  // Capacity becomes the smallest power of two above n + 1; the character at n becomes NUL.
  void SetLength(std::int32_t n);
  const char* c_str() const { return data_ ? data_ : ""; }

  KivoString operator+(const char* tail) const;
};

// Appends a backslash unless the text is empty or already ends in a slash or backslash.
void EnsureTrailingSeparator(KivoString& s);

std::string FormatString(const char* format, ...) KIVO_PRINTF(1, 2);
// Strips tab, line feed, form feed, carriage return and space at both ends (not vertical tab).
std::string TrimString(const std::string& s);
