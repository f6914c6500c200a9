/*
 * Writes and reads the save file image. Write stores the tree, packs it with LZSS and enciphers it
 * through four ciphers whose fresh ids go into the header, then appends the header, information
 * block, thumbnail rows and body in that order. A reader calls ReadHeader first, then
 * ReadPreviewParts or ReadTreeParts from the stream position just after the header; ReadTreeParts
 * skips the information block and thumbnail to reach the body. SaveHeader's accessors work on the
 * raw 620 bytes in little-endian order, so the struct is the file's bytes as they stand. Every
 * reader releases its out-parameters first and sets them only after every step succeeds.
 */
#include "adv/scenario/save_form.h"

#include <cstring>

#include "engine/data/archive_ciphers.h"
#include "engine/data/cdb_node.h"
#include "engine/data/lzss.h"
#include "engine/data/mem_stream.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/byte_order.h"

std::uint32_t SaveHeader::U32(std::uint32_t at) const { return byte_order::GetU32LE(bytes, at); }
void SaveHeader::SetU32(std::uint32_t at, std::uint32_t value) { byte_order::PutU32LE(bytes, at, value); }

namespace {

// strnlen stops at size, so a field with no zero byte reads back as exactly size characters and
// never runs past the field.
std::string Field(const std::uint8_t* at, std::uint32_t size) {
  const char* text = reinterpret_cast<const char*>(at);
  return std::string(text, strnlen(text, size));
}

// Copies at most size bytes of text; the rest of the field stays zero.
void PutField(std::uint8_t* at, std::uint32_t size, const char* text) {
  // A 300-byte text is cut to 256 bytes and leaves no terminator; Field still reads it back
  // because it is bounded by the field size.
  std::memcpy(at, text, strnlen(text, size));
}

// Answers 0 when the position is past the end, so size checks against it cannot wrap around.
std::uint32_t BytesLeft(IKStream* stream) {
  const std::uint32_t size = stream->GetSize(), at = stream->Tell();
  return at < size ? size - at : 0;
}

// Moves the stream forward by count bytes when that many are left.
bool Skip(IKStream* stream, std::uint64_t count) {
  // count is 64-bit so that a byte count above 2^32 is rejected here, before the narrowing cast
  // below.
  if (count > BytesLeft(stream)) return false;
  stream->Seek(stream->Tell() + static_cast<std::uint32_t>(count));
  return true;
}

// The thumbnail's byte count, or false for sides out of bounds (0 x 0 is none).
bool ThumbnailBytes(const SaveHeader& header, std::uint64_t* bytes) {
  // The largest accepted thumbnail, 4096 x 4096, gives 4096 * 4096 * 4 = 67,108,864 bytes,
  // computed in 64 bits.
  const std::uint32_t w = header.U32(SaveHeader::kWidthAt), h = header.U32(SaveHeader::kHeightAt);
  if ((w == 0) != (h == 0)) return false;
  if (w > static_cast<std::uint32_t>(save_form::kMaxThumbnailSide) ||
      h > static_cast<std::uint32_t>(save_form::kMaxThumbnailSide))
    return false;
  *bytes = std::uint64_t{w} * h * 4;
  return true;
}

// The chain of the four ciphers, enciphering in id order or deciphering in reverse.
ref_ptr<IKBuffer> RunCiphers(IKBuffer* input, const SaveHeader& header, bool encipher) {
  // Each step must keep the input's size, so the stored body is as long as the packed data; a
  // missing manager, a failed step or a size change answers null.
  ref_ptr<IKSecureMng> mng = archive_form::CreateSecureMng();
  if (!mng) return ref_ptr<IKBuffer>();
  ref_ptr<IKBuffer> current(input);
  for (int step = 0; step < 4; ++step) {
    // Enciphering uses ids 0, 1, 2, 3 and deciphering uses 3, 2, 1, 0, so each cipher undoes the
    // last one applied.
    const int k = encipher ? step : 3 - step;
    ref_ptr<IKSecure> cipher = archive_form::CreateCipher(mng.Get(), header.CipherId(k));
    current = encipher ? archive_form::Encipher(cipher.Get(), current.Get())
                       : archive_form::Decipher(cipher.Get(), current.Get());
    if (!current || current->GetSize() != input->GetSize()) return ref_ptr<IKBuffer>();
  }
  return current;
}

bool WriteAll(std::vector<std::uint8_t>* out, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return true;
}

}  // namespace

std::string SaveHeader::Name() const { return Field(bytes + kNameAt, kNameSize); }
std::string SaveHeader::Title() const { return Field(bytes + kTitleAt, kTitleSize); }

