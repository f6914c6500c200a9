#pragma once
// The stream manager: opens every resource by path through folders on disk, aliases and
// archives (also archives stored inside archives). Failures are results only; nothing is shown.
// Main thread only; every operation acts now. Paths are CP932. Archives opened on the way stay in
// the manager's cache (the twenty most recent), so a member's archive file stays open.
#include <cstdint>

#include "engine/interfaces/archive.h"
#include "engine/interfaces/stream.h"
#include "engine/interfaces/unknown.h"

// Results of Resolve: 2 set = a stream was opened, 4 set = inside an archive, 1 = no file reached.
enum KivoResolveCode : std::int32_t {
  KIVO_RESOLVE_FAILED = 0,     // a file or archive that cannot be opened, a missing archive name
  KIVO_RESOLVE_NO_FILE = 1,    // empty path, or it ends on a folder or a missing name on disk
  KIVO_RESOLVE_DISK_FILE = 2,  // a plain file on disk
  KIVO_RESOLVE_ARCHIVE_FOLDER = 5,
  KIVO_RESOLVE_ARCHIVE_MEMBER = 6,
};

struct IKStreamMng : IUnknown {
  // S_OK with the stream (a reference added) for a disk file or an archive member, else E_FAIL;
  // *out is set to null first.
  virtual HRESULT Open(const char* path, IKStream** out) = 0;
  // The Resolve code; what it opens is released again (archives stay cached).
  virtual std::int32_t Query(const char* path) = 0;
  // Replaces any earlier target of the name (both copied). Targets are stored with a trailing
  // "/". S_OK.
  virtual HRESULT SetAlias(const char* name, const char* target) = 0;
  // A newly opened archive object (a reference added) over the path's stream, not the cached
  // one, or E_FAIL (*out then null; E_FAIL for a null out).
  virtual HRESULT OpenArchive(const char* path, IKArchive** out) = 0;
  // Kept for the slot order: always 0.
  virtual HRESULT Reserved() = 0;
  // The code above; the stream is handed out (a reference added) when out is not null, and *out
  // is null whenever no stream is handed out.
  virtual std::int32_t Resolve(const char* path, IKStream** out) = 0;
};
