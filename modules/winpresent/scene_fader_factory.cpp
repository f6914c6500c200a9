/*
 * Wraps a new fader bound to the display in a counted reference.
 */
#include "modules/winpresent/scene_fader_factory.h"

ref_ptr<KivoSceneFader> MakeSceneFader(IKDisplay* display) {
  return ref_ptr<KivoSceneFader>(new KivoSceneFader(display));
}
