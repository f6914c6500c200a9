/*
 * Holds an 8-bit map with its size and pitch. Create zeroes a new map, FromImage converts a 32-bit
 * picture to luma (scaled by alpha when the picture has it), and Save and Load write and read the
 * AMAP form through the LZSS coder. Create and Load build a fresh block and swap it in only after
 * every check passes, so a failed call leaves the previous map in place. Pitch always equals the
 * stored width. A map with no pixels is 0 x 0 with null pixels.
 */
#include "engine/graphics/image/alpha_map.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/data/lzss.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/stream.h"
#include "engine/runtime/services/strings.h"
#include "platform/byte_order.h"
#include "platform/debug_output.h"

namespace {

constexpr std::uint8_t kMagic[4] = {'A', 'M', 'A', 'P'};

std::uint32_t Le16(const std::uint8_t* p) { return byte_order::GetU16LE(p); }
std::uint32_t Le32(const std::uint8_t* p) { return byte_order::GetU32LE(p); }
void Put16(std::uint8_t* p, std::uint32_t v) { byte_order::PutU16LE(p, 0, static_cast<std::uint16_t>(v)); }
void Put32(std::uint8_t* p, std::uint32_t v) { byte_order::PutU32LE(p, 0, v); }

// A zeroed block of n bytes, or null when none can be had (null also for n 0).
std::unique_ptr<std::uint8_t[]> NewPixels(std::uint64_t n) {
  // An empty map owns no block. Callers accept null when n is 0 and treat null with n above 0 as
  // running out of memory.
  if (n == 0) return nullptr;
  // The nothrow form returns null instead of throwing. The trailing () zero-fills the block.
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[n]());
}

}  // namespace

HRESULT KivoAlphaMap::Create(std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) return E_FAIL;
  // The product is taken in 64 bits, so 65536 x 65536 = 2^32 is compared with kMaxPixels instead
  // of wrapping to 0.
  const std::uint64_t n = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (n > kMaxPixels) return E_FAIL;
  std::unique_ptr<std::uint8_t[]> pixels = NewPixels(n);
  if (n && !pixels) return E_FAIL;
  pixels_ = std::move(pixels);
  // A zero-area request such as 10 x 0 is stored as 0 x 0, so the width never describes rows that
  // hold no pixels.
  size_[0] = n ? static_cast<std::uint32_t>(width) : 0;
  size_[1] = n ? static_cast<std::uint32_t>(height) : 0;
  pitch_ = size_[0];
  return S_OK;
}

HRESULT KivoAlphaMap::FromImage(IKBg* image) {
  if (!image) return E_FAIL;
  std::int32_t w = 0, h = 0;
  image->GetSize(&w, &h);
  const std::uint32_t* const* rows = image->GetRowTable();
  // A picture without rows or pixels gives an empty map instead of an error.
  if (!rows || !image->GetPixels()) w = h = 0;
  if (Create(w, h) < 0) return E_FAIL;
  const bool alpha = image->GetAlphaMode() != 0;
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint32_t* src = rows[y];
    std::uint8_t* dst = pixels_.get() + static_cast<std::size_t>(y) * pitch_;
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint32_t p = src[x];
      // The weights sum to 1023, so white gives 255 * 1023 = 260865, and 260865 >> 10 = 254. The
      // largest product with alpha, 260865 * 255, still fits in 32 bits.
      const std::uint32_t luma = ((p >> 16) & 0xFF) * 306 + ((p >> 8) & 0xFF) * 600 + (p & 0xFF) * 117;
      // With alpha, >> 18 is >> 10 for the luma and >> 8 for the alpha byte. White at alpha 255
      // gives 253.
      dst[x] = static_cast<std::uint8_t>(alpha ? (luma * (p >> 24)) >> 18 : luma >> 10);
    }
  }
  return S_OK;
}

HRESULT KivoAlphaMap::Free() {
  pixels_.reset();
  size_[0] = size_[1] = pitch_ = 0;
  return S_OK;
}

HRESULT KivoAlphaMap::Clear() {
  // An empty map has null pixels and is skipped.
  if (pixels_) std::memset(pixels_.get(), 0, static_cast<std::size_t>(pitch_) * size_[1]);
  return S_OK;
}

