#pragma once
// Event injection for tests and runs without a person: each call queues the SDL event a real
// device would produce, so the whole path (pump -> translation -> key table -> messages ->
// window procedures) runs for real. Events go to the foreground window, else the newest window.
// They take effect when the pump next runs. Answers false when there is no window to aim at or
// the key has no device equivalent.
#include "platform/export.h"

namespace plat {

PLAT_API bool InjectKey(int vk, bool down);
// Logical client coordinates of the target window.
PLAT_API bool InjectMouseMove(int x, int y);
// button 0 left, 1 right, 2 middle; at the last mouse position.
PLAT_API bool InjectButton(int button, bool down);
// Notches: positive away from the user.
PLAT_API bool InjectWheel(int notches);
PLAT_API bool InjectFocus(bool gained);
// The close button of the window frame.
PLAT_API bool InjectClose();
// The maximise button of the window frame.
PLAT_API bool InjectMaximize();

}  // namespace plat
