// The module's one export. The manager it receives is kept for the module's life; a second call
// changes nothing and fails.
#include "engine/runtime/object/module_entry.h"
#include "modules/blitcore/blitcore_classes.h"

KIVO_MODULE_ENTRY(IKInterfaceMng* mng) {
  if (GetInterfaceMng() || !mng) return E_FAIL;
  SetModuleInterfaceMng(mng);
  RegisterBlitCoreClasses(mng);
  return S_OK;
}
