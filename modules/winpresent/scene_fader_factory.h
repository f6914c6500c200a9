#pragma once
// The one place the display gets its scene fader from.
#include "engine/interfaces/display.h"
#include "engine/runtime/object/ref_ptr.h"

// A fader bound to the display; empty while this build has no fader class (the display then
// answers a null fader and presents without transitions).
ref_ptr<IKSceneFader> MakeSceneFader(IKDisplay* display);
