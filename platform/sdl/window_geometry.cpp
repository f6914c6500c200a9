// Position, size, visibility, title, metrics and the logical client's fit in the window.
#include <algorithm>
#include <cmath>

#include "platform/sdl/window_internal.h"
#include "platform/text_codec.h"

namespace plat {

// The size falls back step by step: the renderer's output, then SDL's window size, then the
// logical client size. A window with no renderer yet, or a driver that answers zero, still gets a
// size.
void RealSize(const Window* w, int* width, int* height) {
  *width = w->clientW;
  *height = w->clientH;
  // What the renderer draws into is what the screen shows; SDL's window size can run ahead of it
  // (a full-screen request no window manager carried out).
  if (w->renderer && SDL_GetRendererOutputSize(w->renderer, width, height) == 0 && *width > 0 && *height > 0) return;
  if (w->sdl) SDL_GetWindowSize(w->sdl, width, height);
  // SDL_GetWindowSize may have written zero, or the renderer query may have left a non-positive
  // value behind. In that case the logical size stands in.
  if (*width <= 0 || *height <= 0) {
    *width = w->clientW;
    *height = w->clientH;
  }
}

// The fit letterboxes the logical client: one scale for both axes, the smaller of the two ratios,
// with the leftover split evenly. Example: a 640x480 client in a 1920x1080 output gives scale
// min(3, 2.25) = 2.25, a 1440x1080 picture, offsetX (1920-1440)/2 = 240 and offsetY 0.
Fit FitOf(const Window* w) {
  int rw, rh;
  RealSize(w, &rw, &rh);
  Fit f;
  f.width = w->clientW;
  f.height = w->clientH;
  // An unsized client returns early, before any division by its size. So does an exact match,
  // which keeps scale 1 and no offset.
  if (w->clientW <= 0 || w->clientH <= 0 || (rw == w->clientW && rh == w->clientH)) return f;
  f.scale = std::min(static_cast<double>(rw) / w->clientW, static_cast<double>(rh) / w->clientH);
  f.width = static_cast<int>(w->clientW * f.scale);
  f.height = static_cast<int>(w->clientH * f.scale);
  f.offsetX = (rw - f.width) / 2;
  f.offsetY = (rh - f.height) / 2;
  return f;
}

bool GetClientFit(HWND hwnd, ClientFit* out) {
  Window* w = Live(hwnd);
  if (!w || !out) return false;
  const Fit f = FitOf(w);
  out->dest = Rect{f.offsetX, f.offsetY, f.offsetX + f.width, f.offsetY + f.height};
  // Whole means an integer scale such as 1 or 2; a scale of 2.25 is not whole.
  out->wholeScale = f.scale == std::floor(f.scale);
  return true;
}

Point ToLogical(const Window* w, int x, int y) {
  const Fit f = FitOf(w);
  // The unscaled case skips the division. floor keeps device pixels left of or above the picture
  // negative: with scale 2.25 and offset 240, x = 239 gives floor(-1/2.25) = -1, not 0.
  if (f.scale == 1.0 && f.offsetX == 0 && f.offsetY == 0) return {x, y};
  return {static_cast<int>(std::floor((x - f.offsetX) / f.scale)), static_cast<int>(std::floor((y - f.offsetY) / f.scale))};
}

Point ToReal(const Window* w, int x, int y) {
  const Fit f = FitOf(w);
  // The scaled value is truncated before the offset is added: logical x 1 at scale 2.25 and offset
  // 240 lands on device x 242.
  return {static_cast<int>(x * f.scale) + f.offsetX, static_cast<int>(y * f.scale) + f.offsetY};
}

// x, y, cx and cy describe the outer frame, as GetWindowRect reports it. The frame borders are
// taken off to get the client origin and size that the record keeps. WM_SIZE and WM_MOVE go out
// only after every change is made, and only for a part that really changed.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags) {
  Window* w = Live(hwnd);
  if (!w) return false;
  const FrameBorders b = Borders(w);
  bool moved = false;
  bool sized = false;
  if (!(flags & SWP_NOSIZE)) {
    // The client size is never below 1, however small the frame size asked for.
    const int cw = std::max(1, cx - b.left - b.right);
    const int ch = std::max(1, cy - b.top - b.bottom);
    if (cw != w->clientW || ch != w->clientH) {
      SDL_SetWindowSize(w->sdl, cw, ch);
      w->clientW = cw;
      w->clientH = ch;
      sized = true;
    }
  }
  if (!(flags & SWP_NOMOVE)) {
    const int nx = x + b.left;
    const int ny = y + b.top;
    if (nx != w->clientX || ny != w->clientY) {
      SDL_SetWindowPosition(w->sdl, nx, ny);
      w->clientX = nx;
      w->clientY = ny;
      moved = true;
    }
  }
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      const bool top = insertAfter == HWND_TOPMOST;
      SDL_SetWindowAlwaysOnTop(w->sdl, top ? SDL_TRUE : SDL_FALSE);
      w->exStyle = top ? (w->exStyle | WS_EX_TOPMOST) : (w->exStyle & ~WS_EX_TOPMOST);
    } else if (insertAfter == HWND_TOP && !(flags & SWP_NOACTIVATE) && w->visible && !HeadlessDriver()) {
      SDL_RaiseWindow(w->sdl);
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  // A handler run from ShowWindow may have destroyed the window, so each send checks the handle
  // again before w is read.
  if (sized && Live(hwnd)) SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, static_cast<LPARAM>(MakeLong(w->clientW, w->clientH)));
  if (moved && Live(hwnd)) SendMessage(hwnd, WM_MOVE, 0, static_cast<LPARAM>(MakeLong(w->clientX, w->clientY)));
  return true;
}

