#include "engine/graphics/stand/stx_file.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/data/open_file_stream.h"
#include "engine/data/picture_header.h"
#include "engine/interfaces/bg_mng.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/output.h"
#include "engine/runtime/services/strings.h"
#include "platform/debug_output.h"

namespace {

// Tag of the character layers in the picture cache.
constexpr std::int32_t kCacheTag = 5;
// Blit offsets beyond any picture side draw nothing; keeping them in this range keeps every
// coordinate sum inside 32 bits.
constexpr std::int64_t kOffsetLimit = 1 << 20;

// A "rect" LongArray of node (missing entries and a missing or mistyped datum read as 0). The
// tree is not changed.
KivoRect ReadRect(IKCDBNode* node) {
  KivoRect r = {0, 0, 0, 0};
  IKCDBData* data = node ? node->GetData("rect") : nullptr;
  if (!data || data->GetType() != KIVO_CDB_LONG_ARRAY) return r;
  auto* values = static_cast<IKCDBDataLongArray*>(data);
  const std::int32_t count = values->GetCount();
  std::int32_t* out[4] = {&r.x0, &r.y0, &r.x1, &r.y1};
  for (std::int32_t i = 0; i < 4 && i < count; ++i) *out[i] = values->Get(i);
  return r;
}

IKCDBData* DataOfType(IKCDBNode* root, const std::string& path, std::int32_t type) {
  IKCDBData* data = root->GetData(path.c_str());
  return data && data->GetType() == type ? data : nullptr;
}

std::int32_t Offset(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} - b, -kOffsetLimit, kOffsetLimit));
}

ref_ptr<IKStream> OpenMember(IKArchive* archive, const char* name, HRESULT* result) {
  IKStream* raw = nullptr;
  *result = archive->OpenFile(name, &raw);
  ref_ptr<IKStream> member;
  if (*result >= 0 && raw) *member.ReceivePointer() = raw;
  else if (*result >= 0) *result = E_FAIL;
  return member;
}

ref_ptr<IKBg> NewImage() { return KivoCreate<IKBg>(kivo_id::CLSID_KivoBg); }

void TooLarge(const char* what, const char* layer, std::int64_t w, std::int64_t h) {
  plat::DebugWrite(FormatString("[stx] %s %s: %lld x %lld makes the face larger than a character may be\n", what, layer,
                                static_cast<long long>(w), static_cast<long long>(h))
                       .c_str());
}

// The costume with the first frame drawn into a copy of it.
ref_ptr<IKBg> Flatten(IKBg* cloth, const KivoRect& clothRect, const StxLayer& face) {
  ref_ptr<IKBg> image = NewImage();
  if (!image || image->CopyFrom(cloth) < 0) return {};
  image->Blt(face.image.Get(), Offset(face.rect.x0, clothRect.x0), Offset(face.rect.y0, clothRect.y0), 255,
             nullptr, nullptr, nullptr);
  return image;
}

// A picture of the frame's rectangle: the costume under it, then the face.
ref_ptr<IKBg> ComposeFrame(IKBg* cloth, const KivoRect& clothRect, const StxLayer& face) {
  ref_ptr<IKBg> image = NewImage();
  if (!image || image->Create(face.rect.x1 - face.rect.x0, face.rect.y1 - face.rect.y0, 1, 0) < 0) return {};
  image->Blt(cloth, Offset(clothRect.x0, face.rect.x0), Offset(clothRect.y0, face.rect.y0), 255, nullptr, nullptr,
             nullptr);
  image->Blt(face.image.Get(), 0, 0, 255, nullptr, nullptr, nullptr);
  return image;
}

}  // namespace

HRESULT KivoStxFile::Open(const char* path) {
  if (!path) return E_FAIL;
  ref_ptr<IKStream> stream = OpenFileStream(path);
  if (!stream) return E_FAIL;
  const HRESULT r = Open(stream.Get());
  if (r >= 0) path_ = path;
  return r;
}

