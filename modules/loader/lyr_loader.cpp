// ".lyr": the PNG picture, then its information tree attached as the image's "info" block.
#include <cstring>
#include <vector>

#include "engine/interfaces/buffer.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/data/lyr_form.h"
#include "modules/loader/picture.h"

namespace lyr_form_loader {

// A stream is claimed only when FindInfoChunk finds the information chunk.
bool Accepts(IKStream* s) { return lyr::FindInfoChunk(s, nullptr) == lyr::InfoResult::Found; }

HRESULT Decode(IKStream* s, IKBg** out) {
  const std::uint32_t start = s->Tell();
  std::vector<std::uint8_t> info;
  if (lyr::FindInfoChunk(s, &info) != lyr::InfoResult::Found) return KIVO_E_PICTURE_DATA;
  // FindInfoChunk moved the position, so it goes back to start and the PNG decoder reads the
  // picture from its first byte.
  s->Seek(start);
  IKBg* decoded = nullptr;
  const HRESULT r = png_form::Decode(s, &decoded);
  if (r < 0) return r;
  ref_ptr<IKBg> image = ref_ptr<IKBg>::Adopt(decoded);
  ref_ptr<IKBuffer> block = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
  // An empty tree still gets a zero-size buffer; its data pointer is required only when there are
  // bytes to copy.
  if (!block.IsValid() || block->Alloc(static_cast<std::uint32_t>(info.size())) < 0 ||
      (!info.empty() && !block->GetData())) {
    return KIVO_E_PICTURE_OBJECT;
  }
  if (!info.empty()) std::memcpy(block->GetData(), info.data(), info.size());
  // The copied tree is attached under the name info.
  image->SetData("info", block.Get());
  image.CopyTo(out);
  return S_OK;
}

}  // namespace lyr_form_loader
