// The window painter over an SDL renderer. Each window gets one renderer (with vsync where the
// driver offers an accelerated one, else the software renderer the dummy driver and Xvfb use)
// and one streaming XRGB texture of its logical client. The painting calls work on a copy of the
// client kept on this side, so clipping and stretching stay plain loops; End uploads only the
// touched rectangle and draws the texture into the fit rectangle on black. A window cannot have
// both a surface and a renderer, so every paint of a window goes through here.
#include <algorithm>
#include <string>
#include <cstring>

#include "platform/debug_output.h"
#include "platform/sdl/window_internal.h"
#include "platform/window_painter.h"

namespace plat {
namespace {

// Rectangles are half-open; an empty result returns false and leaves out untouched.
bool Intersect(Rect* out, const Rect& a, const Rect& b) {
  const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return false;
  *out = r;
  return true;
}

// The result is the bounding box of all the rectangles given, not their exact union; the first one
// sets it.
void Unite(Rect* acc, bool* has, const Rect& r) {
  if (!*has) {
    *acc = r;
    *has = true;
    return;
  }
  acc->left = std::min(acc->left, r.left);
  acc->top = std::min(acc->top, r.top);
  acc->right = std::max(acc->right, r.right);
  acc->bottom = std::max(acc->bottom, r.bottom);
}

// Rows are stepped by pitch bytes, because a row may be padded beyond width * 4.
const std::uint32_t* Row(const PixelSource& src, int y) {
  return reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(src.pixels) +
                                                static_cast<std::ptrdiff_t>(y) * src.pitch);
}

bool UsableSource(const PixelSource& src) {
  return src.pixels && src.width > 0 && src.height > 0 && src.pitch >= src.width * 4;
}

// The renderer is made once per window. The texture and canvas are remade whenever the logical
// client size differs from the canvas. The new canvas starts black and is uploaded whole, so the
// old picture is lost on a resize.
bool EnsureRenderer(Window* w) {
  if (!w->renderer) {
    if (!HeadlessDriver())
      w->renderer = SDL_CreateRenderer(w->sdl, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w->renderer) w->renderer = SDL_CreateRenderer(w->sdl, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer) {
      DebugWrite((std::string("window painter: no renderer: ") + SDL_GetError() + "\n").c_str());
      return false;
    }
  }
  if (!w->texture || w->canvasW != w->clientW || w->canvasH != w->clientH) {
    if (w->texture) SDL_DestroyTexture(w->texture);
    w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w->clientW,
                                   w->clientH);
    if (!w->texture) {
      DebugWrite((std::string("window painter: no texture: ") + SDL_GetError() + "\n").c_str());
      return false;
    }
    w->canvasW = w->clientW;
    w->canvasH = w->clientH;
    w->canvas.assign(static_cast<std::size_t>(w->canvasW) * w->canvasH, 0);
    SDL_UpdateTexture(w->texture, nullptr, w->canvas.data(), w->canvasW * 4);
  }
  return true;
}

class SdlPainter final : public WindowPainter {
 public:
  // On failure w_ stays null, so Copy, Stretch, Fill and End do nothing until a Begin succeeds.
  bool Begin(HWND hwnd) override {
    w_ = Live(hwnd);
    touched_ = false;
    if (!w_ || w_->minimized || w_->clientW <= 0 || w_->clientH <= 0 || !EnsureRenderer(w_)) {
      w_ = nullptr;
      return false;
    }
    return true;
  }

