/*
 * Reads and writes the .ft bitmap font file. Read parses the header and the index, rejects the
 * file at the first unsound entry, and only then hands out the shared data and a code-indexed
 * table. GlyphBytes turns one table entry back into coverage bytes, unpacking them with LZSS when
 * needed. Encode walks every printable code of an IKFont, drops glyphs the reader would refuse,
 * and packs each glyph when packing pays. Write and Build send the encoded bytes to a stream or to
 * a file.
 */
#include "engine/graphics/font/font_file.h"

#include <cstdio>
#include <cstring>

#include "engine/data/file_stream.h"
#include "engine/data/lzss.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/stream.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/sjis.h"
#include "platform/byte_order.h"

namespace {

constexpr std::uint8_t kMagic[4] = {0x4B, 0x46, 0x4E, 0x54};  // "KFNT"
// The font class id in the binary GUID layout.
constexpr std::uint8_t kFormatId[16] = {0x50, 0x31, 0x54, 0x07, 0xE5, 0x28, 0xB1, 0x42,
                                        0xAD, 0x29, 0x6E, 0x73, 0xE4, 0x34, 0x49, 0xC5};

std::uint16_t Le16(const std::uint8_t* p) { return byte_order::GetU16LE(p); }
std::uint32_t Le32(const std::uint8_t* p) { return byte_order::GetU32LE(p); }
void Put16(std::vector<std::uint8_t>* out, std::uint16_t v) { byte_order::AppendU16LE(out, v); }
void Put32(std::vector<std::uint8_t>* out, std::uint32_t v) { byte_order::AppendU32LE(out, v); }

// The entry layout is: code at 0; advance, height, ascent, originX and inkWidth as signed 16-bit
// values at 2 through 10; offset at 12; stored size at 16; flags at 18. That is 20 bytes in all.
KivoFontFileIndex ParseEntry(const std::uint8_t* p) {
  KivoFontFileIndex e;
  e.code = Le16(p);
  e.advance = static_cast<std::int16_t>(Le16(p + 2));
  e.height = static_cast<std::int16_t>(Le16(p + 4));
  e.ascent = static_cast<std::int16_t>(Le16(p + 6));
  e.originX = static_cast<std::int16_t>(Le16(p + 8));
  e.inkWidth = static_cast<std::int16_t>(Le16(p + 10));
  e.offset = Le32(p + 12);
  e.storedSize = Le16(p + 16);
  e.flags = Le16(p + 18);
  return e;
}

// Every byte an entry names lies in the data area and gives exactly advance x height bytes.
bool EntryIsSound(const KivoFontFileIndex& e, std::uint32_t dataSize) {
  if (e.advance < 1 || e.height < 1 || e.advance > KivoFontFile::kMaxSide || e.height > KivoFontFile::kMaxSide) {
    return false;
  }
  // The sum is taken in 64 bits so that an offset near 2^32 cannot wrap past the check.
  if (std::uint64_t{e.offset} + e.storedSize > dataSize) return false;
  const std::uint64_t raw = std::uint64_t(e.advance) * std::uint64_t(e.height);
  // A packed glyph may not claim more raw bytes than the LZSS expansion limit allows for its
  // stored size. A raw glyph must match its size exactly.
  if (e.flags & KivoFontFile::kPacked) return e.storedSize > 0 && raw <= KivoLZSS::kMaxExpansion * e.storedSize;
  return raw == e.storedSize;
}

void Warn(const char* text) {
  if (IKOutputHandler* out = GetOutputHandler()) out->OutputTagged("Warning", text);
}

// Returns the empty pointer when the buffer class cannot be created. A zero size skips the copy.
ref_ptr<IKBuffer> NewBuffer(const std::uint8_t* bytes, std::uint32_t size) {
  ref_ptr<IKBuffer> buffer = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  if (!buffer.IsValid()) return buffer;
  buffer->Alloc(size);
  if (size) std::memcpy(buffer->GetData(), bytes, size);
  return buffer;
}

// Having nothing to write counts as success; a short write counts as failure.
bool WriteAll(IKStream* out, const std::vector<std::uint8_t>& bytes) {
  return bytes.empty() || out->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())) == bytes.size();
}

}  // namespace

