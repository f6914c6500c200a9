#pragma once
// KivoArchive2: reads archives of versions 2.0 and 2.1 and, through its writer, makes 2.1 ones.
// Everything read from an archive is checked before use: sizes and offsets must lie inside the
// stream, and a damaged, truncated or wrongly keyed archive fails to open.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/data/archive2_creator.h"
#include "engine/data/file_stream.h"
#include "engine/interfaces/archive.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/secure.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

// ASCII a-z raised outside double-byte characters: how 2.1 archives store and look up names.
std::string UpperCaseArchiveName(std::string_view name);

class KivoArchive2 final : public KivoRefObject<IKArchive> {
 public:
  HRESULT Open(IKStream* stream) override;
  HRESULT OpenFile(const char* name, IKStream** out) override;
  HRESULT GetIndex(IKCDBNode** out) override;
  // E_FAIL, and no writer, when the file cannot be opened for writing. The file is written
  // beside the old one and replaces it when Finish closes it; a failed write keeps the old file.
  HRESULT Create(const char* path) override;
  // Starts a new writer; one active before is dropped unfinished.
  HRESULT CreateOnStream(IKStream* stream) override;
  HRESULT AddBytes(const char* name, const void* data, std::uint32_t size) override;
  HRESULT AddFile(const char* name, IKStream* source) override;
  HRESULT Unsupported() override;
  HRESULT Finish() override;

  // 1 for the 2.1 name rules (upper-cased names), 0 for 2.0.
  std::uint8_t VersionFlag() const { return version_; }

 private:
  void DropWriter();

  std::uint8_t version_ = 1;
  std::uint32_t start_ = 0;
  ref_ptr<IKCDBNode> index_;
  ref_ptr<IKSecureMng> mng_;
  ref_ptr<IKStream> stream_;
  ref_ptr<KivoArchive2Creator> writer_;
  ref_ptr<KivoFileStream> file_;  // the file opened by Create, closed by Finish
};
