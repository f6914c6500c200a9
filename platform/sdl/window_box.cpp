// The box asked inside a window when the system's box cannot be shown. It is drawn over the
// window's last frame (kept by the painter), dimmed, with the question and its buttons in the IPA
// gothic face, and runs its own modal wait on SDL's queue, like the system's box would: the game
// gets no message while it is up. Input it takes (mouse, keys) is consumed; every other event
// (focus, moves, posted wake-ups) goes back on the queue for the pump, in order. When it closes,
// the frame it covered is put back exactly, since the game only redraws what changed.
#include "platform/sdl/window_box.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/glyph_rasterizer.h"
#include "platform/process.h"
#include "platform/sdl/window_internal.h"
#include "platform/sjis.h"
#include "platform/window_painter.h"

namespace plat {
namespace {

// Text is rasterised at three times its size and averaged down: 1-bit glyphs would be ragged.
constexpr int kOversample = 3;
constexpr int kCell = 20;  // text cell height in client pixels
constexpr int kPad = 20;
constexpr int kTitleH = kCell + 10;
constexpr int kLineH = kCell + 6;
constexpr int kButtonH = kCell + 14;
constexpr int kButtonMinW = 100;
constexpr int kButtonPadX = 24;
constexpr int kButtonGap = 16;
constexpr int kMinBoxW = 280;
constexpr int kMargin = 10;  // kept free around the box inside the client

constexpr std::uint32_t kBorder = 0x3C3C3C, kFace = 0xF0F0F0, kTitle = 0x1F4E8C, kTitleText = 0xFFFFFF,
                        kText = 0x101010, kButton = 0xE1E1E1, kButtonHover = 0xE5F1FB, kButtonDown = 0xCCE4F7,
                        kButtonBorder = 0xADADAD, kFocus = 0x0078D7;

constexpr char kFaceName[] = "ＭＳ ゴシック";  // IPAGothic

bool Inside(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A picture of the client: 0x00RRGGBB, rows top-down.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  void Fill(const Rect& r, std::uint32_t rgb) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x) pixels[y * width + x] = rgb;
  }
  void Frame(const Rect& r, int thickness, std::uint32_t rgb) {
    Fill({r.left, r.top, r.right, r.top + thickness}, rgb);
    Fill({r.left, r.bottom - thickness, r.right, r.bottom}, rgb);
    Fill({r.left, r.top, r.left + thickness, r.bottom}, rgb);
    Fill({r.right - thickness, r.top, r.right, r.bottom}, rgb);
  }
};

// CP932 text through a glyph face opened at kOversample times the cell.
class BoxFont {
 public:
  bool Open(std::string* why) {
    MissingGlyphFamily missing;
    face_ = OpenGlyphFace(kFaceName, kCell * kOversample, &missing);
    if (!face_) *why = "no font for it: " + missing.family + " (package " + missing.package + ")";
    return face_ != nullptr;
  }

  int Width(const std::string& line) {
    int pen = 0;
    ForEachGlyph(line, [&](const GlyphBitmapMetrics&, const std::vector<std::uint8_t>&, int advance) { pen += advance; });
    return (pen + kOversample - 1) / kOversample;
  }

