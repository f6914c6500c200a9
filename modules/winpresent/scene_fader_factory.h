#pragma once
// The one place the display gets its scene fader from.
#include "engine/interfaces/display.h"
#include "engine/runtime/object/ref_ptr.h"
#include "modules/winpresent/scene_fader.h"

// A fader bound to the display (not held: the display calls ForgetDisplay before it goes).
ref_ptr<KivoSceneFader> MakeSceneFader(IKDisplay* display);
