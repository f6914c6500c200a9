/*
 * Reads and writes version-2 archives. Open deciphers a fixed-size header to learn the version
 * from its magic and where the index lies, then undoes four header-named ciphers on the index and
 * loads it as a CDB node tree. OpenFile looks a name up in that tree and returns a stream over the
 * member's byte range, with four per-entry ciphers. Writing is forwarded to a creator set up by
 * Create or CreateOnStream and dropped by Finish; the Add calls fail until one of those has run.
 */
#include "engine/data/archive2.h"

#include <cstring>

#include "engine/data/archive_ciphers.h"
#include "engine/data/archive_form.h"
#include "engine/data/archive_stream2.h"
#include "engine/data/cdb_node.h"
#include "engine/data/mem_stream.h"
#include "platform/sjis.h"

using namespace archive_form;

std::string UpperCaseArchiveName(std::string_view name) { return sjis::ToUpperAscii(name); }

// Index and stream are cleared first, so a failed open leaves OpenFile and GetIndex failing
// instead of reading a previously opened archive.
HRESULT KivoArchive2::Open(IKStream* stream) {
  index_ = ref_ptr<IKCDBNode>();
  stream_ = ref_ptr<IKStream>();
  if (!stream) return E_FAIL;
  start_ = stream->Tell();
  mng_ = CreateSecureMng();
  if (!mng_) return E_FAIL;
  stream_ = ref_ptr<IKStream>(stream);

  std::uint8_t raw[kHeaderSize];
  if (stream->Read(raw, kHeaderSize) != kHeaderSize) return E_FAIL;
  ref_ptr<IKBuffer> header = Decipher(CreateCipher(mng_.Get(), kivo_id::CIPHERID_ArchiveHeader).Get(),
                                      NewBuffer(raw, kHeaderSize).Get());
  if (!header || header->GetSize() < kHeaderSize) return E_FAIL;
  const auto* plain = static_cast<const std::uint8_t*>(header->GetData());
  // The 2.1 magic sets version 1, which makes OpenFile uppercase names before lookup; the 2.0
  // magic sets version 0, which looks names up as given.
  if (std::memcmp(plain, kMagic21, kMagicSize) == 0)
    version_ = 1;
  else if (std::memcmp(plain, kMagic20, kMagicSize) == 0)
    version_ = 0;
  else
    return E_FAIL;

  // Offsets count from the archive's first byte, wherever it sits in the stream.
  const std::uint32_t indexSize = byte_order::GetU32LE(plain, kIndexSizeAt);
  const std::uint64_t indexAt = static_cast<std::uint64_t>(start_) + byte_order::GetU32LE(plain, kIndexOffsetAt);
  // The end is summed in 64 bits so a large offset cannot wrap past the size check.
  if (indexSize > kMaxIndexSize || indexAt + indexSize > stream->GetSize()) return E_FAIL;
  ref_ptr<IKBuffer> index = NewBuffer(nullptr, indexSize);
  if (!index) return E_FAIL;
  // Seek takes 32 bits, so the Tell comparison on the next line catches an offset that did not fit
  // or a seek that did not land.
  stream->Seek(static_cast<std::uint32_t>(indexAt));
  if (stream->Tell() != indexAt || stream->Read(index->GetData(), indexSize) != indexSize) return E_FAIL;
  // The ciphers are undone from the fourth to the first; each step yields a new buffer, and a null
  // one stops the open.
  for (int i = 3; i >= 0; --i) {
    index = Decipher(CreateCipher(mng_.Get(), GetId(plain, kHeaderCipherIds[i])).Get(), index.Get());
    if (!index) return E_FAIL;
  }

  index_ = CreateCDBNode();
  if (!index_) return E_FAIL;
  ref_ptr<KivoMemStream> bytes(new KivoMemStream(index->GetData(), index->GetSize()));
  if (index_->Load(bytes.Get()) == 0) {
    index_ = CreateCDBNode();  // a failed load leaves an empty index, not a partial one
    return E_FAIL;
  }
  return S_OK;
}

HRESULT KivoArchive2::OpenFile(const char* name, IKStream** out) {
  if (!name || !out || !index_ || !stream_) return E_FAIL;
  const std::string key = version_ ? UpperCaseArchiveName(name) : std::string(name);
  IKCDBData* data = index_->GetData(key.c_str());
  if (!data || data->GetType() != KIVO_CDB_BINARY) return E_FAIL;
  auto* binary = static_cast<IKCDBDataBinary*>(data);
  const auto* entry = static_cast<const std::uint8_t*>(binary->GetPointer());
  // The entry must hold a whole record before its size, offset and cipher ids are read from it.
  if (!entry || binary->GetSize() < kEntrySize) return E_FAIL;

  const std::uint32_t size = byte_order::GetU32LE(entry, kEntrySizeAt);
  const std::uint64_t offset = static_cast<std::uint64_t>(start_) + byte_order::GetU32LE(entry, kEntryOffsetAt);
  if (offset + size > stream_->GetSize()) return E_FAIL;
  stream_->Seek(start_);

  ref_ptr<IKSecure> ciphers[4];
  IKSecure* raw[4];
  for (int i = 0; i < 4; ++i) {
    // A cipher that cannot be made leaves its blocks unreadable; the member still opens.
    ciphers[i] = CreateCipher(mng_.Get(), GetId(entry, kEntryCipherIds[i]));
    raw[i] = ciphers[i].Get();
  }
  auto* member = new KivoArchiveStream2(stream_.Get(), raw, static_cast<std::uint32_t>(offset), size);
  // The caller receives the only counted reference made here and must release it.
  member->AddRef();
  *out = member;
  return S_OK;
}

HRESULT KivoArchive2::GetIndex(IKCDBNode** out) {
  if (!out || !index_) return E_FAIL;
  *out = index_.Get();
  (*out)->AddRef();
  return S_OK;
}

void KivoArchive2::DropWriter() {
  writer_ = ref_ptr<KivoArchive2Creator>();
  file_ = ref_ptr<KivoFileStream>();
}

HRESULT KivoArchive2::Create(const char* path) {
  DropWriter();
  ref_ptr<KivoFileStream> file(new KivoFileStream());
  if (!file->Open(path, "wb")) return E_FAIL;
  const HRESULT hr = CreateOnStream(file.Get());
  // The file is kept even when Begin fails, so the stream the creator was given outlives it until
  // DropWriter or Finish.
  file_ = file;
  return hr;
}

HRESULT KivoArchive2::CreateOnStream(IKStream* stream) {
  DropWriter();
  writer_ = ref_ptr<KivoArchive2Creator>(new KivoArchive2Creator());
  return writer_->Begin(stream);
}

HRESULT KivoArchive2::AddBytes(const char* name, const void* data, std::uint32_t size) {
  return writer_ ? writer_->AddBytes(name, data, size) : E_FAIL;
}

HRESULT KivoArchive2::AddFile(const char* name, IKStream* source) {
  return writer_ ? writer_->AddFile(name, source, 0) : E_FAIL;
}

HRESULT KivoArchive2::Unsupported() { return writer_ ? writer_->Unsupported() : E_FAIL; }

HRESULT KivoArchive2::Finish() {
  if (!writer_) return E_FAIL;
  // The creator is dropped before the file is closed; a failed close turns a successful finish
  // into E_FAIL, and both are released either way.
  HRESULT hr = writer_->Finish();
  writer_ = ref_ptr<KivoArchive2Creator>();
  if (file_ && !file_->Close()) hr = E_FAIL;
  file_ = ref_ptr<KivoFileStream>();
  return hr;
}
