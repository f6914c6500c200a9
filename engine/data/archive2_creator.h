#pragma once
// Writes a version 2.1 archive on a stream: the plain header first, then the members' blocks in
// the order they are added, then the index, and last the enciphered header over the plain one.
// Every archive and every member takes fresh cipher ids. A failure is reported by its call; once
// a write or a cipher has failed the archive is broken and Finish fails too.
#include <cstdint>

#include "engine/data/archive_form.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/secure.h"
#include "engine/interfaces/stream.h"
#include "engine/runtime/object/kivo_object.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoArchive2Creator : public KivoObject {
 public:
  ~KivoArchive2Creator() override = default;

  // E_FAIL when the cipher manager cannot be made (the writer then holds no stream and every
  // later call fails without writing) or the header cannot be written.
  virtual HRESULT Begin(IKStream* stream);
  // Wraps the caller's bytes without copying them.
  virtual HRESULT AddBytes(const char* name, const void* data, std::uint32_t size);
  // The source's bytes from its position to its end; the source is left where it was. A source
  // that runs dry early is stored with the bytes it gave, and the call fails.
  virtual HRESULT AddFile(const char* name, IKStream* source, std::int32_t flag);
  virtual HRESULT Unsupported() { return E_FAIL; }
  virtual HRESULT Finish();

 private:
  // Copies size bytes block by block through the ciphers; the bytes written in *written.
  HRESULT CopyBlocks(IKStream* source, std::uint32_t size, IKSecure* const ciphers[4], std::uint32_t* written);

  std::uint8_t header_[archive_form::kHeaderSize] = {};
  std::uint32_t start_ = 0;
  std::uint32_t next_ = 0;  // where the next member's data begins, from the start
  ref_ptr<IKStream> stream_;
  ref_ptr<IKCDBNode> index_;
  ref_ptr<IKSecureMng> mng_;
  bool broken_ = false;
};