bool KivoFontFile::Read(IKStream* stream, Contents* out) {
  if (!stream || !out) return false;
  std::uint8_t header[kHeaderSize];
  if (stream->Read(header, kHeaderSize) != kHeaderSize) return false;
  if (std::memcmp(header, kMagic, 4) != 0 || std::memcmp(header + 4, kFormatId, 16) != 0) return false;
  // The count sits at byte 20 and the data size at byte 24, after the 4-byte tag and the 16-byte
  // id.
  const std::uint32_t count = Le32(header + 20);
  const std::uint32_t dataSize = Le32(header + 24);
  // Both sizes are checked against what the stream holds before anything is allocated.
  const std::uint32_t size = stream->GetSize();
  const std::uint32_t position = stream->Tell();
  // A position at or past the end leaves 0 bytes, so any nonzero count or data size then fails.
  const std::uint64_t left = size > position ? size - position : 0;
  // For example, count 2 with data size 100 needs 2*20 + 100 = 140 bytes after the header. The sum
  // is taken in 64 bits so that a huge count cannot wrap.
  if (count > kMaxCount || std::uint64_t{kEntrySize} * count + dataSize > left) return false;

  std::vector<std::uint8_t> indexBytes(std::size_t{kEntrySize} * count);
  if (count && stream->Read(indexBytes.data(), static_cast<std::uint32_t>(indexBytes.size())) != indexBytes.size()) {
    return false;
  }
  std::vector<KivoFontFileIndex> entries;
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    entries.push_back(ParseEntry(&indexBytes[std::size_t{i} * kEntrySize]));
    // The first bad entry rejects the file before the data area is read.
    if (!EntryIsSound(entries.back(), dataSize)) return false;
  }
  auto data = std::make_shared<std::vector<std::uint8_t>>(dataSize);
  if (dataSize && stream->Read(data->data(), dataSize) != dataSize) return false;

  // There is one slot per 16-bit code, so any code read from the file can index the table without
  // a check.
  auto table = std::make_shared<std::vector<KivoFontFileIndex>>(std::size_t{kMaxCount}, KivoFontFileIndex{});
  for (const KivoFontFileIndex& e : entries) (*table)[e.code] = e;  // a later entry of a code wins
  // out is written only here, after every check and every read has passed.
  out->data = std::move(data);
  out->table = std::move(table);
  return true;
}

ref_ptr<IKBuffer> KivoFontFile::GlyphBytes(const Contents& contents, const KivoFontFileIndex& entry) {
  // The entry is checked again against the data it is used with, because the caller supplies both.
  if (!contents.data || std::uint64_t{entry.offset} + entry.storedSize > contents.data->size()) {
    return ref_ptr<IKBuffer>();
  }
  const std::uint8_t* stored = contents.data->data() + entry.offset;
  const std::uint32_t raw = static_cast<std::uint32_t>(entry.advance) * static_cast<std::uint32_t>(entry.height);
  if (entry.flags & kPacked) return KivoLZSS::DecompressToBuffer(stored, entry.storedSize, raw);
  if (entry.storedSize != raw) return ref_ptr<IKBuffer>();
  return NewBuffer(stored, raw);
}