  // Draws one line with its cell's top at (x, top), clipped to clip, blending by coverage.
  void Draw(Picture* pic, const Rect& clip, int x, int top, const std::string& line, std::uint32_t rgb) {
    const int cw = clip.right - clip.left, ch = clip.bottom - clip.top;
    if (cw <= 0 || ch <= 0) return;
    std::vector<std::uint8_t> cover(static_cast<std::size_t>(cw) * ch, 0);
    const int baseline = top * kOversample + face_->Metrics().ascent;
    int pen = x * kOversample;
    ForEachGlyph(line, [&](const GlyphBitmapMetrics& m, const std::vector<std::uint8_t>& bits, int advance) {
      const std::size_t pitch = (m.blackBoxX + 31) / 32 * 4;
      for (std::uint32_t by = 0; by < m.blackBoxY && !bits.empty(); ++by)
        for (std::uint32_t bx = 0; bx < m.blackBoxX; ++bx) {
          if (!(bits[by * pitch + bx / 8] & (0x80 >> (bx % 8)))) continue;
          const int px = (pen + m.originX + static_cast<int>(bx)) / kOversample - clip.left;
          const int py = (baseline - m.originY + static_cast<int>(by)) / kOversample - clip.top;
          if (px >= 0 && px < cw && py >= 0 && py < ch) ++cover[static_cast<std::size_t>(py) * cw + px];
        }
      pen += advance;
    });
    constexpr int kFull = kOversample * kOversample;
    for (int y = 0; y < ch; ++y)
      for (int x0 = 0; x0 < cw; ++x0) {
        const int a = std::min<int>(cover[static_cast<std::size_t>(y) * cw + x0], kFull);
        if (a == 0) continue;
        std::uint32_t& p = pic->pixels[(clip.top + y) * pic->width + clip.left + x0];
        std::uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
          const int under = (p >> shift) & 0xFF, over = (rgb >> shift) & 0xFF;
          out |= static_cast<std::uint32_t>((under * (kFull - a) + over * a) / kFull) << shift;
        }
        p = out;
      }
  }

 private:
  template <typename Fn>
  void ForEachGlyph(const std::string& line, Fn fn) {
    std::vector<std::uint8_t> bits;
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t n = sjis::CharLenAt(line, i);
      const auto b0 = static_cast<unsigned char>(line[i]);
      const std::uint32_t code = n == 2 ? (b0 << 8) | static_cast<unsigned char>(line[i + 1]) : b0;
      i += n;
      GlyphBitmapMetrics m;
      const std::uint32_t size = face_->Render(code, &m, 0, nullptr);
      if (size == kGlyphError) {
        fn(GlyphBitmapMetrics{}, std::vector<std::uint8_t>{}, kCell * kOversample / 2);  // a gap for the unknown
        continue;
      }
      bits.assign(size, 0);
      if (size != 0 && face_->Render(code, &m, size, bits.data()) != size) bits.clear();
      fn(m, bits, m.cellIncX);
    }
  }

  std::unique_ptr<GlyphFace> face_;
};

std::vector<std::string> Lines(const char* text) {
  std::vector<std::string> lines(1);
  for (const char* p = text; *p;) {
    const std::size_t n = sjis::CharLen(p);
    if (*p == '\n')
      lines.emplace_back();
    else if (*p != '\r')
      lines.back().append(p, n);
    p += n;
  }
  return lines;
}

class WindowBox {
 public:
  WindowBox(HWND hwnd, const char* text, const char* caption, unsigned type)
      : hwnd_(hwnd), caption_(caption), lines_(Lines(text)), type_(type) {
    count_ = BoxButtons(type, buttons_);
    focused_ = DefaultButton(type);
  }

  // Lays the box out over the window's last frame; false with *why when it cannot be shown.
  bool Prepare(std::string* why) {
    Window* w = Live(hwnd_);
    if (!w) {
      *why = "no window to ask in";
      return false;
    }
    if (w->minimized || w->clientW <= 0 || w->clientH <= 0) {
      *why = "the window is minimised";
      return false;
    }
    if (!font_.Open(why)) return false;
    under_.width = w->clientW;
    under_.height = w->clientH;
    if (w->canvasW == w->clientW && w->canvasH == w->clientH && !w->canvas.empty())
      under_.pixels = w->canvas;
    else
      under_.pixels.assign(static_cast<std::size_t>(w->clientW) * w->clientH, 0);
    Layout();
    return true;
  }

  // Puts the box on the window; false when the window cannot be painted.
  bool Show() {
    Picture pic = under_;
    for (std::uint32_t& p : pic.pixels) p = (p >> 1) & 0x7F7F7F;  // the game dimmed behind
    pic.Fill(box_, kFace);
    pic.Fill({box_.left, box_.top, box_.right, box_.top + kTitleH}, kTitle);
    pic.Frame(box_, 1, kBorder);
    const Rect inner{box_.left + 1, box_.top + 1, box_.right - 1, box_.bottom - 1};
    font_.Draw(&pic, inner, box_.left + kPad / 2, box_.top + (kTitleH - kCell) / 2, caption_, kTitleText);
    int top = box_.top + kTitleH + kPad;
    for (const std::string& line : lines_) {
      font_.Draw(&pic, inner, box_.left + kPad, top, line, kText);
      top += kLineH;
    }
    for (int i = 0; i < count_; ++i) {
      const Rect& r = rects_[i];
      const int id = buttons_[i].id;
      pic.Fill(r, id == pressed_ && id == hover_ ? kButtonDown : id == hover_ ? kButtonHover : kButton);
      pic.Frame(r, id == focused_ ? 2 : 1, id == focused_ ? kFocus : kButtonBorder);
      const std::string label = buttons_[i].label;
      const int lx = r.left + (r.right - r.left - font_.Width(label)) / 2;
      font_.Draw(&pic, r, lx, r.top + (kButtonH - kCell) / 2, label, kText);
    }
    return Present(pic);
  }