HRESULT KivoStxFile::Open(IKStream* stream) {
  if (!stream) return E_FAIL;
  // Built in locals and kept only when the whole file reads.
  ref_ptr<IKArchive> archive = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  ref_ptr<IKCDBNode> info = KivoCreate<IKCDBNode>(kivo_id::CLSID_KivoCDBNode);
  if (!archive || !info) return E_FAIL;
  HRESULT r = archive->Open(stream);
  if (r < 0) return r;
  ref_ptr<IKStream> member = OpenMember(archive.Get(), "info", &r);
  if (r < 0) return r;
  if (info->Load(member.Get()) == 0) return E_FAIL;
  if (!info->GetNode("StxInfo")) {
    SystemError("%s", "stxファイルが異常です");
    return E_FAIL;
  }
  KivoRect rect = ReadRect(info->GetNode("StxInfo"));
  // The node name holds two percent signs as written.
  const KivoRect set = ReadRect(info->GetNode("LayerInfo/%%set/0"));
  if (set.x0 != set.x1 && set.y0 != set.y1) rect = set;
  archive_ = archive;
  info_ = info;
  rect_ = rect;
  // Opened by stream alone, layers are not cached: Open(path) sets the path back afterwards.
  path_.clear();
  return S_OK;
}

std::string KivoStxFile::GetLayerOption(const char* layer) {
  if (!info_ || !layer) return std::string();
  IKCDBData* option = DataOfType(info_.Get(), FormatString("LayerInfo/%s/0/option", layer), KIVO_CDB_STRING);
  return option ? static_cast<IKCDBDataString*>(option)->Get() : std::string();
}

HRESULT KivoStxFile::LoadLayer(const char* layer, std::int32_t index, ref_ptr<IKBg>* image, KivoRect* rect) {
  StxFaceBudget budget;
  return LoadLayerCounted(layer, index, image, rect, &budget);
}

HRESULT KivoStxFile::LoadLayerCounted(const char* layer, std::int32_t index, ref_ptr<IKBg>* image, KivoRect* rect,
                                      StxFaceBudget* budget) {
  if (!info_ || !layer || !image || !rect || !budget) return E_FAIL;
  IKCDBNode* node = info_->GetNode(FormatString("LayerInfo/%s/%d", layer, index).c_str());
  if (!node) return S_OK;
  IKCDBData* file = node->GetData("filename");
  if (file && file->GetType() == KIVO_CDB_STRING) {
    HRESULT r = S_OK;
    ref_ptr<IKStream> member = OpenMember(archive_.Get(), static_cast<IKCDBDataString*>(file)->Get(), &r);
    if (r < 0) return E_FAIL;
    // The loaders allow far larger pictures than a face may cost: a header that says so is refused
    // before anything is decoded.
    PictureHeaderSize declared;
    if (ReadPictureHeaderSize(member.Get(), &declared) && !budget->Fits(declared.width, declared.height)) {
      TooLarge("layer picture", layer, declared.width, declared.height);
      return E_FAIL;
    }
    IKBgMng* mng = GetBgMng();
    ref_ptr<IKBgMng> own;
    if (!mng) {
      // No image manager published (a tool): a private one shares the same picture cache.
      own = KivoCreate<IKBgMng>(kivo_id::CLSID_KivoBgMng);
      mng = own.Get();
    }
    if (!mng) return E_FAIL;
    IKBg* decoded = nullptr;
    r = path_.empty() ? mng->LoadStream(member.Get(), &decoded)
                                    : mng->LoadStreamCached(member.Get(), &decoded,
                                                            FormatString("[%s:%s]", path_.c_str(), layer).c_str(),
                                                            kCacheTag);
    if (r < 0 || !decoded) return E_FAIL;
    ref_ptr<IKBg> picture;
    *picture.ReceivePointer() = decoded;  // the reference the manager handed out
    // What was decoded counts, whatever its header said.
    std::int32_t w = 0, h = 0;
    picture->GetSize(&w, &h);
    if (!budget->Add(w, h)) {
      TooLarge("layer picture", layer, w, h);
      return E_FAIL;
    }
    *image = picture;
  }
  IKCDBData* placed = node->GetData("rect");
  if (placed && placed->GetType() == KIVO_CDB_LONG_ARRAY) *rect = ReadRect(node);
  return S_OK;
}

