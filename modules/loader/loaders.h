#pragma once
// The four loader classes of the module, one per picture form, over the decoders of picture.h.
#include "engine/interfaces/image_loader.h"
#include "engine/runtime/object/ref_count.h"

template <bool (*Accepts)(IKStream*), HRESULT (*Decode)(IKStream*, IKBg**)>
class KivoPictureLoader final : public KivoRefObject<IKBgLoader> {
 public:
  HRESULT CanLoad(IKStream* stream) override {
    if (!stream) return E_FAIL;
    const std::uint32_t at = stream->Tell();
    const bool accepted = Accepts(stream);
    stream->Seek(at);  // the image manager asks several loaders in turn on one stream
    return accepted ? S_OK : KIVO_E_PICTURE_FORM;
  }
  HRESULT Reserved() override { return E_FAIL; }
  HRESULT Load(IKStream* stream, IKBg** out, std::int32_t) override {
    if (!stream || !out) return E_FAIL;
    IKBg* image = nullptr;
    const HRESULT r = Decode(stream, &image);
    if (r < 0) return r;
    *out = image;
    return S_OK;
  }
};
