// Standing-character files: the archive, its "info" tree, the layer pictures (through the build's
// loader and blitcore_v2 modules) and the composition of every costume and face the tree names.
// Ciphers pass bytes through, so mutations reach the index, the tree and the members.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/stand/stx_file.h"
#include "engine/interfaces/cdb.h"
#include "fuzz/fuzz_support.h"

namespace {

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
  static const bool ready = [] {
    fuzz::InstallPassThroughCipher();
    return fuzz::LoadBuildModule("blitcore_v2") && fuzz::LoadBuildModule("loader");
  }();
  if (!ready) std::abort();
  ref_ptr<KivoMemStream> stream = fuzz::InputStream(data, size);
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
