#pragma once
// The text key of KivoIfCash: the text and its 32-bit hash (the configuration database's key
// hash). Two keys are the same key when hash and text are equal: paths whose hashes collide
// must not share a cached object.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/data/key_name.h"

class hash_string {
 public:
  hash_string() : hash_(keyName::HashOf({})) {}
  explicit hash_string(std::string_view text) : text_(text), hash_(keyName::HashOf(text)) {}
  virtual ~hash_string() = default;
  hash_string(const hash_string&) = default;
  hash_string& operator=(const hash_string&) = default;

  const std::string& Text() const { return text_; }
  std::uint32_t Hash() const { return hash_; }

  friend bool operator==(const hash_string& a, const hash_string& b) {
    return a.hash_ == b.hash_ && a.text_ == b.text_;
  }

 private:
  std::string text_;
  std::uint32_t hash_;
};
