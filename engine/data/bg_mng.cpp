/*
 * Loads images by path or from a stream through one of four loader classes, and keeps them in the
 * process-wide picture cache. Path loads key the cache by base directory plus path, choose the
 * loader by extension and confirm it with CanLoad. Stream loads probe each loader in turn. Load
 * and LoadStreamCached trim the cache and look the key up; on a miss they load the image, add it
 * at width × height × 4 bytes, and hand it out. LoadStream and LoadUncached bypass the cache
 * entirely.
 */
#include "engine/data/bg_mng.h"

#include <cstring>

#include "engine/data/open_file_stream.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/output.h"
#include "platform/sjis.h"

namespace {

// Pairs a file extension with the loader class used for it, both in the lookup by path and in
// probing.
struct LoaderForm {
  const char* extension;
  const GUID* clsid;
};

// Probing order: the layered form first, since every ".lyr" file is also a valid PNG.
constexpr LoaderForm kForms[] = {
    {".lyr", &kivo_id::CLSID_LoaderLyr},
    {".bmp", &kivo_id::CLSID_LoaderBmp},
    {".jpg", &kivo_id::CLSID_LoaderJpg},
    {".png", &kivo_id::CLSID_LoaderPng},
};

}  // namespace

KivoBgMng::KivoBgMng() {
  IKInterfaceMng* mng = GetInterfaceMng();
  if (!mng) return;
  // The cache is shared through the interface manager. The first manager to find none creates it,
  // empties it with limit 0 and publishes it; every manager then sets the limit to kCacheLimit.
  mng->GetInstance(kivo_id::IID_SharedImageCache, cache_.ReceivePointer());
  if (!cache_.IsValid()) {
    cache_ = KivoCreate<IKIfCash1>(kivo_id::CLSID_KivoIfCash);
    if (!cache_.IsValid()) return;
    cache_->ClearAndSetLimit(0);
    mng->SetInstance(kivo_id::IID_SharedImageCache, cache_.Get());
  }
  cache_->SetLimit(kCacheLimit);
}

const GUID* KivoBgMng::LoaderForPath(const char* path) {
  if (!path) return nullptr;
  // The extension is taken from the final dot of the name after the last separator, so "x.tar.png"
  // maps to the PNG loader.
  const char* sep = sjis::LastSeparator(path);
  const char* name = sep ? sep + 1 : path;
  const char* dot = std::strrchr(name, '.');
  if (!dot) return nullptr;
  for (const LoaderForm& f : kForms)
    if (sjis::EqualsNoCase(dot, f.extension)) return f.clsid;
  return nullptr;
}

ref_ptr<IKBgLoader> KivoBgMng::ProbeLoader(IKStream* stream) {
  if (!stream) return {};
  for (const LoaderForm& f : kForms) {
    ref_ptr<IKBgLoader> loader = KivoCreate<IKBgLoader>(*f.clsid);
    // Any non-negative CanLoad result counts as acceptance.
    if (loader.IsValid() && loader->CanLoad(stream) >= 0) return loader;
  }
  return {};
}

HRESULT KivoBgMng::LoadWith(IKBgLoader* loader, IKStream* stream, IKBg** image) {
  const HRESULT r = loader->Load(stream, image, 0);
  // A non-negative result that gives no image still counts as a failure.
  if (r < 0 || !*image) {
    SystemError("ロード失敗 Load (%08x)", static_cast<unsigned>(r));
    return E_FAIL;
  }
  return S_OK;
}

IKBg* KivoBgMng::Cached(const char* key) {
  if (!cache_.IsValid()) return nullptr;
  IUnknown* found = nullptr;
  if (cache_->Get(key, &found) < 0) return nullptr;
  return static_cast<IKBg*>(found);
}

