#pragma once
// Event injection for tests and runs without a person: each call queues the SDL event a real
// device would produce, so the whole path (pump -> translation -> key table -> messages ->
// window procedures) runs for real. Events go to the foreground window, else the newest window.
// They take effect when the pump next runs. Answers false when there is no window to aim at or
// the key has no device equivalent.
#include "platform/export.h"

namespace plat {

PLAT_API bool InjectKey(int vk, bool down);
// Logical client coordinates of the target window. Any position is taken, above, beside or
// below the client area included, and reaches the window's mouse position unchanged.
PLAT_API bool InjectMouseMove(int x, int y);
// Window pixels of the target window, as a device reports them: mapped to the client through
// the window's fit like a real pointer (in full screen a point on the black bars lies outside
// the client area).
PLAT_API bool InjectDeviceMouseMove(int x, int y);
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
