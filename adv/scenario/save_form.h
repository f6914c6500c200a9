#pragma once
// The save file form: a 620-byte header, the information block ("CDBD", plain), the thumbnail's
// raw pixels, and the body (the save tree's "CDBD" form, LZSS-packed, then enciphered by four
// ciphers of the secure module whose ids the header holds in the clear). Numbers little-endian.
//
// Contract
// - Readers treat every byte as untrusted: sizes are checked against the bytes left in the
//   stream before anything is allocated, thumbnails are at most kMaxThumbnailSide per side and
//   both sides 0 or neither, the plain body at most kMaxPlainSize. A damaged file answers
//   E_FAIL and hands out nothing.
// - The header checksum covers the magic, the name and the title only; the body rests on the
//   LZSS and "CDBD" readers' own checks.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/stream.h"
#include "engine/runtime/object/ref_ptr.h"

struct SaveHeader {
  static constexpr std::uint32_t kSize = 620;
  static constexpr std::uint32_t kMagicAt = 0, kMagicSize = 20;
  static constexpr std::uint32_t kNameAt = 20, kNameSize = 256;
  static constexpr std::uint32_t kTitleAt = 276, kTitleSize = 256;
  static constexpr std::uint32_t kChecksumAt = 532;  // covers bytes 0 .. 531
  static constexpr std::uint32_t kPlainSizeAt = 536;
  static constexpr std::uint32_t kStoredSizeAt = 540;
  static constexpr std::uint32_t kCipherIdAt = 544;  // four 16-byte ids
  static constexpr std::uint32_t kInfoSizeAt = 608;
  static constexpr std::uint32_t kWidthAt = 612;
  static constexpr std::uint32_t kHeightAt = 616;

  std::uint8_t bytes[kSize];

  std::uint32_t U32(std::uint32_t at) const;
  void SetU32(std::uint32_t at, std::uint32_t value);
  // The application name and the title (the save's group), up to their first zero byte.
  std::string Name() const;
  std::string Title() const;
  GUID CipherId(int k) const;
  void SetCipherId(int k, const GUID& id);
};
static_assert(sizeof(SaveHeader) == SaveHeader::kSize);

// The record a save listing fills: the save folder followed by the file name (NUL-terminated),
// then the file's last-write time (file time, 100 ns units since 1601).
struct SaveFileEntry {
  static constexpr std::uint32_t kPathSize = 2048;
  char path[kPathSize];
  std::uint64_t lastWrite;
};

namespace save_form {

inline constexpr char kMagic[] = "SAVEDATA_Ver_2.00 \r\n";
static_assert(sizeof(kMagic) - 1 == SaveHeader::kMagicSize);
inline constexpr std::int32_t kMaxThumbnailSide = 4096;
inline constexpr std::uint64_t kMaxPlainSize = 64ull << 20;

// The sum of i * byte[i] for i = 0 .. 531, modulo 2^32.
std::uint32_t Checksum(const std::uint8_t* bytes);

// What a save file is made of. The thumbnail may be null.
struct SaveParts {
  IKCDBNode* tree = nullptr;
  IKCDBNode* info = nullptr;
  IKBg* thumbnail = nullptr;
  const char* appName = "";
  const char* title = nullptr;  // null: "SaveData"
};
// The whole file image; E_FAIL (out empty) when the tree cannot be stored, the secure module or
// one of its ciphers is missing, or a step of the cipher chain fails.
HRESULT Write(const SaveParts& parts, std::vector<std::uint8_t>* out);

// Reads the header and checks the magic, the application name and the checksum.
HRESULT ReadHeader(IKStream* stream, const char* appName, SaveHeader* out);
// After the header: the information tree (null when the file has none or it does not load) and
// the thumbnail (null without one). E_FAIL when the thumbnail is out of bounds or cut short.
HRESULT ReadPreviewParts(IKStream* stream, const SaveHeader& header, ref_ptr<IKCDBNode>* info,
                         ref_ptr<IKBg>* thumbnail);
// After the header: skips the information block and the thumbnail, then deciphers, unpacks and
// loads the body. E_FAIL when any of it does not hold.
HRESULT ReadTreeParts(IKStream* stream, const SaveHeader& header, ref_ptr<IKCDBNode>* tree);

}  // namespace save_form