bool GetWindowRect(HWND hwnd, Rect* out) {
  Window* w = Live(hwnd);
  if (!w || !out) return false;
  const FrameBorders b = Borders(w);
  out->left = w->clientX - b.left;
  out->top = w->clientY - b.top;
  out->right = w->clientX + w->clientW + b.right;
  out->bottom = w->clientY + w->clientH + b.bottom;
  return true;
}

bool GetClientRect(HWND hwnd, Rect* out) {
  Window* w = Live(hwnd);
  if (!w || !out) return false;
  *out = Rect{0, 0, w->clientW, w->clientH};
  return true;
}

// The return value is the visibility before the call, not success.
bool ShowWindow(HWND hwnd, int cmd) {
  Window* w = Live(hwnd);
  if (!w) return false;
  const bool was = w->visible;
  switch (cmd) {
    case SW_HIDE:
      SDL_HideWindow(w->sdl);
      w->visible = false;
      break;
    case SW_MAXIMIZE:
      SDL_ShowWindow(w->sdl);
      SDL_MaximizeWindow(w->sdl);
      w->visible = true;
      w->maximized = true;
      w->minimized = false;
      break;
    case SW_MINIMIZE:
      // Minimising leaves visible as it was.
      SDL_MinimizeWindow(w->sdl);
      w->minimized = true;
      break;
    case SW_RESTORE:
      SDL_RestoreWindow(w->sdl);
      SDL_ShowWindow(w->sdl);
      w->visible = true;
      w->minimized = w->maximized = false;
      break;
    default:
      SDL_ShowWindow(w->sdl);
      w->visible = true;
      break;
  }
  // Without a window manager nothing hands out focus: a window that shows takes it.
  if (!was && w->visible && HeadlessDriver() && !Live(State().foreground)) {
    // The focus change goes through SDL's own queue, so it arrives like one a window manager would
    // send.
    State().foreground = hwnd;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    e.window.windowID = w->sdlId;
    e.window.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  }
  return was;
}

bool IsWindowVisible(HWND hwnd) {
  Window* w = Live(hwnd);
  return w && w->visible;
}

bool IsIconic(HWND hwnd) {
  Window* w = Live(hwnd);
  return w && w->minimized;
}

bool IsZoomed(HWND hwnd) {
  Window* w = Live(hwnd);
  return w && w->maximized;
}

bool UpdateWindow(HWND hwnd) { return Live(hwnd) != nullptr; }

bool SetWindowText(HWND hwnd, const char* cp932) {
  Window* w = Live(hwnd);
  if (!w) return false;
  // A null title is stored as empty. The stored title stays CP932, and only SDL gets the UTF-8
  // copy.
  w->title = cp932 ? cp932 : "";
  SDL_SetWindowTitle(w->sdl, Cp932ToUtf8(w->title).c_str());
  return true;
}

std::string GetWindowText(HWND hwnd) {
  Window* w = Live(hwnd);
  return w ? w->title : std::string();
}

// Only the width and height of display 0 are answered; any other index, or a failure, gives 0.
int GetSystemMetrics(int index) {
  if (!EnsureVideo()) return 0;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  if (index == SM_CXSCREEN) return mode.w;
  if (index == SM_CYSCREEN) return mode.h;
  return 0;
}

// Live turns a foreground handle whose window is gone into null.
HWND GetForegroundWindow() { return Live(State().foreground); }
HWND GetActiveWindow() { return Live(State().foreground); }

}  // namespace plat
