#pragma once
// KivoBgMng: the image manager. Every image manager of the process shares one picture cache,
// published as a named instance, which outlives the manager.
#include <cstdint>
#include <string>

#include "engine/interfaces/bg_mng.h"
#include "engine/interfaces/cache.h"
#include "engine/interfaces/image_loader.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoBgMng final : public KivoRefObject<IKBgMng> {
 public:
  static constexpr std::uint32_t kCacheLimit = 10000000;

  KivoBgMng();

  HRESULT LoadStreamCached(IKStream* stream, IKBg** out, const char* key, std::int32_t tag) override;
  HRESULT Load(const char* path, IKBg** out, std::int32_t tag) override;
  HRESULT LoadStream(IKStream* stream, IKBg** out) override;
  HRESULT LoadUncached(const char* path, IKBg** out) override;
  HRESULT ClearCache() override;
  HRESULT SetCacheLimit(std::uint32_t limit) override;
  HRESULT SetBaseDirectory(const char* text) override;
  HRESULT TrimCache() override;

  // The loader class for the extension of path's file name (compared without case); null when
  // the extension is none of the four forms.
  static const GUID* LoaderForPath(const char* path);

 private:
  // The first loader, in probing order, whose CanLoad accepts the stream; empty when none does.
  static ref_ptr<IKBgLoader> ProbeLoader(IKStream* stream);
  // Loader Load with its message on failure; on success the new image is in *image.
  static HRESULT LoadWith(IKBgLoader* loader, IKStream* stream, IKBg** image);
  // Adds the image to the cache under key and hands it out.
  HRESULT AddAndHandOut(const char* key, IKBg* image, IKBg** out, std::int32_t tag);
  // The cached image of key, a reference added; null when absent.
  IKBg* Cached(const char* key);

  std::string baseDirectory_;
  ref_ptr<IKIfCash1> cache_;
};
