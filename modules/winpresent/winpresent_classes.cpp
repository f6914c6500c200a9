/*
 * Registers one factory per presentation class with the interface manager, keyed by class id, so
 * the manager can later create each class from that id; the calls follow the fixed order the
 * header promises.
 */
#include "modules/winpresent/winpresent_classes.h"

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/winpresent/display.h"
#include "modules/winpresent/draw_target_2d.h"
#include "modules/winpresent/sprite_bg.h"
#include "modules/winpresent/sprite_box.h"
#include "modules/winpresent/sprite_effector.h"

HRESULT RegisterWinPresentClasses(IKInterfaceMng* mng) {
  // Results are not looked at: the manager keeps the first factory of a class id.
  mng->RegisterFactory(kivo_id::CLSID_KivoDisplay, new KivoFactory<KivoDisplay>());
  mng->RegisterFactory(kivo_id::CLSID_KivoDrawTarget2D, new KivoFactory<KivoDrawTarget2D>());
  mng->RegisterFactory(kivo_id::CLSID_KivoSpriteBg, new KivoFactory<KivoSpriteBg>());
  mng->RegisterFactory(kivo_id::CLSID_KivoSpriteBox, new KivoFactory<KivoSpriteBox>());
  mng->RegisterFactory(kivo_id::CLSID_KivoSpriteEffector, new KivoFactory<KivoSpriteEffector>());
  // Always reports success, whatever the manager answered.
  return S_OK;
}
