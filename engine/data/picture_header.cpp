#include "engine/data/picture_header.h"

#include "platform/byte_order.h"

namespace {

using byte_order::GetU16BE;
using byte_order::GetU32BE;
using byte_order::GetU32LE;

bool ReadExact(IKStream* s, void* dst, std::uint32_t count) { return s->Read(dst, count) == count; }

// Signature, then the IHDR chunk (always first) with the width and height.
bool PngSize(IKStream* s, PictureHeaderSize* out) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::uint8_t h[24];
  if (!ReadExact(s, h, sizeof h)) return false;
  for (int i = 0; i < 8; ++i)
    if (h[i] != kSignature[i]) return false;
  if (GetU32BE(h, 8) != 13 || h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return false;
  out->width = GetU32BE(h, 16);
  out->height = GetU32BE(h, 20);
  return true;
}

// The file header, then the information header's width and height (negative: rows top-down).
bool BmpSize(IKStream* s, PictureHeaderSize* out) {
  std::uint8_t h[26];
  if (!ReadExact(s, h, sizeof h) || h[0] != 'B' || h[1] != 'M') return false;
  const std::int64_t height = static_cast<std::int32_t>(GetU32LE(h, 22));
  out->width = static_cast<std::int32_t>(GetU32LE(h, 18));
  out->height = height < 0 ? -height : height;
  return true;
}

bool IsFrameMarker(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// The markers in order up to the first frame header (SOF0 to SOF15), skipping each segment by its
// length. Every step moves on by at least two bytes, so the walk ends within the stream.
bool JpegSize(IKStream* s, PictureHeaderSize* out) {
  std::uint8_t b[2];
  if (!ReadExact(s, b, 2) || b[0] != 0xFF || b[1] != 0xD8) return false;
  const std::uint64_t size = s->GetSize();
  for (;;) {
    if (!ReadExact(s, b, 1) || b[0] != 0xFF) return false;
    std::uint8_t m = 0xFF;
    while (m == 0xFF)  // fill bytes
      if (!ReadExact(s, &m, 1)) return false;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // markers without a segment
    if (m == 0xD8 || m == 0xD9 || m == 0xDA || m == 0x00) return false;  // no frame header before the data
    std::uint8_t seg[7];
    if (!ReadExact(s, seg, 2)) return false;
    const std::uint32_t length = GetU16BE(seg);
    if (length < 2) return false;
    if (IsFrameMarker(m)) {
      if (length < 7 || !ReadExact(s, seg + 2, 5)) return false;
      out->height = GetU16BE(seg, 3);
      out->width = GetU16BE(seg, 5);
      return true;
    }
    const std::uint64_t next = std::uint64_t{s->Tell()} + length - 2;
    if (next > size) return false;
    s->Seek(static_cast<std::uint32_t>(next));
  }
}

}  // namespace

bool ReadPictureHeaderSize(IKStream* stream, PictureHeaderSize* out) {
  if (!stream || !out) return false;
  const std::uint32_t at = stream->Tell();
  PictureHeaderSize size;
  bool known = false;
  for (bool (*form)(IKStream*, PictureHeaderSize*) : {PngSize, BmpSize, JpegSize}) {
    stream->Seek(at);
    if (form(stream, &size)) {
      known = true;
      break;
    }
  }
  stream->Seek(at);
  // An empty side is damage the loader reports itself.
  if (!known || size.width < 1 || size.height < 1) return false;
  *out = size;
  return true;
}
