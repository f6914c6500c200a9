// Window records and classes, creation and destruction, record fields, sends and the default
// window procedure.
#include <cstdlib>
#include <cstring>

#include "platform/sdl/window_internal.h"
#include "platform/sjis.h"
#include "platform/text_codec.h"

namespace plat {
namespace {

// Upper bound on a class's or window's extra bytes, checked by RegisterClass.
constexpr int kMaxExtraBytes = 4096;

// Class names compare with ASCII letters folded outside double-byte characters.
std::string FoldName(const char* name) { return sjis::ToLowerAscii(name ? name : ""); }

// Titles are kept in CP932 in the record and converted to UTF-8 only for SDL.
std::string Utf8Title(const char* cp932) { return Cp932ToUtf8(cp932 ? cp932 : ""); }

void SendSizeAndMove(HWND hwnd, Window* w) {
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, static_cast<LPARAM>(MakeLong(w->clientW, w->clientH)));
  // The move is sent only when the size handler left the window alive.
  if (Live(hwnd)) SendMessage(hwnd, WM_MOVE, 0, static_cast<LPARAM>(MakeLong(w->clientX, w->clientY)));
}

}  // namespace

// The state object is made on first use and never deleted.
WindowState& State() {
  static WindowState* state = new WindowState();  // outlives every static that may still post
  return *state;
}

bool HeadlessDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// Safe to call more than once: a running video subsystem returns at once, and the wake event type
// is registered once.
bool EnsureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // Closing the last window is a message for the game to answer, not a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Events are started with video because PeekMessage and the pump poll SDL's queue.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  if (State().wakeEvent == 0) {
    const Uint32 type = SDL_RegisterEvents(1);
    // When SDL has no event type left, wakeEvent stays zero and PostMessage pushes no wake.
    State().wakeEvent = type == static_cast<Uint32>(-1) ? 0 : type;
  }
  return true;
}

// A handle is the record's address and counts only while it is a key of the live map; the lookup
// compares it by value and never reads through it.
Window* Live(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& live = State().live;
  return live.count(hwnd) ? hwnd : nullptr;
}

HWND FromSdlId(std::uint32_t id) {
  for (const auto& [hwnd, order] : State().live)
    if (hwnd->sdlId == id && !hwnd->destroying) return hwnd;
  return nullptr;
}

HWND GetTopWindow() {
  HWND best = nullptr;
  for (const auto& [hwnd, order] : State().live)
    if (!hwnd->destroying && (!best || hwnd->zOrder > best->zOrder)) best = hwnd;
  return best;
}

HWND NewestWindow() {
  HWND best = nullptr;
  std::uint64_t bestOrder = 0;
  for (const auto& [hwnd, order] : State().live)
    if (!hwnd->destroying && order >= bestOrder) {
      best = hwnd;
      bestOrder = order;
    }
  return best;
}

SDL_Window* SdlWindowOf(HWND hwnd) {
  Window* w = Live(hwnd);
  return w ? w->sdl : nullptr;
}

FrameBorders Borders(const Window* w) {
  // Frame sizes set through SetFakeFrameBorders replace what SDL reports.
  if (State().fakeFrame) return State().frame;
  FrameBorders b;
  if (w && w->sdl) SDL_GetWindowBordersSize(w->sdl, &b.top, &b.left, &b.bottom, &b.right);
  return b;
}

void SetFakeFrameBorders(const FrameBorders* borders) {
  State().fakeFrame = borders != nullptr;
  State().frame = borders ? *borders : FrameBorders{};
}

bool RegisterClass(const WindowClass& wc) {
  if (!wc.className || !*wc.className) return false;
  if (wc.classExtra < 0 || wc.windowExtra < 0 || wc.classExtra > kMaxExtraBytes || wc.windowExtra > kMaxExtraBytes)
    return false;
  auto& classes = State().classes;
  // Names are folded before lookup, so a second registration differing only in ASCII case is
  // refused.
  const std::string key = FoldName(wc.className);
  if (classes.count(key)) return false;
  ClassRecord& record = classes[key];
  record.name = wc.className;
  record.wc = wc;
  // The record keeps its own copy of the name and points wc.className at it, so the caller's
  // string need not outlive the call.
  record.wc.className = record.name.c_str();
  record.wc.menuName = nullptr;
  return true;
}

