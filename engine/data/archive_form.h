#pragma once
// The archive file form: a 92-byte header enciphered with the fixed header cipher id, member data
// in 0x20000-byte blocks (block i enciphered with the member's cipher i mod 4), and the index, the
// "CDBD" form of the index tree enciphered with the header's ciphers 0, 1, 2, 3 in turn. Offsets
// in the header and the entries count from the archive's first byte. All integers little-endian.
#include <cstdint>
#include <cstring>

#include "engine/interfaces/unknown.h"

namespace archive_form {

constexpr std::uint32_t kHeaderSize = 92;
constexpr std::uint32_t kMagicSize = 18;
constexpr char kMagic21[] = "KivoArchiveData2.1";
constexpr char kMagic20[] = "KivoArchiveData2.0";
constexpr std::uint32_t kHeaderCipherIds[4] = {20, 36, 52, 68};
constexpr std::uint32_t kIndexOffsetAt = 84;
constexpr std::uint32_t kIndexSizeAt = 88;

// An index entry: a Binary value at the member's stored name.
constexpr std::uint32_t kEntrySize = 76;
constexpr std::uint32_t kEntrySizeAt = 4;
constexpr std::uint32_t kEntryOffsetAt = 8;
constexpr std::uint32_t kEntryCipherIds[4] = {12, 28, 44, 60};

constexpr std::uint32_t kBlockSize = 0x20000;
// The index is read whole into memory; no index of a real archive comes near this.
constexpr std::uint32_t kMaxIndexSize = 256u << 20;

inline std::uint32_t GetU32(const void* base, std::uint32_t at) {
  const auto* p = static_cast<const std::uint8_t*>(base) + at;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutU32(void* base, std::uint32_t at, std::uint32_t v) {
  auto* p = static_cast<std::uint8_t*>(base) + at;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// A cipher id in its 16-byte stored form (u32, u16, u16, 8 bytes; little-endian).
inline GUID GetId(const void* base, std::uint32_t at) {
  const auto* p = static_cast<const std::uint8_t*>(base) + at;
  GUID g{};
  g.Data1 = GetU32(p, 0);
  g.Data2 = static_cast<std::uint16_t>(p[4] | (p[5] << 8));
  g.Data3 = static_cast<std::uint16_t>(p[6] | (p[7] << 8));
  std::memcpy(g.Data4, p + 8, 8);
  return g;
}
inline void PutId(void* base, std::uint32_t at, const GUID& g) {
  auto* p = static_cast<std::uint8_t*>(base) + at;
  PutU32(p, 0, g.Data1);
  p[4] = static_cast<std::uint8_t>(g.Data2);
  p[5] = static_cast<std::uint8_t>(g.Data2 >> 8);
  p[6] = static_cast<std::uint8_t>(g.Data3);
  p[7] = static_cast<std::uint8_t>(g.Data3 >> 8);
  std::memcpy(p + 8, g.Data4, 8);
}

}  // namespace archive_form
