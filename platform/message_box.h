#pragma once
// Message boxes. A box never blocks a run without a person: with KIVO_HEADLESS=1 or the dummy or
// offscreen video driver, the box is written to the debug output as "[caption] text" and answers
// its default button.
//
// Otherwise the system's box asks (with a UTF-8 character type, whatever the locale, so that
// Japanese text is legible). When it cannot be shown (no message system, no fonts for it), the
// question is asked in the owner window (else the active one): a modal box drawn with the IPA
// gothic face over the window's last frame (a minimised window is restored for it), answered with
// the mouse, Enter (the focused button; Tab and the arrow keys move the focus) or Escape (Cancel /
// No). A termination request (process.h) ends that box with the button that changes nothing
// (Cancel, No; OK for a plain notice) and stays pending, so the program still closes after it.
// Only when no box can be shown (no window, no font) does the box answer by itself, with that
// same button, saying why in the debug output.
#include <functional>
#include "platform/export.h"
#include "platform/window.h"
#include "platform/window_types.h"

namespace plat {

enum : unsigned { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4, MB_ICONERROR = 0x10, MB_DEFBUTTON2 = 0x100 };
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// text and caption are CP932. Returns the button chosen (IDOK, IDCANCEL, ...).
PLAT_API int MessageBox(HWND owner, const char* text, const char* caption, unsigned type);

// True when no person can answer a box (headless policy above).
PLAT_API bool IsHeadless();

// Tests observe boxes and choose answers here. While set, the hook sees every box (CP932 text and
// caption) and its result is the answer; nothing is shown or logged.
using MessageBoxHook = std::function<int(const char* text, const char* caption, unsigned type)>;
PLAT_API void SetMessageBoxHook(MessageBoxHook hook);

// What the box asked in a window shows, in logical client coordinates of that window.
struct WindowBoxView {
  HWND window = nullptr;
  Rect box;
  int buttonCount = 0;
  int buttonIds[2] = {};  // IDOK, IDCANCEL, ...
  Rect buttons[2];
  int focusedId = 0;      // the button Enter presses
};
// Tests take the path of a system box that cannot be shown, headless runs included: while a
// probe is set, every box (after the hook above) is asked in a window, and the probe is called
// whenever that box waits for input, with what it shows. It answers the box through
// event_injection.h; a probe that leaves no input ends the box as if it could not be shown.
using WindowBoxProbe = std::function<void(const WindowBoxView& view)>;
PLAT_API void SetSystemBoxFailureForTests(WindowBoxProbe probe);

}  // namespace plat
