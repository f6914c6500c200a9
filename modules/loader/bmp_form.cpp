// BMP, our own decoder: a file header and an information header of 40 bytes or more, 8-bit
// (palette), 24-bit and 32-bit pixels without compression, rows bottom-up or top-down.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "modules/loader/picture.h"
#include "platform/byte_order.h"

namespace bmp_form {
namespace {

using byte_order::GetU16LE;
using byte_order::GetU32LE;

// The file header's size; the information header's size field follows it at byte 14.
constexpr std::uint32_t kFileHeader = 14;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// The information header sizes taken; Accepts and Decode both refuse any other, so such a stream
// is never claimed here.
bool KnownInfoSize(std::uint32_t n) { return n == 40 || n == 52 || n == 56 || n == 108 || n == 124; }

// For 32-bit BI_BITFIELDS: only the plain order blue, green, red (top byte alpha or unused).
bool PlainMasks(const std::uint8_t* info, std::uint32_t infoSize, const std::vector<std::uint8_t>& tail) {
  std::uint8_t m[12];
  // With a header of 52 bytes or more the three masks sit inside it at byte 40; with the 40-byte
  // header they follow it and are the first 12 bytes of tail.
  if (infoSize >= 52) {
    std::memcpy(m, info + 40, 12);
  } else {
    if (tail.size() < 12) return false;
    std::memcpy(m, tail.data(), 12);
  }
  // The red, green and blue masks must match the output pixel layout, so 32-bit pixels can be
  // copied as they stand.
  return GetU32LE(m) == 0x00FF0000u && GetU32LE(m, 4) == 0x0000FF00u && GetU32LE(m, 8) == 0x000000FFu;
}

}  // namespace

bool Accepts(IKStream* s) {
  std::uint8_t h[kFileHeader + 4];
  // Reads 18 bytes: the signature and the information header's size field.
  return picture::ReadExact(s, h, sizeof h) && h[0] == 'B' && h[1] == 'M' && KnownInfoSize(GetU32LE(h, kFileHeader));
}

HRESULT Decode(IKStream* s, IKBg** out) {
  const std::uint64_t start = s->Tell();
  const std::uint64_t end = s->GetSize();
  std::uint8_t file[kFileHeader];
  std::uint8_t info[124];
  if (!picture::ReadExact(s, file, kFileHeader) || file[0] != 'B' || file[1] != 'M') return KIVO_E_PICTURE_DATA;
  if (!picture::ReadExact(s, info, 4)) return KIVO_E_PICTURE_DATA;
  const std::uint32_t infoSize = GetU32LE(info);
  if (!KnownInfoSize(infoSize) || !picture::ReadExact(s, info + 4, infoSize - 4)) return KIVO_E_PICTURE_DATA;
  const std::int32_t width = static_cast<std::int32_t>(GetU32LE(info, 4));
  const std::int32_t rawHeight = static_cast<std::int32_t>(GetU32LE(info, 8));
  const std::uint16_t bits = GetU16LE(info, 14);
  const std::uint32_t compression = GetU32LE(info, 16);
  std::uint32_t colours = GetU32LE(info, 32);
  const std::uint64_t offset = GetU32LE(file, 10);
  // One plane only; INT32_MIN is refused before its sign is taken.
  if (GetU16LE(info, 12) != 1 || rawHeight == INT32_MIN) return KIVO_E_PICTURE_DATA;
  const bool topDown = rawHeight < 0;
  const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
  if (width < 1 || height < 1) return KIVO_E_PICTURE_DATA;
  if (!picture::SizeAllowed(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)))
    return KIVO_E_PICTURE_SIZE;
  if (bits != 8 && bits != 24 && bits != 32) return KIVO_E_PICTURE_DATA;
  // Between the headers and the pixels: bit masks and the palette.
  const std::uint64_t headersEnd = start + kFileHeader + infoSize;
  // The pixel offset must lie past both headers, so start + offset - headersEnd below cannot wrap,
  // and must lie inside the stream.
  if (offset < kFileHeader + infoSize || start + offset > end) return KIVO_E_PICTURE_DATA;
  // At most 1036 bytes: 256 four-byte palette entries plus 12 bytes of masks. With a 40-byte
  // header and an offset of 1078, the tail is 1024 bytes.
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(std::min<std::uint64_t>(start + offset - headersEnd, 1024 + 12)));
  if (!tail.empty() && !picture::ReadExact(s, tail.data(), static_cast<std::uint32_t>(tail.size())))
    return KIVO_E_PICTURE_DATA;
  if (compression != kBiRgb && !(compression == kBiBitfields && bits == 32 && PlainMasks(info, infoSize, tail)))
    return KIVO_E_PICTURE_DATA;
  std::uint32_t palette[256] = {};
  if (bits == 8) {
    // A count of 0 or above 256 means a full palette; entries past the count stay 0, so
    // out-of-range indexes give black.
    if (colours == 0 || colours > 256) colours = 256;
    if (tail.size() < 4u * colours) return KIVO_E_PICTURE_DATA;  // the pixels overlap the palette
    // Each entry is stored blue, green, red, reserved; the reserved byte is masked off.
    for (std::size_t i = 0; i < colours; ++i) palette[i] = GetU32LE(tail.data(), 4 * i) & 0x00FFFFFFu;
  }
  // Rows are padded to whole 32-bit words: width 3 at 24 bits gives (72 + 31) / 32 = 3 words,
  // which is 12 bytes.
  const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
  // Every row must fit before the stream's end, so a short file is refused before the image is
  // allocated.
  if (start + offset + stride * static_cast<std::uint64_t>(height) > end) return KIVO_E_PICTURE_DATA;
  // The tail read may stop short of the pixels, so the position is set to them explicitly.
  s->Seek(static_cast<std::uint32_t>(start + offset));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride));
  // Only 32-bit pictures get alpha mode 1; the others are made without alpha.
  ref_ptr<IKBg> image = picture::NewImage(width, static_cast<std::int32_t>(height), bits == 32 ? 1 : 0);
  if (!image) return KIVO_E_PICTURE_OBJECT;
  std::uint32_t* const* rows = image->GetRowTable();
  bool anyTop = false;
  for (std::int64_t y = 0; y < height; ++y) {
    if (!picture::ReadExact(s, row.data(), static_cast<std::uint32_t>(stride))) {
      return KIVO_E_PICTURE_DATA;
    }
    // Bottom-up files store the picture's last row first.
    std::uint32_t* dst = rows[topDown ? y : height - 1 - y];
    const std::uint8_t* p = row.data();
    for (std::int32_t x = 0; x < width; ++x) {
      if (bits == 8) {
        dst[x] = palette[p[x]];
      } else if (bits == 24) {
        // Blue, green and red bytes become the low 24 bits, and the top byte stays 0.
        dst[x] = std::uint32_t{p[3 * x]} | (std::uint32_t{p[3 * x + 1]} << 8) | (std::uint32_t{p[3 * x + 2]} << 16);
      } else {
        dst[x] = GetU32LE(p, 4 * x);
        // Records whether any pixel's top byte is nonzero.
        anyTop |= (dst[x] >> 24) != 0;
      }
    }
  }
  // 32-bit pictures whose top bytes are all 0 carry no alpha (the top byte was left unused).
  if (bits == 32 && !anyTop) image->SetAlphaMode(0);
  image.CopyTo(out);
  return S_OK;
}

}  // namespace bmp_form
