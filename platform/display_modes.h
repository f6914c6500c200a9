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
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/export.h"
#include "platform/window_types.h"

namespace plat {

struct DisplayModeInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};

// With out null answers the number of modes; else copies up to capacity of them and answers how
// many. (No container crosses the library boundary: a module frees through its own allocator.)
PLAT_API int CopyDisplayModes(DisplayModeInfo* out, int capacity);

// The list, built on the caller's side of the boundary.
inline std::vector<DisplayModeInfo> ListDisplayModes() {
  std::vector<DisplayModeInfo> modes(static_cast<std::size_t>(std::max(0, CopyDisplayModes(nullptr, 0))));
  if (modes.empty()) return modes;
  const int copied = CopyDisplayModes(modes.data(), static_cast<int>(modes.size()));
  modes.resize(static_cast<std::size_t>(std::clamp(copied, 0, static_cast<int>(modes.size()))));
  return modes;
}
PLAT_API bool SetFullScreen(HWND hwnd, const DisplayModeInfo* mode);
PLAT_API bool IsFullScreen(HWND hwnd);

// Tests stand in a mode list (null: the system's again).
PLAT_API void SetFakeDisplayModes(const std::vector<DisplayModeInfo>* modes);

}  // namespace plat