  // Puts the covered frame back.
  void Hide() { Present(under_); }

  // True when a termination request, not the player, answered.
  bool Terminated() const { return terminated_; }

  // Runs the modal wait; false when a test's probe left it without input. A termination request
  // (Ctrl+C, a polite kill: how a desktop logs out) ends it with the answer that changes nothing
  // and stays pending, so the pump closes the program once the box is gone.
  bool Run(const WindowBoxProbe* probe, int* answer) {
    std::vector<SDL_Event> kept;
    bool answered = false;
    while (!answered) {
      if (TerminationRequested()) {
        *answer = HarmlessButton(type_);
        terminated_ = answered = true;
        break;
      }
      SDL_Event e;
      if (SDL_PollEvent(&e) != 1) {
        if (probe) {
          (*probe)(View());
          if (SDL_PollEvent(&e) != 1) {
            if (TerminationRequested()) continue;
            break;
          }
        } else if (SDL_WaitEventTimeout(&e, 500) != 1) {  // the bound is how soon a termination is seen
          continue;
        }
      }
      answered = Take(e, &kept, answer);
    }
    for (SDL_Event& e : kept) SDL_PushEvent(&e);
    return answered;
  }

 private:
  void Layout() {
    int textW = font_.Width(caption_) - kPad;
    for (const std::string& line : lines_) textW = std::max(textW, font_.Width(line));
    int buttonW = kButtonMinW;
    for (int i = 0; i < count_; ++i) buttonW = std::max(buttonW, font_.Width(buttons_[i].label) + 2 * kButtonPadX);
    const int rowW = count_ * buttonW + (count_ - 1) * kButtonGap;
    const int textH = static_cast<int>(lines_.size()) * kLineH;
    const int w = std::min(std::max({textW + 2 * kPad, rowW + 2 * kPad, kMinBoxW}), under_.width - 2 * kMargin);
    const int h = std::min(kTitleH + kPad + textH + kPad + kButtonH + kPad, under_.height - 2 * kMargin);
    const int left = (under_.width - w) / 2, top = (under_.height - h) / 2;
    box_ = {left, top, left + w, top + h};
    const int rowLeft = left + (w - rowW) / 2, rowTop = box_.bottom - kPad - kButtonH;
    for (int i = 0; i < count_; ++i) {
      const int x = rowLeft + i * (buttonW + kButtonGap);
      rects_[i] = {x, rowTop, x + buttonW, rowTop + kButtonH};
    }
  }

  bool Present(const Picture& pic) {
    WindowPainter& painter = Painter();
    if (!painter.Begin(hwnd_)) return false;
    const PixelSource src{pic.pixels.data(), pic.width, pic.height, pic.width * 4};
    painter.Copy(0, 0, pic.width, pic.height, src, 0, 0);
    painter.End();
    return true;
  }

  WindowBoxView View() const {
    WindowBoxView v;
    v.window = hwnd_;
    v.box = box_;
    v.buttonCount = count_;
    for (int i = 0; i < count_; ++i) {
      v.buttonIds[i] = buttons_[i].id;
      v.buttons[i] = rects_[i];
    }
    v.focusedId = focused_;
    return v;
  }

  int ButtonAt(Point p) const {
    for (int i = 0; i < count_; ++i)
      if (Inside(rects_[i], p)) return buttons_[i].id;
    return 0;
  }

  void MoveFocus(int step) {
    int i = 0;
    while (i < count_ && buttons_[i].id != focused_) ++i;
    focused_ = buttons_[((i + step) % count_ + count_) % count_].id;
  }

