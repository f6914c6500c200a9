#pragma once
// Archives: many members under slash-separated names in one file, with an index that is a
// configuration-database tree; header, members and index pass through the secure module's ciphers.
// An archive object reads an opened archive and can also write a new one. Every operation acts
// now. Failures are answers only (E_FAIL); nothing is shown.
#include <cstdint>

#include "engine/interfaces/cdb.h"
#include "engine/interfaces/stream.h"
#include "engine/interfaces/unknown.h"

struct IKArchive : IUnknown {
  // Holds the stream (a reference added) and reads the header and the index from its current
  // position; offsets count from there. E_FAIL for null, without the secure module, or for a
  // damaged, truncated or wrongly keyed archive: then no index is loaded.
  virtual HRESULT Open(IKStream* stream) = 0;
  // A new read-only stream over the member (a reference added). It reads through the archive's
  // stream, deciphering block by block, and keeps that stream alive. Names are looked up with
  // ASCII letters upper-cased in 2.1 archives. E_FAIL for null arguments, no index, a name that
  // is not a member, or a member reaching past the stream.
  virtual HRESULT OpenFile(const char* name, IKStream** out) = 0;
  // The index root with a reference added; E_FAIL when no index is loaded.
  virtual HRESULT GetIndex(IKCDBNode** out) = 0;

  // Writing: Create or CreateOnStream start a writer (dropping an unfinished one), AddBytes and
  // AddFile write members at once, Finish writes the index and the header. Without an active
  // writer the writing operations answer E_FAIL. Every archive and member gets fresh cipher ids.
  // Create writes a new file that replaces the old one when Finish closes it (a failed write
  // keeps the old file); E_FAIL when it cannot be opened.
  virtual HRESULT Create(const char* path) = 0;
  // Holds the stream and writes from its position; E_FAIL without the secure module or when the
  // header cannot be written, and every later writing call fails too.
  virtual HRESULT CreateOnStream(IKStream* stream) = 0;
  // The caller's bytes, read during the call only. E_FAIL for a null name, or null data with a
  // size.
  virtual HRESULT AddBytes(const char* name, const void* data, std::uint32_t size) = 0;
  // The member is the source's bytes from its position to its end; the position is kept. A
  // source that runs dry is stored with what it gave, and the call fails.
  virtual HRESULT AddFile(const char* name, IKStream* source) = 0;
  // Kept for the slot order: always E_FAIL.
  virtual HRESULT Unsupported() = 0;
  // E_FAIL when the index or header cannot be written, or an earlier member's write or cipher
  // failed (the archive is broken); the writer is gone either way.
  virtual HRESULT Finish() = 0;
};
