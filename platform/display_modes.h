#pragma once
// Display modes and full screen.
//
// Contract
// - Main thread only; SDL video starts on first use.
// - ListDisplayModes answers the first display's modes in ascending size (width x height, then
//   width, then depth), one entry per distinct size and depth. A mode of four bytes per pixel
//   counts as 32 bits whatever SDL calls it. Empty when nothing can be listed.
// - Full screen is the desktop's own mode: the real video mode is never changed. The window's
//   logical client is fitted to the desktop (ClientFit in window.h), letterboxed on black.
//   SetFullScreen(hwnd, mode) enters it (the chosen mode is recorded only), null leaves it;
//   false when the system refuses or the window is gone.
#include <vector>

#include "platform/export.h"
#include "platform/window_types.h"

namespace plat {

struct DisplayModeInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};

PLAT_API std::vector<DisplayModeInfo> ListDisplayModes();
PLAT_API bool SetFullScreen(HWND hwnd, const DisplayModeInfo* mode);
PLAT_API bool IsFullScreen(HWND hwnd);

// Tests stand in a mode list (null: the system's again).
PLAT_API void SetFakeDisplayModes(const std::vector<DisplayModeInfo>* modes);

}  // namespace plat
