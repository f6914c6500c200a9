#pragma once
// Message boxes. A box never blocks a run without a person: with KIVO_HEADLESS=1 or the dummy or
// offscreen video driver, the box is written to the debug output as "[caption] text" and answers
// its default button.
#include <functional>
#include "platform/export.h"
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

}  // namespace plat
