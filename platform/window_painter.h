#pragma once
// The window painter: what the presentation code needs to put a back buffer on a window, in the
// shape of a device context (get, copy, stretch, fill, release).
//
// Contract
// - Main thread only. Begin opens a paint of one window's logical client area; every other call
//   is valid only between a Begin that answered true and its End.
// - Begin answers false (and nothing may follow) for a window that is gone or minimised: nothing
//   is presented then.
// - Copy, Stretch and Fill clip both sides: source rectangles to the source picture, destination
//   rectangles to the client area. A call that clips to nothing does nothing. Nothing reaches the
//   screen before End.
// - End uploads the touched part of the client and presents the client fitted to the window
//   (ClientFit in window.h) on black. An End with nothing touched presents nothing.
// - The painter is process-wide; tests replace it with a recording one (SetPainter).
#include <cstdint>
#include <vector>

#include "platform/export.h"
#include "platform/window.h"

namespace plat {

// A 32-bit picture: rows top-down, bytes B, G, R, X; pitch in bytes.
struct PixelSource {
  const void* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

class WindowPainter {
 public:
  virtual ~WindowPainter() = default;
  virtual bool Begin(HWND hwnd) = 0;
  // BitBlt: w x h pixels from (sx, sy) of src to (x, y) of the client.
  virtual void Copy(int x, int y, int w, int h, const PixelSource& src, int sx, int sy) = 0;
  // StretchBlt, nearest neighbour: the source rectangle (sx, sy, sw, sh) onto (x, y, w, h).
  virtual void Stretch(int x, int y, int w, int h, const PixelSource& src, int sx, int sy, int sw, int sh) = 0;
  // rgb is 0x00RRGGBB (the engine uses black and white).
  virtual void Fill(const Rect& rect, std::uint32_t rgb) = 0;
  virtual void End() = 0;
};

PLAT_API WindowPainter& Painter();
// Null restores the window's own painter.
PLAT_API void SetPainter(WindowPainter* painter);

// What the window shows now, read back from the screen side: the window's real pixels (0x00RRGGBB).
// False when the window has never been presented.
PLAT_API bool ReadWindowPixels(HWND hwnd, std::vector<std::uint32_t>* pixels, int* width, int* height);
// True when windows reach a real display (not the dummy or offscreen video driver), so that what
// ReadWindowPixels answers is what a person would see.
PLAT_API bool ShowsRealWindows();

}  // namespace plat
