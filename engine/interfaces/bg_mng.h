#pragma once
// IKBgMng: the image manager. Turns picture files into images through the loaders of the module
// "loader" and keeps them in the shared picture cache (a budget in bytes of unheld pictures,
// width * height * 4 each). Images handed out carry one reference for the caller; on failure the
// out pointer is left as it was.
//
// Contract
// - Main thread only; loads act now. The cached loads first trim the cache, and a hit answers
//   the cached object itself: every caller of one key shares one image, which must not be
//   changed.
// - E_FAIL for a null path, key or out, no loader for the form, or a picture that cannot be
//   read. Load also reports with a box a file that does not open or that its loader refuses, and
//   every load reports a failed decode with a box.
#include <cstdint>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/stream.h"
#include "engine/interfaces/unknown.h"

struct IKBgMng : IUnknown {
  // Cached under key as given (the base directory is not used); the loader is found by probing.
  virtual HRESULT LoadStreamCached(IKStream* stream, IKBg** out, const char* key, std::int32_t tag) = 0;
  // Base directory + path, cached under that text; the loader is chosen by the extension.
  virtual HRESULT Load(const char* path, IKBg** out, std::int32_t tag) = 0;
  // Probing, no cache.
  virtual HRESULT LoadStream(IKStream* stream, IKBg** out) = 0;
  // Base directory + path, probing, no cache, no message when the file cannot be opened.
  virtual HRESULT LoadUncached(const char* path, IKBg** out) = 0;
  // The cache operations answer E_FAIL when no cache could be made.
  // Empties the cache and sets its limit to 0.
  virtual HRESULT ClearCache() = 0;
  virtual HRESULT SetCacheLimit(std::uint32_t limit) = 0;
  // Text put in front of every path, with nothing in between (copied); null means the empty text.
  virtual HRESULT SetBaseDirectory(const char* text) = 0;
  virtual HRESULT TrimCache() = 0;
  virtual ~IKBgMng() = default;
};