HRESULT KivoAlphaMap::Save(IKStream* stream) {
  if (!stream) return E_FAIL;
  // The form keeps each side in 16 bits.
  if (size_[0] > 0xFFFF || size_[1] > 0xFFFF) return E_FAIL;
  // Both sides are at most 65535 here, so the product stays below 2^32.
  const std::uint32_t n = size_[0] * size_[1];
  ref_ptr<IKBuffer> packed;
  std::uint32_t packedSize = 0;
  if (n) {
    // The whole array is packed in one call. An empty map writes only the header, with packed size
    // 0.
    packed = KivoLZSS::CompressToBuffer(pixels_.get(), n);
    if (!packed) return E_FAIL;
    packedSize = packed->GetSize();
  }
  std::uint8_t header[kHeaderSize];
  std::memcpy(header, kMagic, 4);
  Put16(header + 4, size_[0]);
  Put16(header + 6, size_[1]);
  // The 8 is the bits per pixel. Load never checks it.
  Put32(header + 8, 8);
  Put32(header + 12, packedSize);
  Put32(header + 16, n);
  // The header goes out before the payload, so a failed payload write leaves a header in the
  // stream.
  if (stream->Write(header, kHeaderSize) != kHeaderSize) return E_FAIL;
  if (packedSize && stream->Write(packed->GetData(), packedSize) != packedSize) return E_FAIL;
  return S_OK;
}

HRESULT KivoAlphaMap::Load(IKStream* stream) {
  if (!stream) return E_FAIL;
  std::uint8_t header[kHeaderSize];
  if (stream->Read(header, kHeaderSize) != kHeaderSize) return E_FAIL;
  if (std::memcmp(header, kMagic, 4) != 0) return E_FAIL;
  const std::uint32_t w = Le16(header + 4), h = Le16(header + 6);
  const std::uint32_t packedSize = Le32(header + 12), unpacked = Le32(header + 16);
  if (w > kMaxFileSide || h > kMaxFileSide) {
    plat::DebugWrite(FormatString("[alpha map] %u x %u is larger than a map may be (%u x %u)\n", w, h, kMaxFileSide,
                                  kMaxFileSide).c_str());
    return E_FAIL;
  }
  // The payload must be in the stream before anything is allocated for it.
  const std::uint32_t size = stream->GetSize(), at = stream->Tell();
  // The check is written as a subtraction so that at + packedSize cannot wrap. Testing at > size
  // first keeps size - at from wrapping.
  if (at > size || packedSize > size - at) return E_FAIL;

  // Both sides are at most 4096, so n is at most 16777216 and fits in 32 bits.
  const std::uint32_t n = w * h;
  // The coder never packs beyond twice the plain size: a longer payload is not a map's.
  if (packedSize > 2ull * n + 64) return E_FAIL;
  std::unique_ptr<std::uint8_t[]> pixels = NewPixels(n);
  if (n && !pixels) return E_FAIL;
  // Only what fits the map is decoded; a shorter payload leaves the rest 0.
  const std::uint32_t wanted = unpacked < n ? unpacked : n;
  if (packedSize) {
    std::vector<std::uint8_t> packed;
    try {
      // A packed size the system cannot allocate becomes E_FAIL instead of an exception.
      packed.resize(packedSize);
    } catch (const std::bad_alloc&) {
      return E_FAIL;
    }
    if (stream->Read(packed.data(), packedSize) != packedSize) return E_FAIL;
    // The payload is read even when nothing is decoded, so the stream always ends up past it.
    if (wanted) {
      auto coder = std::unique_ptr<KivoLZSS>(new (std::nothrow) KivoLZSS());
      if (!coder) return E_FAIL;
      std::uint8_t* out = pixels.get();
      std::uint32_t length = wanted;
      if (coder->DecodeBuffer(packed.data(), packedSize, &out, &length, false) < 0) return E_FAIL;
    }
  }
  pixels_ = std::move(pixels);
  // A header such as 0 x 100 is stored as 0 x 0, the same as in Create.
  size_[0] = n ? w : 0;
  size_[1] = n ? h : 0;
  pitch_ = size_[0];
  return S_OK;
}

bool KivoAlphaMap::IsAlphaMap(IKStream* stream) {
  if (!stream) return false;
  const std::uint32_t at = stream->Tell();
  std::uint8_t header[kHeaderSize];
  const bool whole = stream->Read(header, kHeaderSize) == kHeaderSize;
  // The position is restored even after a short read, so the stream can be probed before Load.
  stream->Seek(at);
  return whole && std::memcmp(header, kMagic, 4) == 0;
}
