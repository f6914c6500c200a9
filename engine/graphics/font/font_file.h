#pragma once
// The ".ft" bitmap font file: the 28-byte header ("KFNT", the font class id, count, data size),
// count 20-byte index entries in ascending code order, then the glyph data. Each glyph is
// advance x height coverage bytes, stored raw or LZSS-packed. Little-endian throughout.
//
// Files come from outside: Read checks every count, offset and size before it allocates or
// keeps anything, and answers false with the contents untouched on any fault.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/interfaces/buffer.h"
#include "engine/interfaces/font.h"
#include "engine/runtime/object/ref_ptr.h"

struct IKStream;

struct KivoFontFileIndex {
  std::uint16_t code;  // 0: an unused slot of the table
  std::int16_t advance;
  std::int16_t height;
  std::int16_t ascent;
  std::int16_t originX;
  std::int16_t inkWidth;
  std::uint32_t offset;      // into the data area
  std::uint16_t storedSize;  // bytes stored
  std::uint16_t flags;       // bit 0: LZSS-packed
};
static_assert(sizeof(KivoFontFileIndex) == 20);

class KivoFontFile final {
 public:
  static constexpr std::uint32_t kHeaderSize = 28;
  static constexpr std::uint32_t kEntrySize = 20;
  static constexpr std::uint32_t kMaxCount = 65536;
  static constexpr std::int32_t kMaxSide = 1024;
  static constexpr std::uint16_t kPacked = 1;

  // What a loaded file gives the font: the data area and the 65536-entry table by code (absent
  // codes all zero). Shared, never changed once read.
  struct Contents {
    std::shared_ptr<const std::vector<std::uint8_t>> data;
    std::shared_ptr<const std::vector<KivoFontFileIndex>> table;
  };

  // Reads a whole file from the stream's position. False for a short or malformed file.
  static bool Read(IKStream* stream, Contents* out);

  // The glyph bytes of a table entry (advance x height), unpacked; empty pointer when the
  // packed bytes do not give exactly that many.
  static ref_ptr<IKBuffer> GlyphBytes(const Contents& contents, const KivoFontFileIndex& entry);

  // Writes every printable code the font can give (codes 0x20-0x7E, 0xA0-0xFF and every legal
  // double-byte code) to the stream. False when no glyph was made or a write fell short. Glyphs
  // whose stored bytes would pass 65535 are left out with a warning.
  static bool Write(IKFont* font, IKStream* out);
  // The whole file in memory, as Write would write it.
  static bool Encode(IKFont* font, std::vector<std::uint8_t>* file);

  // Build into a new file at path (replaced atomically); 1, or E_FAIL with the old file kept.
  static HRESULT Build(IKFont* font, const char* path);
};
