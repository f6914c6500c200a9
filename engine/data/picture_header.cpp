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

// The information header sizes the BMP loader takes: its width and height sit where the 40-byte
// form has them. Older forms (the 12-byte core header) put them elsewhere.
bool KnownBmpInfoSize(std::uint32_t n) { return n == 40 || n == 52 || n == 56 || n == 108 || n == 124; }

// The file header, then the information header's width and height (negative: rows top-down).
bool BmpSize(IKStream* s, PictureHeaderSize* out) {
  std::uint8_t h[26];
  if (!ReadExact(s, h, sizeof h) || h[0] != 'B' || h[1] != 'M' || !KnownBmpInfoSize(GetU32LE(h, 14))) return false;
  const std::int64_t height = static_cast<std::int32_t>(GetU32LE(h, 22));
  out->width = static_cast<std::int32_t>(GetU32LE(h, 18));
  out->height = height < 0 ? -height : height;
  return true;
}

// A stream read a block at a time. Reads past the end fail; skips are checked against the size.
class ByteReader {
 public:
  explicit ByteReader(IKStream* s) : s_(s), size_(s->GetSize()), pos_(s->Tell()) {}

  bool Byte(std::uint8_t* b) {
    if (pos_ < start_ || pos_ >= start_ + count_) {
      if (pos_ >= size_) return false;
      start_ = pos_;
      s_->Seek(static_cast<std::uint32_t>(pos_));
      count_ = s_->Tell() == pos_ ? s_->Read(block_, sizeof block_) : 0;
      if (count_ == 0) return false;
    }
    *b = block_[pos_++ - start_];
    return true;
  }
  bool Bytes(std::uint8_t* dst, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i)
      if (!Byte(dst + i)) return false;
    return true;
  }
  bool Skip(std::uint32_t n) {
    pos_ += n;
    return pos_ <= size_;
  }

 private:
  IKStream* s_;
  std::uint64_t size_;
  std::uint64_t pos_;
  std::uint64_t start_ = 0;
  std::uint32_t count_ = 0;
  std::uint8_t block_[512];
};

bool IsFrameMarker(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// The next marker as libjpeg finds it between segments: it passes over any bytes up to an 0xFF,
// then fill bytes (more 0xFF), and takes "FF 00" (a stuffed zero) for more bytes to pass over.
bool NextMarker(ByteReader* in, std::uint8_t* marker) {
  for (;;) {
    std::uint8_t b = 0;
    while (b != 0xFF)
      if (!in->Byte(&b)) return false;
    while (b == 0xFF)
      if (!in->Byte(&b)) return false;
    if (b != 0x00) {
      *marker = b;
      return true;
    }
  }
}

// The markers in order up to the first frame header (SOF0 to SOF15), skipping each segment by its
// length, so that no stray byte between segments hides the size of a picture libjpeg decodes.
// Every step reads at least one byte, so the walk ends within the stream.
bool JpegSize(IKStream* s, PictureHeaderSize* out) {
  ByteReader in(s);
  std::uint8_t b[7];
  if (!in.Bytes(b, 2) || b[0] != 0xFF || b[1] != 0xD8) return false;
  for (;;) {
    std::uint8_t m = 0;
    if (!NextMarker(&in, &m)) return false;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // markers without a segment
    if (m == 0xD8 || m == 0xD9 || m == 0xDA) return false;  // no frame header before the data
    if (!in.Bytes(b, 2)) return false;
    const std::uint32_t length = GetU16BE(b);
    if (IsFrameMarker(m)) {
      if (length < 7 || !in.Bytes(b + 2, 5)) return false;
      out->height = GetU16BE(b, 3);
      out->width = GetU16BE(b, 5);
      return true;
    }
    // A length under 2 covers only its own two bytes: where libjpeg takes such a segment (APPn,
    // COM), it goes on right after them.
    if (length > 2 && !in.Skip(length - 2)) return false;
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
