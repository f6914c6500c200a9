// The module's one export: settles the master key, then registers the cipher manager. A key file
// that is present but malformed fails the load rather than fall back to the default key.
#include <sodium.h>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/module_entry.h"
#include "modules/secure/master_key.h"
#include "modules/secure/secure_mng.h"
#include "platform/debug_output.h"
#include "platform/module_loader.h"

namespace {
int g_anchor;  // an address inside this module, to find its folder
}

KIVO_MODULE_ENTRY(IKInterfaceMng* mng) {
  if (GetInterfaceMng() || !mng) return E_FAIL;
  if (sodium_init() < 0) {
    plat::DebugWrite("[secure] libsodium cannot start\n");
    return E_FAIL;
  }
  secure::MasterKey key{};
  if (secure::LoadMasterKey(plat::ModuleFolderOf(&g_anchor), &key) == secure::KeySource::Invalid) {
    plat::DebugWrite("[secure] secure.key must hold 64 hex digits; module not loaded\n");
    return E_FAIL;
  }
  secure::SetCurrentMasterKey(key);
  sodium_memzero(key.data(), key.size());
  SetModuleInterfaceMng(mng);
  KivoRegisterClass<KivoSecureMng>(mng, kivo_id::CLSID_SecureMng);
  return S_OK;
}
