#pragma once
// The archive file form: a 92-byte header enciphered with the fixed header cipher id, member data
// in 0x20000-byte blocks (block i enciphered with the member's cipher i mod 4), and the index, the
// "CDBD" form of the index tree enciphered with the header's ciphers 0, 1, 2, 3 in turn. Offsets
// in the header and the entries count from the archive's first byte. All integers little-endian.
#include <cstdint>
#include <cstring>

#include "engine/interfaces/unknown.h"
#include "platform/byte_order.h"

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

// A cipher id in its 16-byte stored form (u32, u16, u16, 8 bytes; little-endian).
inline GUID GetId(const void* base, std::uint32_t at) {
  const auto* p = static_cast<const std::uint8_t*>(base) + at;
  GUID g{};
  g.Data1 = byte_order::GetU32LE(p, 0);
  g.Data2 = byte_order::GetU16LE(p, 4);
  g.Data3 = byte_order::GetU16LE(p, 6);
  std::memcpy(g.Data4, p + 8, 8);
  return g;
}
inline void PutId(void* base, std::uint32_t at, const GUID& g) {
  auto* p = static_cast<std::uint8_t*>(base) + at;
  byte_order::PutU32LE(p, 0, g.Data1);
  byte_order::PutU16LE(p, 4, g.Data2);
  byte_order::PutU16LE(p, 6, g.Data3);
  std::memcpy(p + 8, g.Data4, 8);
}

}  // namespace archive_form
