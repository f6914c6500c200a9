// The stream manager's path resolution over a temporary tree with folders, archives (one inside
// another) and two aliases. Resource paths come from tables and saves: a path through an alias
// must never open anything outside the alias's target. Every file inside a target starts "IN",
// every file outside one starts "OUT".
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/stream_mng.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "fuzz/fuzz_support.h"
#include "platform/sjis.h"

namespace {

IKStreamMng* Manager() {
  static ref_ptr<IKStreamMng> mng = [] {
    fuzz::InstallPassThroughCipher();
    const std::filesystem::path root = fuzz::TempFolder();
    const std::filesystem::path tree = root / "tree";
    fuzz::WriteFile(root / "escape.txt", "OUT-above");
    fuzz::WriteFile(tree / "outside.txt", "OUT-top");
    fuzz::WriteFile(tree / "data/secret.txt", "OUT-sibling");
    fuzz::WriteFile(tree / "data/pic/a.png", "IN-folder");
    fuzz::WriteFile(tree / "data/pic/sub/b.png", "IN-sub");
    const std::string inner = fuzz::MakeArchive({{"x.png", "IN-inner"}, {"sub/y.png", "IN-inner-y"}});
    fuzz::WriteFile(tree / "data/pic.arc",
                    fuzz::MakeArchive({{"a.png", "IN-arc-a"}, {"bg/b.png", "IN-arc-b"}, {"inner.arc", inner}}));
    fuzz::WriteFile(tree / "data/pic/pack.arc", fuzz::MakeArchive({{"c.png", "IN-pack"}}));
    std::filesystem::current_path(tree);
    ref_ptr<IKStreamMng> m = KivoCreate<IKStreamMng>(kivo_id::CLSID_KivoStreamMng);
    if (!m) std::abort();
    m->SetAlias("pic", "data/pic");
    m->SetAlias("arc", "data/pic.arc");
    return m;
  }();
  return mng.Get();
}

// True when the path, as the manager reads it, begins with one of the aliases.
bool ThroughAlias(const char* path) {
  const char* tail = path;
  for (const char* p = path; *p; p = sjis::Next(p))
    if (*p == '|') tail = p + 1;
  const std::string n = KivoStreamMng::Normalize(tail);
  for (std::string_view alias : {"pic", "arc"})
    if (n.compare(0, alias.size(), alias) == 0 && (n.size() == alias.size() || n[alias.size()] == '/')) return true;
  return false;
}

void CheckStream(IKStream* s, bool aliased) {
  if (!s) return;
  char head[3] = {};
  s->Seek(0);
  s->Read(head, 3);
  if (aliased && std::strncmp(head, "OUT", 3) == 0) std::abort();  // left the alias's target
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  IKStreamMng* mng = Manager();
  const char* text = reinterpret_cast<const char*>(data);
  const std::string path(text, std::find(text, text + size, '\0'));
  const bool aliased = ThroughAlias(path.c_str());

  IKStream* s = nullptr;
  mng->Resolve(path.c_str(), &s);
  ref_ptr<IKStream> resolved(s);
  if (s) s->Release();
  CheckStream(resolved.Get(), aliased);
  mng->Query(path.c_str());

  s = nullptr;
  if (SUCCEEDED(mng->Open(path.c_str(), &s)) && s) {
    ref_ptr<IKStream> opened(s);
    s->Release();
    CheckStream(opened.Get(), aliased);
  }
  IKArchive* archive = nullptr;
  if (SUCCEEDED(mng->OpenArchive(path.c_str(), &archive)) && archive) archive->Release();
  return 0;
}
