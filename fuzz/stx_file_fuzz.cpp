// Standing-character files: the archive, its "info" tree, the layer pictures and the composition
// of every costume and face the tree names. Ciphers pass bytes through, so mutations reach the
// index, the tree and the members. The picture modules are loaded from module/ beside the
// harness when present; without them only the tree is walked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/mem_stream.h"
#include "engine/engine_classes.h"
#include "engine/graphics/stand/stx_file.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/secure.h"
#include "engine/runtime/object/interface_mng.h"

namespace {

class PassCipher final : public KivoRefObject<IKSecure> {
 public:
  HRESULT Encipher(IKBuffer* in, IKBuffer** out) override { return Copy(in, out); }
  HRESULT Decipher(IKBuffer* in, IKBuffer** out) override { return Copy(in, out); }

 private:
  static HRESULT Copy(IKBuffer* in, IKBuffer** out) {
    if (!in || !out) return E_FAIL;
    IKBuffer* b = nullptr;
    if (GetInterfaceMng()->CreateInstance(kivo_id::CLSID_KivoBuffer, reinterpret_cast<IUnknown**>(&b)) < 0 || !b)
      return E_FAIL;
    if (b->Alloc(in->GetSize()) < 0) {
      b->Release();
      return E_FAIL;
    }
    if (in->GetSize()) std::memcpy(b->GetData(), in->GetData(), in->GetSize());
    *out = b;
    return S_OK;
  }
};

class PassSecureMng final : public KivoRefObject<IKSecureMng> {
 public:
  HRESULT Reserved() override { return E_FAIL; }
  const GUID* NewCipherId() override { return &id_; }
  HRESULT CreateCipher(const GUID* id, IKSecure** out) override {
    if (!id || !out) return E_FAIL;
    *out = new PassCipher();
    (*out)->AddRef();
    return S_OK;
  }

 private:
  GUID id_{};
};

EngineScope* Engine() {
  static EngineScope* engine = [] {
    auto* scope = new EngineScope(&RegisterEngineClasses);
    IKInterfaceMng* mng = GetInterfaceMng();
    KivoRegisterClass<PassSecureMng>(mng, kivo_id::CLSID_SecureMng);
    mng->LoadModule("module/blitcore_v2.dll");
    mng->LoadModule("module/loader.dll");
    return scope;
  }();
  return engine;
}

// The names of the values directly under path.
std::vector<std::string> ValueNames(IKCDBNode* root, const char* path) {
  std::vector<std::string> names;
  IKCDBNode* node = root->GetNode(path);
  if (!node) return names;
  KivoCDBCursor* c = node->BeginData();
  while (IKCDBData* d = node->NextData(c))
    if (names.size() < 8) names.push_back(d->GetName());
  node->EndData(c);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Engine();
  ref_ptr<KivoMemStream> stream(new KivoMemStream());
  if (size) stream->Write(data, static_cast<std::uint32_t>(size));
  stream->Seek(0);
  ref_ptr<KivoStxFile> file(new KivoStxFile());
  if (file->Open(stream.Get()) < 0) return 0;
  IKCDBNode* info = file->Info();
  if (!info) __builtin_trap();
  // Every face number against the costumes of every base the tree lists (a few of each).
  for (const std::string& faceName : ValueNames(info, "StxInfo/face")) {
    const std::int32_t face = std::atoi(faceName.c_str());
    IKCDBNode* bases = info->GetNode("StxInfo/base");
    if (!bases) break;
    KivoCDBCursor* c = bases->BeginChildren();
    std::vector<std::string> baseNames;
    while (IKCDBNode* b = bases->NextChild(c))
      if (baseNames.size() < 4) baseNames.push_back(b->GetName());
    bases->EndChildren(c);
    for (const std::string& base : baseNames) {
      for (const std::string& cloth : ValueNames(info, ("StxInfo/base/" + base + "/cloth").c_str())) {
        for (bool flatten : {false, true}) {
          StxLayerSet set;
          if (file->GetData(cloth.c_str(), face, &set, flatten) < 0) continue;
          // A composed set never holds a missing picture, and every frame is its rectangle's size.
          if (!set.clothImage) __builtin_trap();
          for (StxLayer& f : set.frames) {
            if (!f.image) __builtin_trap();
            const KivoSize* s = f.image->GetSizePtr();
            if (s->cx != f.rect.x1 - f.rect.x0 || s->cy != f.rect.y1 - f.rect.y0) __builtin_trap();
          }
        }
      }
    }
  }
  file->GetLayerOption("eye");
  return 0;
}