  // Handles one event; true when it answered the box.
  bool Take(const SDL_Event& e, std::vector<SDL_Event>* kept, int* answer) {
    const auto before = std::tuple(hover_, pressed_, focused_);
    switch (e.type) {
      case SDL_MOUSEMOTION:
        TrackPointer(hwnd_, e.motion.which, e.motion.x, e.motion.y, true);
        hover_ = ButtonAt(State().mouse);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT) break;
        TrackPointer(hwnd_, e.button.which, e.button.x, e.button.y, false);
        hover_ = ButtonAt(State().mouse);
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          pressed_ = hover_;
          break;
        }
        State().buttons &= ~MK_LBUTTON;  // the game never sees this press end
        const int pressed = pressed_;
        pressed_ = 0;
        if (pressed != 0 && pressed == hover_) {
          *answer = pressed;
          return true;
        }
        break;
      }
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        switch (e.key.keysym.scancode) {
          case SDL_SCANCODE_RETURN:
          case SDL_SCANCODE_KP_ENTER:
          case SDL_SCANCODE_SPACE:
            *answer = focused_;
            return true;
          case SDL_SCANCODE_ESCAPE:
            *answer = HarmlessButton(type_);
            return true;
          case SDL_SCANCODE_TAB:
          case SDL_SCANCODE_RIGHT:
            MoveFocus(1);
            break;
          case SDL_SCANCODE_LEFT:
            MoveFocus(-1);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYUP:
        SetKeyDown(VkFromScancode(e.key.keysym.scancode), false);  // a key held into the box ends here
        break;
      case SDL_MOUSEWHEEL:
      case SDL_TEXTINPUT:
      case SDL_TEXTEDITING:
        break;
      case SDL_WINDOWEVENT:
        if (FromSdlId(e.window.windowID) == hwnd_) {
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) break;  // already asking
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Show();
        }
        kept->push_back(e);
        break;
      default:
        kept->push_back(e);
        break;
    }
    if (std::tuple(hover_, pressed_, focused_) != before) Show();
    return false;
  }

  HWND hwnd_;
  std::string caption_;
  std::vector<std::string> lines_;
  unsigned type_;
  BoxButton buttons_[2] = {};
  Rect rects_[2];
  int count_ = 0;
  int focused_ = 0;
  int hover_ = 0;
  int pressed_ = 0;
  bool terminated_ = false;
  BoxFont font_;
  Picture under_;
  Rect box_;
};

}  // namespace

int BoxButtons(unsigned type, BoxButton out[2]) {
  switch (type & 0xF) {
    case MB_OKCANCEL:
      out[0] = {IDOK, "OK"};
      out[1] = {IDCANCEL, "キャンセル"};
      return 2;
    case MB_YESNO:
      out[0] = {IDYES, "はい"};
      out[1] = {IDNO, "いいえ"};
      return 2;
    default:
      out[0] = {IDOK, "OK"};
      return 1;
  }
}

int DefaultButton(unsigned type) {
  BoxButton b[2];
  const int n = BoxButtons(type, b);
  return (type & MB_DEFBUTTON2) && n == 2 ? b[1].id : b[0].id;
}

int HarmlessButton(unsigned type) {
  BoxButton b[2];
  return b[BoxButtons(type, b) - 1].id;
}

const char* ButtonLabel(unsigned type, int id) {
  BoxButton b[2];
  for (int i = 0; i < BoxButtons(type, b); ++i)
    if (b[i].id == id) return b[i].label;
  return "";
}

bool AskInWindow(HWND window, const char* text, const char* caption, unsigned type, const WindowBoxProbe* probe,
                 int* answer, std::string* why) {
  if (!EnsureVideo()) {
    *why = "no video";
    return false;
  }
  // A minimised window shows nothing (a close from its taskbar entry): bring it back to ask, as
  // the system's box would have come up by itself.
  if (IsIconic(window)) {
    ShowWindow(window, SW_RESTORE);
    if (Window* w = Live(window)) SDL_RaiseWindow(w->sdl);
  }
  WindowBox box(window, text, caption, type);
  if (!box.Prepare(why)) return false;
  if (!box.Show()) {
    *why = "the window cannot be painted";
    return false;
  }
  // The game may have hidden the pointer over its client area: the box needs it.
  auto& s = State();
  if (!s.arrow.sdl) s.arrow.sdl = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (s.arrow.sdl) SDL_SetCursor(s.arrow.sdl);
  SDL_ShowCursor(SDL_ENABLE);
  const bool answered = box.Run(probe, answer);
  box.Hide();
  ApplyCursor();
  if (!answered) *why = "the test's probe gave no input";
  if (box.Terminated()) *why = "ended by a termination request";
  return answered;
}

}  // namespace plat
