/*
 * Registers KivoBg's factory with the manager and builds the multiply tables, then reports
 * success.
 */
#include "modules/blitcore/blitcore_classes.h"

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/kivo_bg.h"

HRESULT RegisterBlitCoreClasses(IKInterfaceMng* mng) {
  mng->RegisterFactory(kivo_id::CLSID_KivoBg, new KivoFactory<KivoBg>());  // result ignored: first wins
  KivoBg::BuildMulTables();
  return S_OK;
}