HWND CreateWindowEx(std::uint32_t exStyle, const char* className, const char* title, std::uint32_t style, int x,
                    int y, int width, int height, HWND /*parent*/, HMENU /*menu*/, HMODULE /*instance*/,
                    void* param) {
  auto it = State().classes.find(FoldName(className));
  if (it == State().classes.end() || !EnsureVideo()) return nullptr;
  const WindowClass& wc = it->second.wc;
  // A missing, non-positive or CW_USEDEFAULT size becomes 800 by 600.
  width = width > 0 && width != CW_USEDEFAULT ? width : 800;
  height = height > 0 && height != CW_USEDEFAULT ? height : 600;
  const int sx = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
  const int sy = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
  // The window starts hidden and is shown only after WM_CREATE and the first size and move, when
  // the style asked for WS_VISIBLE.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (!(style & WS_CAPTION) && (style & WS_POPUP)) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* sdl = SDL_CreateWindow(Utf8Title(title).c_str(), sx, sy, width, height, flags);
  if (!sdl) return nullptr;

  auto* w = new Window();
  w->sdl = sdl;
  w->sdlId = SDL_GetWindowID(sdl);
  w->className = wc.className;
  w->proc = wc.proc ? wc.proc : &DefWindowProc;
  w->extra.assign(static_cast<std::size_t>(wc.windowExtra), 0);
  // WS_VISIBLE is not stored; the visible flag carries it, and GetWindowLongPtr adds it back.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->title = title ? title : "";
  w->clientW = width;
  w->clientH = height;
  // Read back from SDL, since an undefined position is chosen by SDL.
  SDL_GetWindowPosition(sdl, &w->clientX, &w->clientY);
  State().live.emplace(w, ++State().created);
  w->zOrder = ++State().raised;  // a new window opens on top
  if (exStyle & WS_EX_TOPMOST) SDL_SetWindowAlwaysOnTop(sdl, SDL_TRUE);

  // A result of -1 from WM_CREATE fails creation and destroys the window.
  if (SendMessage(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  // The procedure may also have destroyed the window itself during WM_CREATE.
  if (!Live(w)) return nullptr;
  SendSizeAndMove(w, w);
  if (Live(w) && (style & WS_VISIBLE)) ShowWindow(w, SW_SHOW);
  return Live(w);
}

bool DestroyWindow(HWND hwnd) {
  Window* w = Live(hwnd);
  // The destroying flag stops a second destroy from inside WM_DESTROY or a close sent while it
  // runs.
  if (!w || w->destroying) return false;
  w->destroying = true;
  ForgetWindowInput(w);
  // WM_DESTROY is sent while the window is still live, so the procedure can still use it; queued
  // messages are dropped afterwards, before the record is freed.
  SendMessage(w, WM_DESTROY, 0, 0);
  DropQueuedFor(w);
  State().live.erase(w);
  ReleasePainting(w);
  if (w->sdl) SDL_DestroyWindow(w->sdl);
  delete w;
  return true;
}

bool IsWindow(HWND hwnd) { return Live(hwnd) != nullptr; }

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Live(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off before comparing.
      if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
        w->maximizeAccepted = true;
        if (!w->maximized) ShowWindow(hwnd, SW_MAXIMIZE);
      } else if ((wParam & 0xFFF0) == SC_CLOSE) {
        SendMessage(hwnd, WM_CLOSE, 0, 0);
      } else if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        ShowWindow(hwnd, SW_MINIMIZE);
      } else if ((wParam & 0xFFF0) == SC_RESTORE) {
        ShowWindow(hwnd, SW_RESTORE);
      }
      return 0;
    case WM_PAINT: {
      PaintStruct ps;
      // Beginning and ending a paint with no drawing is the default answer to WM_PAINT.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETICON: {
      HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
      (wParam == ICON_BIG ? w->iconBig : w->iconSmall) = reinterpret_cast<HICON>(lParam);
      // Only the big icon is passed on to SDL; the small one is only stored.
      if (wParam == ICON_BIG) ApplyWindowIcon(w->sdl, w->iconBig);
      return reinterpret_cast<LRESULT>(old);
    }
    default:
      (void)lParam;
      return 0;
  }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null procedure falls back to the default one.
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Live(hwnd);
  if (!w) return 0;
  return CallWindowProc(w->proc, hwnd, msg, wParam, lParam);
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Window* w = Live(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA: return w->userData;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0u));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    default: break;
  }
  // Other indexes are byte offsets into the extra bytes: with 8 extra bytes and an 8-byte
  // LONG_PTR, index 0 reads, and index 1 returns 0 because 1 + 8 exceeds 8.
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
  LONG_PTR v;
  std::memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Live(hwnd);
  if (!w) return 0;
  // The old value comes from the getter, so an old style includes WS_VISIBLE.
  const LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      w->proc = value ? reinterpret_cast<WNDPROC>(value) : &DefWindowProc;
      return old;
    case GWLP_USERDATA:
      w->userData = value;
      return old;
    case GWL_STYLE: {
      const auto style = static_cast<std::uint32_t>(value);
      // The SDL border changes only when the caption bits differ from the stored style.
      if ((style ^ w->style) & WS_CAPTION) SDL_SetWindowBordered(w->sdl, (style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
      w->style = style & ~WS_VISIBLE;
      return old;
    }
    case GWL_EXSTYLE: {
      const auto exStyle = static_cast<std::uint32_t>(value);
      if ((exStyle ^ w->exStyle) & WS_EX_TOPMOST)
        SDL_SetWindowAlwaysOnTop(w->sdl, (exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
      w->exStyle = exStyle;
      return old;
    }
    default: break;
  }
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
  std::memcpy(w->extra.data() + index, &value, sizeof value);
  return old;
}

}  // namespace plat
