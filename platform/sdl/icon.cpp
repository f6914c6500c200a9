// Window icons: a PNG read whole into an SDL surface that owns its pixels. SDL keeps one icon per
// window, so only the big icon of WM_SETICON reaches it; the small one is only stored.
#include <SDL.h>

#include <mutex>
#include <unordered_set>

#include "platform/png_file.h"
#include "platform/sdl/window_internal.h"

namespace plat {

struct Icon {
  PngPicture picture;
  SDL_Surface* surface = nullptr;
};

namespace {

// Handles are plain values to callers (a window stores whatever WM_SETICON sent): only icons made
// here and not yet destroyed are ever dereferenced.
std::mutex g_iconsLock;
std::unordered_set<const Icon*> g_icons;

bool IsLiveIcon(const Icon* icon) {
  std::lock_guard<std::mutex> hold(g_iconsLock);
  return icon && g_icons.count(icon) != 0;
}

}  // namespace

HICON LoadIconFile(const char* cp932Path) {
  if (!cp932Path) return nullptr;
  auto* icon = new Icon();
  if (!ReadPng(cp932Path, &icon->picture) || icon->picture.width <= 0 || icon->picture.height <= 0) {
    delete icon;
    return nullptr;
  }
  // 0xAARRGGBB words: SDL's ARGB8888 over the picture's own pixels, which the icon keeps.
  icon->surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->picture.pixels.data(), icon->picture.width,
                                                     icon->picture.height, 32, icon->picture.width * 4,
                                                     SDL_PIXELFORMAT_ARGB8888);
  if (!icon->surface) {
    delete icon;
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(g_iconsLock);
  g_icons.insert(icon);
  return icon;
}

void DestroyIcon(HICON icon) {
  {
    std::lock_guard<std::mutex> hold(g_iconsLock);
    if (!icon || g_icons.erase(icon) == 0) return;
  }
  if (icon->surface) SDL_FreeSurface(icon->surface);
  delete icon;
}

bool GetIconSize(HICON icon, int* width, int* height) {
  if (!IsLiveIcon(icon)) return false;
  if (width) *width = icon->picture.width;
  if (height) *height = icon->picture.height;
  return true;
}

void ApplyWindowIcon(SDL_Window* window, HICON icon) {
  if (window && IsLiveIcon(icon) && icon->surface) SDL_SetWindowIcon(window, icon->surface);
}

}  // namespace plat
