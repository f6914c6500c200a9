/*
 * Builds a 2.1 archive in one pass on a caller's stream. Begin writes a plain header with four
 * fresh header cipher ids. Each AddFile or AddBytes call appends a member's blocks, enciphered
 * with four fresh member cipher ids, and files a 76-byte entry holding stored size, offset and ids
 * in the index tree under the upper-cased name. Finish saves that tree, enciphers it with the four
 * header ciphers in turn, appends it, and rewrites the header in place, enciphered, with the
 * index's offset and size. Without a successful Begin, stream_ stays empty and every later call
 * fails.
 */
#include "engine/data/archive2_creator.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/data/archive2.h"
#include "engine/data/archive_ciphers.h"
#include "engine/data/cdb_node.h"
#include "engine/data/mem_stream.h"

using namespace archive_form;

// Offsets are counted from start_, the stream position at Begin, so the archive may begin partway
// into a larger stream.
HRESULT KivoArchive2Creator::Begin(IKStream* stream) {
  mng_ = CreateSecureMng();
  if (!mng_ || !stream) return E_FAIL;
  start_ = stream->Tell();
  index_ = CreateCDBNode();
  // Zeroed so that the unused header bytes are written as zeros, and so are the index offset and
  // size, which only Finish fills in.
  std::memset(header_, 0, sizeof(header_));
  std::memcpy(header_, kMagic21, kMagicSize);
  for (std::uint32_t at : kHeaderCipherIds) {
    const GUID* id = mng_->NewCipherId();
    if (!id) return E_FAIL;
    PutId(header_, at, *id);
  }
  // Without its header on the stream the writer holds no stream, so nothing more is written.
  if (!index_ || stream->Write(header_, kHeaderSize) != kHeaderSize) return E_FAIL;
  stream_ = ref_ptr<IKStream>(stream);
  // Member data starts right after the 92-byte header, so the first member's offset is 92.
  next_ = kHeaderSize;
  return S_OK;
}

HRESULT KivoArchive2Creator::AddBytes(const char* name, const void* data, std::uint32_t size) {
  if (size && !data) return E_FAIL;
  ref_ptr<KivoMemStream> bytes(new KivoMemStream(const_cast<void*>(data), size));
  return AddFile(name, bytes.Get(), 0);
}

HRESULT KivoArchive2Creator::CopyBlocks(IKStream* source, std::uint32_t size, IKSecure* const ciphers[4],
                                        std::uint32_t* written) {
  *written = 0;
  // One buffer of at most one block is reused for every read. For a 300000-byte member it holds
  // 0x20000 bytes, and it is resized to 300000 - 2 × 0x20000 = 37856 for the last block.
  ref_ptr<IKBuffer> plain = NewBuffer(nullptr, std::min(size, kBlockSize));
  if (!plain) return E_FAIL;
  for (std::uint32_t k = 0; *written < size; ++k) {
    const std::uint32_t want = std::min(size - *written, kBlockSize);
    if (plain->GetSize() != want) plain->Resize(want);
    const std::uint32_t got = source->Read(plain->GetData(), want);
    if (got == 0) return E_FAIL;  // the source ran dry: stop, never loop
    plain->Resize(got);
    // Block k takes cipher k mod 4, the same rotation KivoArchiveStream2 uses when reading, so
    // blocks 0 and 4 share a cipher.
    ref_ptr<IKBuffer> out = Encipher(ciphers[k % 4], plain.Get());
    // Only got bytes of the cipher output are written, so a member's stored size equals its plain
    // size. A cipher output shorter than that marks the archive broken.
    if (!out || out->GetSize() < got || stream_->Write(out->GetData(), got) != got) {
      broken_ = true;
      return E_FAIL;
    }
    *written += got;
    if (got < want) return E_FAIL;
  }
  return S_OK;
}