  void Copy(int x, int y, int w, int h, const PixelSource& src, int sx, int sy) override {
    if (!w_ || !UsableSource(src) || w <= 0 || h <= 0) return;
    // Clip the source to the picture, moving the destination with it, then the destination to
    // the client, moving the source with it.
    Rect s{sx, sy, sx + w, sy + h};
    Rect sc;
    if (!Intersect(&sc, s, Rect{0, 0, src.width, src.height})) return;
    // Example: x = 10, sx = -5 and w = 20 clip the source to 0..15 and move the destination to
    // 15..30.
    Rect d{x + (sc.left - sx), y + (sc.top - sy), x + (sc.right - sx), y + (sc.bottom - sy)};
    Rect dc;
    if (!Intersect(&dc, d, Client())) return;
    // The source origin moves by as much as the destination was clipped on the left and top.
    const int ox = sc.left + (dc.left - d.left);
    const int oy = sc.top + (dc.top - d.top);
    const std::size_t bytes = static_cast<std::size_t>(dc.right - dc.left) * 4;
    for (int row = dc.top; row < dc.bottom; ++row)
      std::memcpy(CanvasRow(row) + dc.left, Row(src, oy + (row - dc.top)) + ox, bytes);
    Touch(dc);
  }

  // Sampling is nearest-neighbour, with integer division done in long long so large sizes cannot
  // overflow int. Example: w = 200 and sw = 100 map destination columns 0 and 1 both to source
  // column 0.
  void Stretch(int x, int y, int w, int h, const PixelSource& src, int sx, int sy, int sw, int sh) override {
    if (!w_ || !UsableSource(src) || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    Rect dc;
    if (!Intersect(&dc, Rect{x, y, x + w, y + h}, Client())) return;
    for (int row = dc.top; row < dc.bottom; ++row) {
      const long long srow = sy + static_cast<long long>(row - y) * sh / h;
      // Rows or columns that map outside the source are skipped, and the canvas keeps its pixels
      // there.
      if (srow < 0 || srow >= src.height) continue;
      const std::uint32_t* in = Row(src, static_cast<int>(srow));
      std::uint32_t* out = CanvasRow(row);
      for (int col = dc.left; col < dc.right; ++col) {
        const long long scol = sx + static_cast<long long>(col - x) * sw / w;
        if (scol >= 0 && scol < src.width) out[col] = in[scol];
      }
    }
    Touch(dc);
  }

  void Fill(const Rect& rect, std::uint32_t rgb) override {
    Rect dc;
    if (!w_ || !Intersect(&dc, rect, Client())) return;
    for (int row = dc.top; row < dc.bottom; ++row) std::fill(CanvasRow(row) + dc.left, CanvasRow(row) + dc.right, rgb);
    Touch(dc);
  }

  void End() override {
    Window* w = w_;
    // w_ is cleared before any early return, so paint calls made without a new Begin do nothing. A
    // paint that touched nothing presents nothing.
    w_ = nullptr;
    // The window may have been destroyed between Begin and End, so it is checked again.
    if (!w || !touched_ || !Live(w)) return;
    const SDL_Rect up{touched_rect_.left, touched_rect_.top, touched_rect_.right - touched_rect_.left,
                      touched_rect_.bottom - touched_rect_.top};
    // Only the touched bounding rectangle is uploaded: from its first canvas pixel, with the
    // canvas row pitch.
    SDL_UpdateTexture(w->texture, &up,
                      w->canvas.data() + static_cast<std::size_t>(up.y) * w->canvasW + up.x, w->canvasW * 4);
    const Fit f = FitOf(w);
    // Whole scales use nearest filtering to keep pixels sharp; a scale such as 2.25 is filtered
    // linearly.
    SDL_SetTextureScaleMode(w->texture, f.scale == static_cast<int>(f.scale) ? SDL_ScaleModeNearest
                                                                               : SDL_ScaleModeLinear);
    const SDL_Rect dest{f.offsetX, f.offsetY, f.width, f.height};
    // The software renderer draws into the window's own surface: when the opaque copy covers all
    // of it, the black fill would only be written over (a whole extra pass over the window).
    SDL_RendererInfo info{};
    int outW = 0, outH = 0;
    const bool covered = SDL_GetRendererInfo(w->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
                         SDL_GetRendererOutputSize(w->renderer, &outW, &outH) == 0 && dest.x == 0 && dest.y == 0 &&
                         dest.w == outW && dest.h == outH;
    if (!covered) {
      SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
      SDL_RenderClear(w->renderer);
    }
    SDL_RenderCopy(w->renderer, w->texture, nullptr, &dest);
    SDL_RenderPresent(w->renderer);
    w->presented = true;
  }

 private:
  Rect Client() const { return Rect{0, 0, w_->canvasW, w_->canvasH}; }
  std::uint32_t* CanvasRow(int y) { return w_->canvas.data() + static_cast<std::size_t>(y) * w_->canvasW; }
  void Touch(const Rect& r) { Unite(&touched_rect_, &touched_, r); }

  Window* w_ = nullptr;
  bool touched_ = false;
  Rect touched_rect_;
};

SdlPainter& OwnPainter() {
  static SdlPainter* painter = new SdlPainter();  // used by windows that outlive static teardown
  return *painter;
}

// While null, Painter() answers the module's own painter.
WindowPainter* g_painter = nullptr;

}  // namespace

void ReleasePainting(Window* w) {
  if (w->texture) SDL_DestroyTexture(w->texture);
  if (w->renderer) SDL_DestroyRenderer(w->renderer);
  w->texture = nullptr;
  w->renderer = nullptr;
  w->canvas.clear();
  w->canvasW = w->canvasH = 0;
}

WindowPainter& Painter() { return g_painter ? *g_painter : OwnPainter(); }

void SetPainter(WindowPainter* painter) { g_painter = painter; }

// The same rectangles are copied from the picture into the client at the same place; no rectangles
// means the whole picture. The result is true once Begin succeeds, even if clipping leaves nothing
// to draw.
bool PaintClient(HWND hwnd, const void* pixels, int width, int height, int pitch, const Rect* rects, int count) {
  if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) return false;
  WindowPainter& p = Painter();
  if (!p.Begin(hwnd)) return false;
  const PixelSource src{pixels, width, height, pitch};
  const Rect whole{0, 0, width, height};
  if (!rects || count <= 0) {
    rects = &whole;
    count = 1;
  }
  for (int i = 0; i < count; ++i) {
    const Rect& r = rects[i];
    p.Copy(r.left, r.top, r.right - r.left, r.bottom - r.top, src, r.left, r.top);
  }
  p.End();
  return true;
}