// k picks the 16-byte slot at 544 + 16 * k, valid for 0 to 3; k = 3 starts at 592 and ends where
// the information size begins at 608.
GUID SaveHeader::CipherId(int k) const {
  // The binary form: Data1, Data2, Data3 little-endian, then the eight bytes.
  const std::uint8_t* at = bytes + kCipherIdAt + 16 * k;
  GUID id{};
  id.Data1 = byte_order::GetU32LE(at, 0);
  id.Data2 = byte_order::GetU16LE(at, 4);
  id.Data3 = byte_order::GetU16LE(at, 6);
  std::memcpy(id.Data4, at + 8, 8);
  return id;
}

// Uses the same layout as CipherId, so an id written here reads back unchanged.
void SaveHeader::SetCipherId(int k, const GUID& id) {
  std::uint8_t* at = bytes + kCipherIdAt + 16 * k;
  byte_order::PutU32LE(at, 0, id.Data1);
  byte_order::PutU16LE(at, 4, id.Data2);
  byte_order::PutU16LE(at, 6, id.Data3);
  std::memcpy(at + 8, id.Data4, 8);
}

namespace save_form {

// Each byte is weighted by its offset, so a byte of 1 at offset 2 adds 2. The size, id and
// dimension fields lie past 531 and do not affect the sum.
std::uint32_t Checksum(const std::uint8_t* bytes) {
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < SaveHeader::kChecksumAt; ++i) sum += i * bytes[i];
  return sum;
}

HRESULT Write(const SaveParts& parts, std::vector<std::uint8_t>* out) {
  out->clear();
  if (!parts.tree) return E_FAIL;
  IKBuffer* made = nullptr;
  // SaveToBuffer answers 0 on failure; Adopt takes over the reference it handed out.
  if (parts.tree->SaveToBuffer(&made) == 0 || !made) return E_FAIL;
  ref_ptr<IKBuffer> plain = ref_ptr<IKBuffer>::Adopt(made);

  SaveHeader header;
  // Zeroing is needed because PutField leaves the unused part of each field untouched, and the
  // checksum covers those bytes.
  std::memset(header.bytes, 0, sizeof header.bytes);
  std::memcpy(header.bytes + SaveHeader::kMagicAt, kMagic, SaveHeader::kMagicSize);
  PutField(header.bytes + SaveHeader::kNameAt, SaveHeader::kNameSize, parts.appName ? parts.appName : "");
  PutField(header.bytes + SaveHeader::kTitleAt, SaveHeader::kTitleSize, parts.title ? parts.title : "SaveData");
  // Set as soon as the magic, name and title are final, since nothing later writes below offset
  // 532.
  header.SetU32(SaveHeader::kChecksumAt, Checksum(header.bytes));
  header.SetU32(SaveHeader::kPlainSizeAt, plain->GetSize());

  ref_ptr<IKBuffer> info;
  if (parts.info) {
    made = nullptr;
    parts.info->SaveToBuffer(&made);
    // Only a null buffer from the information tree fails the save.
    info = ref_ptr<IKBuffer>::Adopt(made);
    if (!info) return E_FAIL;
  }
  header.SetU32(SaveHeader::kInfoSizeAt, info ? info->GetSize() : 0);

  std::int32_t w = 0, h = 0;
  if (parts.thumbnail) {
    parts.thumbnail->GetSize(&w, &h);
    // A thumbnail with a bad size or no row table is stored as 0 x 0 instead of failing the save,
    // which keeps the both-or-neither rule that ThumbnailBytes checks on read.
    if (w <= 0 || h <= 0 || w > kMaxThumbnailSide || h > kMaxThumbnailSide || !parts.thumbnail->GetRowTable())
      w = h = 0;
  }
  header.SetU32(SaveHeader::kWidthAt, static_cast<std::uint32_t>(w));
  header.SetU32(SaveHeader::kHeightAt, static_cast<std::uint32_t>(h));

  ref_ptr<IKBuffer> packed = KivoLZSS::CompressToBuffer(plain->GetData(), plain->GetSize());
  if (!packed) return E_FAIL;
  {
    // New ids are drawn for every save. The manager goes out of scope before RunCiphers creates
    // its own.
    ref_ptr<IKSecureMng> mng = archive_form::CreateSecureMng();
    if (!mng) return E_FAIL;
    for (int k = 0; k < 4; ++k) {
      const GUID* id = mng->NewCipherId();
      if (!id) return E_FAIL;
      header.SetCipherId(k, *id);
    }
  }
  ref_ptr<IKBuffer> body = RunCiphers(packed.Get(), header, true);
  if (!body) return E_FAIL;
  // Equal to the packed size, since RunCiphers rejects any step that changes the length.
  header.SetU32(SaveHeader::kStoredSizeAt, body->GetSize());

  out->reserve(SaveHeader::kSize + (info ? info->GetSize() : 0) + std::size_t{4} * w * h + body->GetSize());
  WriteAll(out, header.bytes, SaveHeader::kSize);
  if (info) WriteAll(out, info->GetData(), info->GetSize());
  // w > 0 only when the row table was present at the check above; each row is w 32-bit pixels.
  const std::uint32_t* const* rows = w > 0 ? parts.thumbnail->GetRowTable() : nullptr;
  for (std::int32_t y = 0; y < h; ++y) WriteAll(out, rows[y], std::size_t{4} * w);
  WriteAll(out, body->GetData(), body->GetSize());
  return S_OK;
}

