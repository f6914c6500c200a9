#pragma once
// KivoGUID: the key of the class and instance tables. Keys are ordered by their 32-bit hash and,
// where two hashes are equal, by all 16 bytes, so two different GUIDs are never one key.
#include <cstdint>
#include <cstring>

#include "engine/interfaces/unknown.h"
#include "engine/runtime/object/kivo_object.h"

class KivoGUID : public KivoObject {
 public:
  KivoGUID() : guid_{}, hash_(Hash(guid_)) {}
  KivoGUID(const GUID& g) : guid_(g), hash_(Hash(g)) {}  // NOLINT: implicit by design
  KivoGUID(const KivoGUID&) = default;
  KivoGUID& operator=(const KivoGUID&) = default;

  KivoGUID& operator=(const GUID& g) {
    guid_ = g;
    hash_ = Hash(g);
    return *this;
  }

  const GUID& Get() const { return guid_; }
  std::uint32_t GetHash() const { return hash_; }

  static constexpr std::uint32_t Hash(const GUID& g) {
    std::uint32_t h = static_cast<std::uint32_t>(g.Data4[0]) + g.Data4[4];
    h = (h << 8) + g.Data4[1] + g.Data4[5] + g.Data2;
    h = (h << 8) + g.Data4[2] + g.Data4[6];
    h = (h << 8) + g.Data4[3] + g.Data4[7] + g.Data3 + g.Data1;
    return h;
  }

  friend bool operator<(const KivoGUID& a, const KivoGUID& b) {
    if (a.hash_ != b.hash_) return a.hash_ < b.hash_;
    return std::memcmp(&a.guid_, &b.guid_, sizeof(GUID)) < 0;
  }
  friend bool operator==(const KivoGUID& a, const KivoGUID& b) { return a.hash_ == b.hash_ && a.guid_ == b.guid_; }

 private:
  GUID guid_;
  std::uint32_t hash_;
};
static_assert(sizeof(GUID) == 16);