HRESULT KivoBgMng::AddAndHandOut(const char* key, IKBg* image, IKBg** out, std::int32_t tag) {
  std::int32_t w = 0, h = 0;
  image->GetSize(&w, &h);
  // Loaders refuse pictures past 256 MiB of pixels, so the size fits in 32 bits.
  const std::uint32_t size = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h) * 4u;
  *out = image;  // the caller's reference
  // With no cache the image is still handed out, just not kept. A 640 × 480 image is charged
  // 1228800 bytes against the limit.
  if (cache_.IsValid()) cache_->Add(key, image, size, tag);
  return S_OK;
}

HRESULT KivoBgMng::Load(const char* path, IKBg** out, std::int32_t tag) {
  if (!path || !out) return E_FAIL;
  TrimCache();
  // The base directory and path are joined as they stand, so "data/" and "bg.png" give the key
  // "data/bg.png".
  const std::string key = baseDirectory_ + path;
  if (IKBg* hit = Cached(key.c_str())) {
    *out = hit;
    return S_OK;
  }
  // The loader is chosen by extension before the file is opened, so an unknown extension fails
  // without a message.
  const GUID* clsid = LoaderForPath(path);
  if (!clsid) return E_FAIL;
  ref_ptr<IKBgLoader> loader = KivoCreate<IKBgLoader>(*clsid);
  if (!loader.IsValid()) return E_FAIL;
  ref_ptr<IKStream> stream = OpenFileStream(key.c_str());
  if (!stream.IsValid()) {
    SystemError("ファイルがオープンできません (%s)", path);
    return E_FAIL;
  }
  // Unlike stream loads, a path load does not probe: the extension's loader must accept the file.
  const HRESULT r = loader->CanLoad(stream.Get());
  if (r < 0) {
    SystemError("ファイルが異常です CanLoad (%08x)", static_cast<unsigned>(r));
    return E_FAIL;
  }
  IKBg* image = nullptr;
  if (LoadWith(loader.Get(), stream.Get(), &image) < 0) return E_FAIL;
  return AddAndHandOut(key.c_str(), image, out, tag);
}

HRESULT KivoBgMng::LoadStreamCached(IKStream* stream, IKBg** out, const char* key, std::int32_t tag) {
  if (!key || !out) return E_FAIL;
  TrimCache();
  if (IKBg* hit = Cached(key)) {
    *out = hit;
    return S_OK;
  }
  ref_ptr<IKBgLoader> loader = ProbeLoader(stream);
  if (!loader.IsValid()) return E_FAIL;
  IKBg* image = nullptr;
  if (LoadWith(loader.Get(), stream, &image) < 0) return E_FAIL;
  return AddAndHandOut(key, image, out, tag);
}

HRESULT KivoBgMng::LoadStream(IKStream* stream, IKBg** out) {
  if (!out) return E_FAIL;
  ref_ptr<IKBgLoader> loader = ProbeLoader(stream);
  if (!loader.IsValid()) return E_FAIL;
  IKBg* image = nullptr;
  if (LoadWith(loader.Get(), stream, &image) < 0) return E_FAIL;
  *out = image;
  return S_OK;
}

HRESULT KivoBgMng::LoadUncached(const char* path, IKBg** out) {
  if (!path) return E_FAIL;
  // Uses the same base directory as Load, but the image never enters the cache and the loader is
  // found by probing, not by extension.
  ref_ptr<IKStream> stream = OpenFileStream((baseDirectory_ + path).c_str());
  if (!stream.IsValid()) return E_FAIL;
  return LoadStream(stream.Get(), out);
}

HRESULT KivoBgMng::ClearCache() { return cache_.IsValid() ? cache_->Clear() : E_FAIL; }

HRESULT KivoBgMng::SetCacheLimit(std::uint32_t limit) { return cache_.IsValid() ? cache_->SetLimit(limit) : E_FAIL; }

HRESULT KivoBgMng::SetBaseDirectory(const char* text) {
  // Changing the base directory changes the keys of later loads; images cached under the old keys
  // stay until they are trimmed or cleared.
  baseDirectory_ = text ? text : "";
  return S_OK;
}

HRESULT KivoBgMng::TrimCache() { return cache_.IsValid() ? cache_->Trim() : E_FAIL; }