HRESULT ReadHeader(IKStream* stream, const char* appName, SaveHeader* out) {
  if (!stream || !out) return E_FAIL;
  // The whole header is read at once; a short read fails.
  if (stream->Read(out->bytes, SaveHeader::kSize) != SaveHeader::kSize) return E_FAIL;
  if (std::memcmp(out->bytes, kMagic, SaveHeader::kMagicSize) != 0) return E_FAIL;
  // Compares with the name cut to 256 bytes, as PutField stored it; a null appName counts as
  // empty.
  if (out->Name() != std::string(appName ? appName : "").substr(0, SaveHeader::kNameSize)) return E_FAIL;
  if (Checksum(out->bytes) != out->U32(SaveHeader::kChecksumAt)) return E_FAIL;
  return S_OK;
}

HRESULT ReadPreviewParts(IKStream* stream, const SaveHeader& header, ref_ptr<IKCDBNode>* info,
                         ref_ptr<IKBg>* thumbnail) {
  // Released first so that a failure hands out nothing.
  info->Release();
  thumbnail->Release();
  const std::uint32_t infoSize = header.U32(SaveHeader::kInfoSizeAt);
  // Checked against the bytes left before Alloc, so a huge stated size cannot force a large
  // allocation.
  if (infoSize > BytesLeft(stream)) return E_FAIL;
  ref_ptr<IKCDBNode> node;
  if (infoSize > 0) {
    ref_ptr<IKBuffer> block = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
    if (!block || FAILED(block->Alloc(infoSize)) || stream->Read(block->GetData(), infoSize) != infoSize)
      return E_FAIL;
    // A block that does not load is no information, not a broken file.
    node = CreateCDBNode();
    if (node && node->LoadFromBuffer(block.Get()) == 0) node.Release();
  }
  std::uint64_t bytes = 0;
  // Bounds and presence in the stream are both checked before the image is created.
  if (!ThumbnailBytes(header, &bytes) || bytes > BytesLeft(stream)) return E_FAIL;
  ref_ptr<IKBg> image;
  if (bytes > 0) {
    const auto w = static_cast<std::int32_t>(header.U32(SaveHeader::kWidthAt));
    const auto h = static_cast<std::int32_t>(header.U32(SaveHeader::kHeightAt));
    image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    if (!image || FAILED(image->Create(w, h, 0, 0)) || !image->GetRowTable()) return E_FAIL;
    std::uint32_t* const* rows = image->GetRowTable();
    // At most 4096 * 4 = 16,384 bytes per row.
    const auto rowBytes = static_cast<std::uint32_t>(w) * 4;
    for (std::int32_t y = 0; y < h; ++y)
      if (stream->Read(rows[y], rowBytes) != rowBytes) return E_FAIL;
  }
  *info = node;
  *thumbnail = image;
  return S_OK;
}

HRESULT ReadTreeParts(IKStream* stream, const SaveHeader& header, ref_ptr<IKCDBNode>* tree) {
  tree->Release();
  std::uint64_t thumbBytes = 0;
  // Requires the stream to sit just after the header; Skip fails when the information block or
  // thumbnail is cut short.
  if (!Skip(stream, header.U32(SaveHeader::kInfoSizeAt)) || !ThumbnailBytes(header, &thumbBytes) ||
      !Skip(stream, thumbBytes))
    return E_FAIL;
  const std::uint32_t stored = header.U32(SaveHeader::kStoredSizeAt);
  const std::uint32_t plain = header.U32(SaveHeader::kPlainSizeAt);
  // plain must fit both kMaxPlainSize and stored * kMaxExpansion, so a small body cannot claim a
  // huge unpacked size; all of this is checked before Alloc.
  if (stored == 0 || stored > BytesLeft(stream) || plain == 0 || plain > kMaxPlainSize ||
      plain > std::uint64_t{stored} * KivoLZSS::kMaxExpansion)
    return E_FAIL;
  ref_ptr<IKBuffer> body = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  if (!body || FAILED(body->Alloc(stored)) || stream->Read(body->GetData(), stored) != stored) return E_FAIL;
  ref_ptr<IKBuffer> packed = RunCiphers(body.Get(), header, false);
  if (!packed) return E_FAIL;
  // The unpacker is given the expected plain size from the header.
  ref_ptr<IKBuffer> bytes = KivoLZSS::DecompressToBuffer(packed->GetData(), packed->GetSize(), plain);
  if (!bytes) return E_FAIL;
  ref_ptr<IKCDBNode> node = CreateCDBNode();
  if (!node || node->LoadFromBuffer(bytes.Get()) == 0) return E_FAIL;
  *tree = node;
  return S_OK;
}

}  // namespace save_form
