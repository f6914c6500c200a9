#include "engine/engine_classes.h"

#include "engine/data/cdb_node.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/buffer.h"
#include "engine/runtime/counter.h"
#include "engine/runtime/interface_mng.h"
#include "engine/runtime/window.h"

HRESULT RegisterEngineClasses(IKInterfaceMng* mng) {
  using namespace kivo_id;
  KivoRegisterClass<KivoBuffer>(mng, CLSID_KivoBuffer);
  KivoRegisterClass<KivoWindow>(mng, CLSID_KivoWindow);
  KivoRegisterClass<KivoCounter>(mng, CLSID_KivoCounter);
  KivoRegisterClass<KivoCDBNode>(mng, CLSID_KivoCDBNode);
  return S_OK;
}
