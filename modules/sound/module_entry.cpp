// The outside module "sound": the PCM device, the music manager and the sound-effect manager.
// Files are opened through the engine's stream manager on the main thread; effects and voices are
// decoded whole, music streams through a ring of about 4 s that a feeder thread of the module
// keeps full (reading through file handles opened for it alone), so music plays on while the
// main loop is held up. The audio thread and the feeder touch no object another thread uses.
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/module_entry.h"
#include "modules/sound/music_mng.h"
#include "modules/sound/pcm_device.h"
#include "modules/sound/se_mng.h"

KIVO_MODULE_ENTRY(IKInterfaceMng* mng) {
  if (GetInterfaceMng() || !mng) return E_FAIL;
  SetModuleInterfaceMng(mng);
  KivoRegisterClass<KivoPcmDevice>(mng, kivo_id::CLSID_PcmDevice);
  KivoRegisterClass<KivoMusicMng>(mng, kivo_id::CLSID_MusicMng);
  KivoRegisterClass<KivoSeMng>(mng, kivo_id::CLSID_SeMng);
  return S_OK;
}
