/*
 * Looks for the "kvIn" chunk in a PNG stream. It checks the signature, reads each chunk's 8-byte
 * length-and-type head and seeks past its data and CRC. It stops at the info chunk, the first IDAT
 * or IEND, or the end of the stream.
 */
#include "engine/data/lyr_form.h"

#include <cstring>

#include "platform/byte_order.h"

namespace lyr {
// Bitwise reflected CRC-32; the inversion on entry and exit lets a result be passed back as crc to
// continue, as done over the type and then the data.
std::uint32_t ChunkCrc(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc) {
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

InfoResult FindInfoChunk(IKStream* s, std::vector<std::uint8_t>* data) {
  std::uint8_t sig[8];
  if (s->Read(sig, 8) != 8 || std::memcmp(sig, kPngSignature, 8) != 0) return InfoResult::Missing;
  const std::uint64_t end = s->GetSize();
  std::uint64_t at = s->Tell();
  // Every step moves on by at least the 12 bytes of a chunk's frame, so the walk ends.
  while (at + 8 <= end) {
    std::uint8_t head[8];
    if (s->Read(head, 8) != 8) return InfoResult::Missing;
    const std::uint32_t length = byte_order::GetU32BE(head);
    // PNG caps chunk lengths at 2^31 - 1, so a larger length counts as damage.
    if (length > 0x7FFFFFFFu) return InfoResult::Damaged;
    if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0) return InfoResult::Missing;
    if (std::memcmp(head + 4, kInfoChunk, 4) == 0) {
      if (!data) return InfoResult::Found;
      // Head, data and CRC must all fit inside the stream before the buffer is sized, so an
      // oversized length allocates nothing.
      if (length > kMaxInfoBytes || at + 12 + length > end) return InfoResult::Damaged;
      data->resize(length);
      std::uint8_t crc[4];
      if ((length && s->Read(data->data(), length) != length) || s->Read(crc, 4) != 4) return InfoResult::Damaged;
      const std::uint32_t want = ChunkCrc(data->data(), length, ChunkCrc(head + 4, 4));
      return byte_order::GetU32BE(crc) == want ? InfoResult::Found : InfoResult::Damaged;
    }
    at += 12ull + length;
    if (at > end) return InfoResult::Missing;
    s->Seek(static_cast<std::uint32_t>(at));
  }
  return InfoResult::Missing;
}

}  // namespace lyr