HRESULT KivoStxFile::GetData(const char* cloth, std::int32_t face, StxLayerSet* out, bool flatten) {
  if (!info_ || !cloth || !out) return E_FAIL;
  IKCDBNode* root = info_.Get();
  StxLayerSet set;
  set.fileRect = rect_;

  IKCDBData* base = DataOfType(root, FormatString("StxInfo/face/%d", face), KIVO_CDB_LONG);
  if (!base) return E_FAIL;
  const std::int32_t b = static_cast<IKCDBDataLong*>(base)->Get();

  auto* clothNames = static_cast<IKCDBDataStringArray*>(
      DataOfType(root, FormatString("StxInfo/base/%d/cloth/%s", b, cloth), KIVO_CDB_STRING_ARRAY));
  if (!clothNames || clothNames->GetCount() < 1) {
    SystemError("%s", "KivoStxSprite::STX_SetStand cloth not found");
    return E_FAIL;
  }
  // Every picture this face change decodes or makes counts.
  StxFaceBudget budget;
  const std::string clothLayer = clothNames->Get(0);
  if (LoadLayerCounted(clothLayer.c_str(), 0, &set.clothImage, &set.clothRect, &budget) < 0 || !set.clothImage) {
    SystemError("KivoStxFile::GetData 画像レイヤの読み出しエラー(1)(%s)", clothLayer.c_str());
    return E_FAIL;
  }

  auto* faceNames = static_cast<IKCDBDataStringArray*>(
      DataOfType(root, FormatString("StxInfo/base/%d/face/%d", b, face), KIVO_CDB_STRING_ARRAY));
  if (!faceNames) {
    SystemError("%s", "KivoStxSprite::STX_SetStand face not found");
    return E_FAIL;
  }
  const std::int32_t count = faceNames->GetCount();
  if (count > 0) set.option = GetLayerOption(faceNames->Get(0));
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string name = faceNames->Get(i);
    StxLayer frame;
    bool ok = i < kMaxFaceLayers && LoadLayerCounted(name.c_str(), 0, &frame.image, &frame.rect, &budget) >= 0 &&
              frame.image;
    if (ok) {
      // Sizes in 64 bits: the rectangle comes from the file. The composed frame has its size.
      const std::int64_t w = std::int64_t{frame.rect.x1} - frame.rect.x0;
      const std::int64_t h = std::int64_t{frame.rect.y1} - frame.rect.y0;
      ok = w > 0 && h > 0;
      if (ok && !budget.Add(w, h)) {
        TooLarge("face layer", name.c_str(), w, h);
        ok = false;
      }
    }
    if (!ok) {
      SystemError("KivoStxFile::GetData 画像レイヤの読み出しエラー(2)(%s)", name.c_str());
      return E_FAIL;
    }
    set.frames.push_back(std::move(frame));
  }

  if (set.frames.size() == 1 || (flatten && !set.frames.empty())) {
    std::int32_t w = 0, h = 0;
    set.clothImage->GetSize(&w, &h);
    const bool fits = budget.Add(w, h);  // the copy the face is drawn into
    if (!fits) TooLarge("costume copy", clothLayer.c_str(), w, h);
    ref_ptr<IKBg> flat = fits ? Flatten(set.clothImage.Get(), set.clothRect, set.frames.front()) : ref_ptr<IKBg>();
    if (!flat) {
      SystemError("KivoStxFile::GetData 画像レイヤの読み出しエラー(1)(%s)", clothLayer.c_str());
      return E_FAIL;
    }
    set.clothImage = flat;
    set.frames.clear();
  } else {
    for (std::size_t i = 0; i < set.frames.size(); ++i) {
      ref_ptr<IKBg> composed = ComposeFrame(set.clothImage.Get(), set.clothRect, set.frames[i]);
      if (!composed) {
        SystemError("KivoStxFile::GetData 画像レイヤの読み出しエラー(2)(%s)", faceNames->Get(static_cast<std::int32_t>(i)));
        return E_FAIL;
      }
      set.frames[i].image = composed;
    }
  }
  *out = std::move(set);
  return S_OK;
}
