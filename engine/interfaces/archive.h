#pragma once
// Archives: many members under slash-separated names in one file, with an index that is a
// configuration-database tree; header, members and index pass through the secure module's ciphers.
// An archive object reads an opened archive and can also write a new one.
#include <cstdint>

#include "engine/interfaces/cdb.h"
#include "engine/interfaces/stream.h"
#include "engine/interfaces/unknown.h"

struct IKArchive : IUnknown {
  // Reads the header and the index from the stream's current position.
  virtual HRESULT Open(IKStream* stream) = 0;
  // A new read-only stream over the member (a reference added); E_FAIL when it is not a member.
  virtual HRESULT OpenFile(const char* name, IKStream** out) = 0;
  // The index root with a reference added; E_FAIL when no index is loaded.
  virtual HRESULT GetIndex(IKCDBNode** out) = 0;

  // Writing: Create or CreateOnStream start a writer, AddBytes/AddFile add members, Finish
  // completes the file. Without an active writer the writing operations answer E_FAIL.
  virtual HRESULT Create(const char* path) = 0;
  virtual HRESULT CreateOnStream(IKStream* stream) = 0;
  virtual HRESULT AddBytes(const char* name, const void* data, std::uint32_t size) = 0;
  // The member is the source's bytes from its position to its end; the position is kept.
  virtual HRESULT AddFile(const char* name, IKStream* source) = 0;
  // Kept for the slot order: always E_FAIL.
  virtual HRESULT Unsupported() = 0;
  virtual HRESULT Finish() = 0;
};
