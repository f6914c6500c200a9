#pragma once
// KivoStreamMng: resolves resource paths (Shift-JIS) to files on disk or archive members.
// A path is normalised ("\" and "/" alike, runs of separators collapsed), anything up to its last
// "|" is dropped, its first component may be an alias, and the disk walk goes component by
// component until it meets a plain file; what remains of the path walks into that archive, and
// on into archives stored inside it. Opened archives stay in a cache of 20.
//
// Resource paths come from tables and save files, so a path through an alias may not climb out
// of the alias's target with ".." and an alias whose target starts at the file-system root is not
// followed; both resolve as failures (0). Paths without an alias are taken as they are.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/interfaces/cache.h"
#include "engine/interfaces/stream_mng.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoArchive2;

class KivoStreamMng final : public KivoRefObject<IKStreamMng> {
 public:
  static constexpr std::uint32_t kArchiveCacheLimit = 20;
  // Each cached archive counts one against the limit; the tag marks archive entries.
  static constexpr std::uint32_t kArchiveCacheSize = 1;
  static constexpr std::int32_t kArchiveCacheTag = 5;

  HRESULT Open(const char* path, IKStream** out) override;
  std::int32_t Query(const char* path) override;
  HRESULT SetAlias(const char* name, const char* target) override;
  HRESULT OpenArchive(const char* path, IKArchive** out) override;
  HRESULT Reserved() override { return 0; }
  std::int32_t Resolve(const char* path, IKStream** out) override;

  // "\" and "/" become "/", runs of them one "/" (a leading pair stays "//"); double-byte
  // characters are copied whole.
  static std::string Normalize(std::string_view path);

 private:
  // The cached archive under key, or one newly opened on the stream and cached; empty on failure.
  ref_ptr<KivoArchive2> ArchiveFor(const std::string& key, IKStream* stream);

  std::map<std::string, std::string> aliases_;
  ref_ptr<IKIfCash1> archives_;
};
