// The global save data: the global database (settings, read marks, global variables) in the
// sealed stream form, in the file named by the system database's "global_savedata/filename".
// The file is replaced atomically, so a failed write leaves the previous one; a file that is
// missing, damaged or another game's is passed over and the database in hand is kept.
#include <cstring>
#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "engine/data/cdb_values.h"
#include "engine/data/cdb_node.h"
#include "engine/data/seal_stream.h"
#include "engine/runtime/object/accessors.h"
#include "platform/files.h"

namespace {

// One line in the debug output: no box, the player cannot act on it.
void Note(const char* what, const char* path) {
  if (IKOutputHandler* out = GetOutputHandler()) {
    const std::string line = std::string("KivoScenario: ") + what + " (" + path + ")\n";
    out->Output(line.c_str());
  }
}

}  // namespace

HRESULT KivoScenario::SaveGlobalData() {
  const char* path = CdbString(GetSystemCDB(), "global_savedata/filename");
  if (!path || !*path) return S_OK;  // this game keeps no global file
  IKCDBNode* global = GetGlobalCDB();
  if (!global) {
    Note("グローバルデータがないので保存できません", path);
    return E_FAIL;
  }
  ref_ptr<KivoSealStream> stream(new KivoSealStream());
  stream->Reset();
  if (global->Save(stream.Get()) == 0 || stream->SaveFile(path) == 0) {
    Note("グローバルデータを保存できませんでした", path);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT KivoScenario::LoadGlobalData() {
  const char* path = CdbString(GetSystemCDB(), "global_savedata/filename");
  if (!path || !*path) return S_OK;
  if (plat::ProbePath(path) == plat::PathKind::Missing) return S_OK;  // first start
  ref_ptr<KivoSealStream> stream(new KivoSealStream());
  ref_ptr<IKCDBNode> node = CreateCDBNode();
  bool ok = stream->OpenFile(path, true);
  if (ok) {
    stream->Seek(0);
    ok = node->Load(stream.Get()) != 0;
  }
  const char* own = CdbString(GetSystemCDB(), "app/name");
  const char* theirs = ok ? CdbString(node.GetPointer(), "app/name") : nullptr;
  if (!ok) {
    Note("グローバルデータが壊れているので読みません", path);
    return E_FAIL;
  }
  if (!theirs || std::strcmp(theirs, own ? own : "") != 0) {
    Note("別のゲームのグローバルデータなので読みません", path);
    return E_FAIL;
  }
  globalDB_ = node;
  return S_OK;
}
