// Opaque pictures handed to the engine as HBITMAP.
#include <SDL.h>

#include "platform/window.h"

namespace plat {

struct Bitmap {
  SDL_Surface* surface = nullptr;
};

HBITMAP CreateBitmap(int width, int height) {
  // A side outside 1 to 4096, or a failed surface, gives null. DeleteObject frees both the surface
  // and the handle, and returns false for null.
  if (width < 1 || height < 1 || width > 4096 || height > 4096) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  return new Bitmap{s};
}

bool DeleteObject(HBITMAP bitmap) {
  if (!bitmap) return false;
  SDL_FreeSurface(bitmap->surface);
  delete bitmap;
  return true;
}

}  // namespace plat
