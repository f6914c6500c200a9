/*
 * Reads how a picture is cut up from the information node it holds by reference, and keeps a copy
 * of the picture's rectangle from construction time. Cell queries read the "LyrInfo" longs, and
 * layer queries walk the "LayerInfo/<name>" child nodes. ReadLayerRect serves both the member
 * function and GetBgLayerRect, which works straight from a picture.
 */
#include "engine/graphics/image/bg_info.h"

#include <algorithm>
#include <string>

#include "engine/runtime/services/strings.h"

namespace {

std::int32_t Clamp32(long long v) {
  // The argument can be a 64-bit product, for example 100000 * 30000 = 3e9, which clamps to
  // INT32_MAX.
  return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

std::int32_t ReadLong(IKCDBNode* node, const char* path) {
  IKCDBDataLong* value = node->GetOrCreateLong(path);
  // A null from get-or-create reads as 0.
  return value ? value->Get() : 0;
}

IKCDBNode* LayerNode(IKCDBNode* info, const char* name) {
  if (!info) return nullptr;
  return info->GetNode(FormatString("LayerInfo/%s", name ? name : "").c_str());
}

HRESULT ReadLayerRect(IKCDBNode* info, const char* name, std::int32_t i, KivoRect* out) {
  if (!info || !out) return E_FAIL;
  IKCDBData* data = info->GetData(FormatString("LayerInfo/%s/%d/rect", name ? name : "", i).c_str());
  if (!data || data->GetType() != KIVO_CDB_LONG_ARRAY) return E_FAIL;
  auto* values = static_cast<IKCDBDataLongArray*>(data);
  // A short array reads as zeros; reading past its end would grow the shared node.
  const std::int32_t n = values->GetCount();
  std::int32_t v[4] = {0, 0, 0, 0};
  for (std::int32_t k = 0; k < 4 && k < n; ++k) v[k] = values->Get(k);
  *out = KivoRect{v[0], v[1], v[2], v[3]};
  return S_OK;
}

}  // namespace

KivoBgInfo::KivoBgInfo(IKBg* image) {
  if (!image) return;
  info_.Assign(image->GetInfoNode());
  if (const KivoRect* r = image->GetRect()) rect_ = *r;
}

std::int32_t KivoBgInfo::GetCellCount() {
  if (!info_) return 1;
  const std::int32_t n = ReadLong(info_.Get(), "LyrInfo/num");
  return n < 1 ? 1 : n;
}

HRESULT KivoBgInfo::GetCellRect(std::int32_t i, KivoRect* out) {
  if (!out) return E_FAIL;
  const std::int32_t num = info_ ? ReadLong(info_.Get(), "LyrInfo/num") : 0;
  if (num <= 0) {
    *out = rect_;
    return S_OK;
  }
  // For example, with num 4, width 64 and i 9, the cell is lowered to 3, giving {192, 0, 256, h}.
  // A negative i gives negative x.
  const long long cell = std::min<long long>(i, num - 1);
  // Holding w as long long makes both products 64-bit before Clamp32.
  const long long w = ReadLong(info_.Get(), "LyrInfo/width");
  const std::int32_t h = ReadLong(info_.Get(), "LyrInfo/height");
  *out = KivoRect{Clamp32(w * cell), 0, Clamp32(w * (cell + 1)), h};
  return S_OK;
}

std::int32_t KivoBgInfo::GetLayerCount(const char* name) {
  IKCDBNode* layer = LayerNode(info_.Get(), name);
  if (!layer) return 0;
  std::int32_t n = 0;
  while (n < INT32_MAX && layer->GetNode(std::to_string(n).c_str())) ++n;
  return n;
}

HRESULT KivoBgInfo::GetLayerRect(const char* name, std::int32_t i, KivoRect* out) {
  return ReadLayerRect(info_.Get(), name, i, out);
}

const char* KivoBgInfo::GetLayerOption(const char* name, std::int32_t i) {
  IKCDBNode* layer = LayerNode(info_.Get(), name);
  if (!layer) return nullptr;
  // A missing "<i>/option" is created under the layer, so later readers of the same node see it as
  // an empty string.
  IKCDBDataString* option = layer->GetOrCreateString(FormatString("%d/option", i).c_str());
  return option ? option->Get() : nullptr;
}

HRESULT GetBgLayerRect(IKBg* image, const char* name, std::int32_t i, KivoRect* out) {
  return ReadLayerRect(image ? image->GetInfoNode() : nullptr, name, i, out);
}
