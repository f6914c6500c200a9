// Display modes from SDL, and desktop full screen.
#include <algorithm>
#include <string>
#include <optional>
#include <tuple>

#include "platform/debug_output.h"
#include "platform/display_modes.h"
#include "platform/sdl/window_internal.h"

namespace plat {
namespace {

std::optional<std::vector<DisplayModeInfo>>& FakeModes() {
  static std::optional<std::vector<DisplayModeInfo>> modes;
  return modes;
}

}  // namespace

void SetFakeDisplayModes(const std::vector<DisplayModeInfo>* modes) {
  if (modes)
    FakeModes() = *modes;
  else
    FakeModes().reset();
}

namespace {

std::vector<DisplayModeInfo> AllModes() {
  if (FakeModes()) return *FakeModes();
  std::vector<DisplayModeInfo> out;
  if (!EnsureVideo()) return out;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    const int bytes = SDL_BYTESPERPIXEL(m.format);
    out.push_back(DisplayModeInfo{m.w, m.h, bytes == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(m.format))});
  }
  // SDL lists the largest first; the engine's chooser keeps the first of equal merit.
  const auto key = [](const DisplayModeInfo& m) {
    return std::make_tuple(static_cast<long long>(m.width) * m.height, m.width, m.bitsPerPixel);
  };
  std::sort(out.begin(), out.end(), [&](const DisplayModeInfo& a, const DisplayModeInfo& b) { return key(a) < key(b); });
  out.erase(std::unique(out.begin(), out.end(),
                        [&](const DisplayModeInfo& a, const DisplayModeInfo& b) { return key(a) == key(b); }),
            out.end());
  return out;
}

}  // namespace

int CopyDisplayModes(DisplayModeInfo* out, int capacity) {
  const std::vector<DisplayModeInfo> modes = AllModes();
  const int count = static_cast<int>(modes.size());
  if (!out || capacity <= 0) return count;
  const int n = std::min(count, capacity);
  std::copy(modes.begin(), modes.begin() + n, out);
  return n;
}

bool SetFullScreen(HWND hwnd, const DisplayModeInfo* mode) {
  Window* w = Live(hwnd);
  if (!w) return false;
  const Uint32 flags = mode ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  if (SDL_SetWindowFullscreen(w->sdl, flags) != 0) {
    DebugWrite((std::string("SetFullScreen: ") + SDL_GetError() + "\n").c_str());
    return false;
  }
  w->fullScreen = mode != nullptr;
  if (!mode) {
    // Leaving full screen, SDL keeps the desktop's size until the window manager confirms the
    // windowed one; without a window manager (Xvfb, a bare X server) that never comes, and the
    // picture would stay scaled to the desktop and cropped. Ask for the client size again and
    // read back what SDL now believes.
    int sw = 0, sh = 0;
    SDL_GetWindowSize(w->sdl, &sw, &sh);
    if (sw != w->clientW || sh != w->clientH) {
      SDL_SetWindowSize(w->sdl, w->clientW, w->clientH);
      SDL_GetWindowSize(w->sdl, &sw, &sh);
      if (sw != w->clientW || sh != w->clientH)
        DebugWrite(("SetFullScreen: the window stays " + std::to_string(sw) + "x" + std::to_string(sh) + "\n").c_str());
    }
  }
  // The whole client is drawn again at its new place and scale.
  InvalidateRect(hwnd, nullptr);
  return true;
}

bool IsFullScreen(HWND hwnd) {
  Window* w = Live(hwnd);
  return w && w->fullScreen;
}

}  // namespace plat
