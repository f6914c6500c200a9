/*
 * Registers each engine class with an interface manager under its class id, so that other code can
 * create the class by that id. The stream manager depends on two of these ids: it creates its
 * archive cache through CLSID_KivoIfCash and its archives through CLSID_KivoArchive2.
 */
#include "engine/engine_classes.h"

#include "engine/data/archive2.h"
#include "engine/data/bg_mng.h"
#include "engine/data/cdb_node.h"
#include "engine/data/if_cash.h"
#include "engine/data/stream_mng.h"
#include "engine/graphics/font/font_maker.h"
#include "engine/graphics/font/image_effector.h"
#include "engine/graphics/font/kivo_font.h"
#include "engine/graphics/image/alpha_map.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/services/buffer.h"
#include "engine/runtime/services/counter.h"
#include "engine/runtime/services/input.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/mouse.h"
#include "engine/runtime/jobs/root_job.h"
#include "engine/runtime/services/window.h"

// Each call pairs one class with its id, in the order the header fixes. The registrations' own
// results are not checked, and the function returns S_OK in every case.
HRESULT RegisterEngineClasses(IKInterfaceMng* mng) {
  using namespace kivo_id;
  KivoRegisterClass<KivoBuffer>(mng, CLSID_KivoBuffer);
  KivoRegisterClass<KivoWindow>(mng, CLSID_KivoWindow);
  KivoRegisterClass<KivoBgMng>(mng, CLSID_KivoBgMng);
  KivoRegisterClass<KivoIfCash>(mng, CLSID_KivoIfCash);
  KivoRegisterClass<KivoIfCash2>(mng, CLSID_KivoIfCash2);
  KivoRegisterClass<KivoIfCash3>(mng, CLSID_KivoIfCash3);
  KivoRegisterClass<KivoCounter>(mng, CLSID_KivoCounter);
  KivoRegisterClass<KivoRootJob>(mng, CLSID_KivoRootJob);
  KivoRegisterClass<KivoMouse>(mng, CLSID_KivoMouse);
  KivoRegisterClass<KivoInput>(mng, CLSID_KivoInput);
  KivoRegisterClass<KivoCDBNode>(mng, CLSID_KivoCDBNode);
  KivoRegisterClass<KivoArchive2>(mng, CLSID_KivoArchive2);
  KivoRegisterClass<KivoStreamMng>(mng, CLSID_KivoStreamMng);
  KivoRegisterClass<KivoFont>(mng, CLSID_KivoFont);
  KivoRegisterClass<KivoFontMaker>(mng, CLSID_KivoFontMaker);
  KivoRegisterClass<KivoImageEffector>(mng, CLSID_KivoImageEffector);
  KivoRegisterClass<KivoAlphaMap>(mng, CLSID_KivoAlphaMap);
  return S_OK;
}
