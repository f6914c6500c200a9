#pragma once
// Fixed-width integers in stored byte order, read and written byte by byte: no alignment is
// assumed and the host's own order never matters. Pure functions with no OS call: the file forms
// (archives, "CDBD" blocks, tables, sealed streams, pictures) and the tools share this one copy.
// Each reader and writer takes the base of a block and the byte offset of the field in it.
#include <cstddef>
#include <cstdint>

namespace byte_order {

inline std::uint16_t GetU16LE(const void* base, std::size_t at = 0) {
  const auto* p = static_cast<const std::uint8_t*>(base) + at;
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t GetU32LE(const void* base, std::size_t at = 0) {
  const auto* p = static_cast<const std::uint8_t*>(base) + at;
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
inline std::uint16_t GetU16BE(const void* base, std::size_t at = 0) {
  const auto* p = static_cast<const std::uint8_t*>(base) + at;
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t GetU32BE(const void* base, std::size_t at = 0) {
  const auto* p = static_cast<const std::uint8_t*>(base) + at;
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

inline void PutU16LE(void* base, std::size_t at, std::uint16_t v) {
  auto* p = static_cast<std::uint8_t*>(base) + at;
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32LE(void* base, std::size_t at, std::uint32_t v) {
  auto* p = static_cast<std::uint8_t*>(base) + at;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutU32BE(void* base, std::size_t at, std::uint32_t v) {
  auto* p = static_cast<std::uint8_t*>(base) + at;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Appends v to a byte container (std::vector or std::string of 8-bit elements).
template <typename Bytes>
void AppendU16LE(Bytes* out, std::uint16_t v) {
  std::uint8_t b[2];
  PutU16LE(b, 0, v);
  out->insert(out->end(), b, b + 2);
}
template <typename Bytes>
void AppendU32LE(Bytes* out, std::uint32_t v) {
  std::uint8_t b[4];
  PutU32LE(b, 0, v);
  out->insert(out->end(), b, b + 4);
}
template <typename Bytes>
void AppendU32BE(Bytes* out, std::uint32_t v) {
  std::uint8_t b[4];
  PutU32BE(b, 0, v);
  out->insert(out->end(), b, b + 4);
}

}  // namespace byte_order
