// The module's one export. The first manager it is given is kept for the life of the process;
// a later call registers again through that manager, which changes nothing, and fails.
#include "engine/runtime/object/module_entry.h"
#include "modules/winpresent/winpresent_classes.h"

KIVO_MODULE_ENTRY(IKInterfaceMng* mng) {
  if (IKInterfaceMng* kept = GetInterfaceMng()) {
    RegisterWinPresentClasses(kept);
    return E_FAIL;
  }
  if (!mng) return E_FAIL;
  SetModuleInterfaceMng(mng);
  RegisterWinPresentClasses(mng);
  return S_OK;
}