bool KivoFontFile::Encode(IKFont* font, std::vector<std::uint8_t>* file) {
  if (!font || !file) return false;
  std::vector<std::uint8_t> index;
  std::vector<std::uint8_t> data;
  std::uint32_t count = 0;
  // Codes 0 and 0xFFFF are never tried. Single-byte codes are skipped when they are in the control
  // class, and double-byte codes when sjis does not call them legal.
  for (std::uint32_t code = 1; code <= 0xFFFE; ++code) {
    if (code <= 0xFF ? sjis::IsControlClass(code) : !sjis::IsLegalDoubleByteCode(code)) continue;
    IKBuffer* alpha = nullptr;
    GlyphMetrics m{};
    if (font->GetGlyphAlpha(code, &alpha, &m) < 0 || !alpha) continue;
    ref_ptr<IKBuffer> held(alpha, true, nullptr);
    alpha->Release();  // the smart pointer holds its own reference
    char text[96];
    // A glyph our own reader would refuse would make the whole file unreadable: leave it out.
    const std::uint32_t raw = alpha->GetSize();
    // These are the same limits EntryIsSound applies, so every entry written here passes Read.
    if (m.advance < 1 || m.height < 1 || m.advance > kMaxSide || m.height > kMaxSide ||
        raw != static_cast<std::uint32_t>(m.advance) * static_cast<std::uint32_t>(m.height)) {
      std::snprintf(text, sizeof text, "font file: glyph %04X (%d x %d) left out", code, m.advance, m.height);
      Warn(text);
      continue;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(alpha->GetData());
    ref_ptr<IKBuffer> packed = KivoLZSS::CompressToBuffer(bytes, raw);
    // Packed only when it saves more than 20 %.
    const bool usePacked = packed.IsValid() && packed->GetSize() < raw * 8u / 10u;
    // For example, 400 raw bytes that pack to 300 are stored packed, since 300 < 320. If they pack
    // to 330 instead, they are stored raw.
    const std::uint32_t stored = usePacked ? packed->GetSize() : raw;
    if (stored > 0xFFFF) {
      std::snprintf(text, sizeof text, "font file: glyph %04X needs %u bytes, more than an entry holds; left out",
                    code, stored);
      Warn(text);
      continue;
    }
    // Offsets are 32-bit fields, so the data area may not pass 4 GiB. Reaching that limit ends the
    // whole encode with failure.
    if (data.size() + stored > 0xFFFFFFFFu) return false;
    Put16(&index, static_cast<std::uint16_t>(code));
    for (std::int16_t v : {m.advance, m.height, m.ascent, m.originX, m.inkWidth}) {
      Put16(&index, static_cast<std::uint16_t>(v));
    }
    // The offset is taken before the glyph bytes are appended, so each offset points at its own
    // bytes.
    Put32(&index, static_cast<std::uint32_t>(data.size()));
    Put16(&index, static_cast<std::uint16_t>(stored));
    Put16(&index, usePacked ? kPacked : 0);
    const std::uint8_t* from = usePacked ? static_cast<const std::uint8_t*>(packed->GetData()) : bytes;
    data.insert(data.end(), from, from + stored);
    ++count;
  }
  if (count == 0) return false;
  std::vector<std::uint8_t> header(kMagic, kMagic + 4);
  header.insert(header.end(), kFormatId, kFormatId + 16);
  Put32(&header, count);
  Put32(&header, static_cast<std::uint32_t>(data.size()));
  // file is cleared only after encoding has succeeded, so any earlier failure leaves it as it was.
  file->clear();
  file->reserve(header.size() + index.size() + data.size());
  for (const auto* part : {&header, &index, &data}) file->insert(file->end(), part->begin(), part->end());
  return true;
}

bool KivoFontFile::Write(IKFont* font, IKStream* out) {
  std::vector<std::uint8_t> file;
  return out && Encode(font, &file) && WriteAll(out, file);
}

HRESULT KivoFontFile::Build(IKFont* font, const char* path) {
  if (!font || !path || !*path) return E_FAIL;
  // Glyphs first: a font without any never creates the file.
  std::vector<std::uint8_t> bytes;
  if (!Encode(font, &bytes)) return E_FAIL;
  // holder owns the stream, so each early return releases it.
  KivoFileStream* file = new KivoFileStream();
  ref_ptr<IKStream> holder(file);
  if (!file->Open(path, "wb")) return E_FAIL;
  // The file stream replaces the target only when every write and the close succeed; otherwise
  // the old file stays as it was.
  const bool written = WriteAll(file, bytes);
  // Close runs even when a write failed, and both results must be true for success.
  const bool closed = file->Close();
  return written && closed ? 1 : E_FAIL;
}