// The pending area grows as a bounding box. WM_PAINT is posted only when none is pending, so many
// invalidations before a paint give one message.
bool InvalidateRect(HWND hwnd, const Rect* rect) {
  Window* w = Live(hwnd);
  if (!w) return false;
  const Rect r = rect ? *rect : Rect{0, 0, w->clientW, w->clientH};
  const bool queued = w->hasUpdate;
  Unite(&w->update, &w->hasUpdate, r);
  if (!queued) PostMessage(hwnd, WM_PAINT, 0, 0);
  return true;
}

// The pending area is handed over and cleared; with none pending, the paint rectangle is empty.
bool BeginPaint(HWND hwnd, PaintStruct* ps) {
  Window* w = Live(hwnd);
  if (!w || !ps) return false;
  ps->paint = w->hasUpdate ? w->update : Rect{};
  w->hasUpdate = false;
  w->update = Rect{};
  return true;
}

bool EndPaint(HWND hwnd, const PaintStruct*) { return Live(hwnd) != nullptr; }

// The renderer's output is read back only after something has been presented, at device size, not
// logical size.
bool ReadWindowPixels(HWND hwnd, std::vector<std::uint32_t>* pixels, int* width, int* height) {
  Window* w = Live(hwnd);
  if (!w || !w->renderer || !w->presented || !pixels || !width || !height) return false;
  int rw = 0, rh = 0;
  if (SDL_GetRendererOutputSize(w->renderer, &rw, &rh) != 0 || rw <= 0 || rh <= 0) return false;
  pixels->assign(static_cast<std::size_t>(rw) * rh, 0);
  if (SDL_RenderReadPixels(w->renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels->data(), rw * 4) != 0) return false;
  // The unused top byte is cleared, so every pixel reads as 0x00RRGGBB.
  for (std::uint32_t& p : *pixels) p &= 0x00FFFFFFu;
  *width = rw;
  *height = rh;
  return true;
}

// True only while video has started under a driver that is not headless.
bool ShowsRealWindows() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && !HeadlessDriver(); }

}  // namespace plat
