#pragma once
// The key under which the configuration database files nodes and values: the name and a 32-bit
// hash (start 0x4DBA7A9, h = h * 97 + b - 32 with b a signed byte). Keys are equal when their
// texts are; the hash only picks a bucket.
#include <cstdint>
#include <string>
#include <string_view>

class keyName {
 public:
  keyName() = default;
  explicit keyName(std::string_view name) { Assign(name); }
  virtual ~keyName() = default;
  keyName(const keyName&) = default;
  keyName& operator=(const keyName&) = default;

  // Stores the name (also an invalid one) and answers whether it is valid; an invalid name is
  // reported through SystemError.
  bool Set(std::string_view name);

  const std::string& Text() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  std::uint32_t Hash() const { return hash_; }

  static std::uint32_t HashOf(std::string_view name);
  // False when the name holds a "/" or "\" that is not the trail byte of a double-byte character.
  static bool IsValid(std::string_view name);

  friend bool operator==(const keyName& a, const keyName& b) { return a.text_ == b.text_; }

 private:
  void Assign(std::string_view name);

  std::string text_;
  std::uint32_t hash_ = 0x4DBA7A9u;
};

struct keyNameHash {
  std::size_t operator()(const std::string& s) const { return keyName::HashOf(s); }
};