HRESULT KivoArchive2Creator::AddFile(const char* name, IKStream* source, std::int32_t /*flag*/) {
  if (!stream_ || !name || !source) return E_FAIL;
  const std::uint32_t first = source->Tell();
  const std::uint32_t end = source->GetSize();
  const std::uint32_t size = end > first ? end - first : 0;
  // For example, with next_ at 0xFFFFFF00, a member of 0x200 bytes is refused before anything is
  // written.
  if (static_cast<std::uint64_t>(next_) + size > 0xFFFFFFFFu) return E_FAIL;  // offsets are 32-bit

  std::uint8_t entry[kEntrySize] = {};
  HRESULT result = S_OK;
  std::uint32_t stored = 0;
  // An empty member gets no cipher ids; its entry keeps zero ids, size 0 and the current offset.
  if (size != 0) {
    ref_ptr<IKSecure> ciphers[4];
    IKSecure* raw[4];
    for (int i = 0; i < 4; ++i) {
      const GUID* id = mng_->NewCipherId();
      if (!id) return E_FAIL;
      PutId(entry, kEntryCipherIds[i], *id);
      ciphers[i] = CreateCipher(mng_.Get(), *id);
      if (!ciphers[i]) return E_FAIL;
      raw[i] = ciphers[i].Get();
    }
    result = CopyBlocks(source, size, raw, &stored);
  }
  // The entry records what was really written, so later offsets stay right.
  byte_order::PutU32LE(entry, kEntrySizeAt, stored);
  byte_order::PutU32LE(entry, kEntryOffsetAt, next_);
  next_ += stored;
  // Adding a name twice overwrites the earlier entry in the index, while the earlier member's data
  // stays on the stream.
  const std::string upper = UpperCaseArchiveName(name);
  IKCDBDataBinary* value = index_->GetOrCreateBinary(upper.c_str());
  if (!value || FAILED(value->SetBytes(entry, kEntrySize))) result = E_FAIL;
  // Restores the source's position even when copying failed.
  source->Seek(first);
  return result;
}

HRESULT KivoArchive2Creator::Finish() {
  if (!stream_) return E_FAIL;
  ref_ptr<KivoMemStream> saved(new KivoMemStream());
  index_->Save(saved.Get());
  ref_ptr<IKBuffer> index = NewBuffer(nullptr, saved->GetSize());
  if (!index) return E_FAIL;
  saved->Seek(0);
  if (saved->Read(index->GetData(), index->GetSize()) != index->GetSize()) return E_FAIL;
  for (std::uint32_t at : kHeaderCipherIds) {
    // The index is enciphered four times, with the header ciphers at ids 0, 1, 2 and 3 in turn, so
    // the stored size is the size after the fourth pass.
    index = Encipher(CreateCipher(mng_.Get(), GetId(header_, at)).Get(), index.Get());
    if (!index) return E_FAIL;
  }
  const std::uint32_t size = index->GetSize();
  // The index offset is relative to start_, like the entry offsets.
  byte_order::PutU32LE(header_, kIndexOffsetAt, stream_->Tell() - start_);
  byte_order::PutU32LE(header_, kIndexSizeAt, size);
  if (stream_->Write(index->GetData(), size) != size) return E_FAIL;
  const std::uint32_t end = stream_->Tell();
  // The header is rewritten over the plain one at start_. The stream then returns to the end, so a
  // caller continues after the archive.
  stream_->Seek(start_);
  ref_ptr<IKBuffer> plain = NewBuffer(header_, kHeaderSize);
  ref_ptr<IKBuffer> header =
      Encipher(CreateCipher(mng_.Get(), kivo_id::CIPHERID_ArchiveHeader).Get(), plain.Get());
  const bool wrote = header && header->GetSize() == kHeaderSize &&
                     stream_->Write(header->GetData(), kHeaderSize) == kHeaderSize;
  stream_->Seek(end);
  // A member that failed to encipher or write earlier makes Finish fail, even though the index and
  // header were written.
  return wrote && !broken_ ? S_OK : E_FAIL;
}
