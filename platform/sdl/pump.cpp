// The posted-message queue, SDL event translation and the pump.
#include <algorithm>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/sdl/window_internal.h"

namespace plat {
namespace {

constexpr std::uint32_t kMaxWaitMs = 20000;

void Enqueue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> guard(State().queueLock);
  State().queue.push_back(Msg{hwnd, msg, wParam, lParam, TimeMs()});
}

unsigned MouseKeyFlags() {
  unsigned f = State().buttons;
  if (KeyDown(VK_SHIFT)) f |= MK_SHIFT;
  if (KeyDown(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

LPARAM PackPoint(Point p) { return static_cast<LPARAM>(MakeLong(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y))); }

// The window that gets mouse input: the capture owner, else the window under the event.
HWND MouseTarget(std::uint32_t windowId) {
  if (HWND c = GetCapture()) return c;
  return FromSdlId(windowId);
}

// Converts the raw SDL position with the window found for the target's SDL id, which skips a
// window marked destroying, and falls back to the target itself; the result goes into State(),
// where OnMotion and OnButton read it after this call.
void TrackMouse(HWND hwnd, int rx, int ry) {
  Window* w = Live(hwnd);
  if (!w) return;
  Window* under = Live(FromSdlId(w->sdlId));
  Point p = ToLogical(under ? under : w, rx, ry);
  auto& s = State();
  s.mouseWindow = hwnd;
  s.mouse = p;
}

// An injected event's position is the logical one it was made with: a move takes its own from
// the queue, a button the last move's.
void TrackInjectedMouse(HWND hwnd, bool move) {
  auto& s = State();
  // When the window is gone nothing is recorded and no queued position is taken.
  if (!Live(hwnd)) return;
  s.mouseWindow = hwnd;
  // With no queued position the last recorded logical point stays, which is also what a button
  // uses.
  if (move && !s.injectedMoves.empty()) {
    s.mouse = s.injectedMoves.front();
    s.injectedMoves.pop_front();
  }
}

}  // namespace

// Events carrying kInjectedMouseId take their positions from State().injectedMoves; all other
// events convert their SDL coordinates.
void TrackPointer(HWND target, Uint32 which, int x, int y, bool move) {
  if (which == kInjectedMouseId)
    TrackInjectedMouse(target, move);
  else
    TrackMouse(target, x, y);
}

namespace {

// Window events are sent at once to the window procedure instead of being queued, so the record's
// flags and the procedure's view change together.
void OnWindowEvent(const SDL_WindowEvent& e) {
  HWND hwnd = FromSdlId(e.windowID);
  Window* w = Live(hwnd);
  if (!w) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      SendMessage(hwnd, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT_MOVED:
      // Only a real change is reported, using the cached client position as the last known one.
      if (e.data1 != w->clientX || e.data2 != w->clientY) {
        w->clientX = e.data1;
        w->clientY = e.data2;
        SendMessage(hwnd, WM_MOVE, 0, static_cast<LPARAM>(MakeLong(w->clientX, w->clientY)));
      }
      break;
    case SDL_WINDOWEVENT_SHOWN:
      w->visible = true;
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      w->visible = false;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // Repeated minimise events from SDL send one WM_SIZE only, because the flag is set on the
      // first.
      if (!w->minimized) {
        w->minimized = true;
        SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    case SDL_WINDOWEVENT_MAXIMIZED: {
      if (w->maximized) break;
      // The frame's button asks; the window procedure decides. Unless it lets the default
      // procedure take SC_MAXIMIZE, the window goes back.
      w->maximizeAccepted = false;
      SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      // The procedure may destroy the window during the send, so the record is looked up again
      // before use.
      if (!(w = Live(hwnd))) break;
      // maximizeAccepted is set by DefWindowProc when it handles SC_MAXIMIZE, so a procedure that
      // swallows the command leaves it false.
      if (w->maximizeAccepted) {
        w->maximized = true;
        SendMessage(hwnd, WM_SIZE, SIZE_MAXIMIZED, static_cast<LPARAM>(MakeLong(w->clientW, w->clientH)));
      } else {
        SDL_RestoreWindow(w->sdl);
      }
      break;
    }
    case SDL_WINDOWEVENT_RESTORED:
      // A restore from either state clears both flags and reports the cached client size.
      if (w->minimized || w->maximized) {
        w->minimized = w->maximized = false;
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, static_cast<LPARAM>(MakeLong(w->clientW, w->clientH)));
      }
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // SDL names no part: the whole client is to be painted again.
      InvalidateRect(hwnd, nullptr);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      State().foreground = hwnd;
      SendMessage(hwnd, WM_ACTIVATEAPP, 1, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Losing focus drops any mouse capture.
      if (GetCapture()) ReleaseCapture();
      // Foreground is cleared only while it still names this window, so a gain on another window
      // that came first is kept.
      if (State().foreground == hwnd) State().foreground = nullptr;
      SendMessage(hwnd, WM_ACTIVATEAPP, 0, 0);
      break;
    default:
      break;
  }
}

// Keys with no virtual-key code are dropped; the key table is updated before the message is
// queued, so MouseKeyFlags and the Alt test below already see this key.
void OnKey(const SDL_KeyboardEvent& e) {
  const int vk = VkFromScancode(e.keysym.scancode);
  if (vk == 0) return;
  const bool down = e.type == SDL_KEYDOWN;
  // Read before SetKeyDown: it says whether a down is an auto-repeat.
  const bool wasDown = KeyDown(vk);
  SetKeyDown(vk, down);
  HWND target = GetForegroundWindow();
  if (!target) target = FromSdlId(e.windowID);
  if (!target) return;
  // Read after the update, so an Alt press counts as held and an Alt release does not.
  const bool alt = KeyDown(VK_MENU);
  const bool sys = alt || vk == VK_LMENU || vk == VK_RMENU || vk == VK_F10;
  // Left and right variants reach the procedure as the generic code; a right Control press gives
  // wParam VK_CONTROL with bit 24 set in lParam.
  const int generic = (vk == VK_LSHIFT || vk == VK_RSHIFT) ? VK_SHIFT
                      : (vk == VK_LCONTROL || vk == VK_RCONTROL) ? VK_CONTROL
                      : (vk == VK_LMENU || vk == VK_RMENU) ? VK_MENU
                                                            : vk;
  // lParam: repeat count 1, scan code, extended key, Alt held, previous state, transition.
  std::uint32_t l = 1u | ((static_cast<std::uint32_t>(e.keysym.scancode) & 0xFFu) << 16);
  if (vk == VK_RMENU || vk == VK_RCONTROL) l |= 1u << 24;
  if (alt) l |= 1u << 29;
  // A fresh press of A gives 1 plus the scan code shifted by 16; a held repeat adds bit 30; every
  // release sets bits 30 and 31.
  if (down ? wasDown : true) l |= 1u << 30;
  if (!down) l |= 1u << 31;
  const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  Enqueue(target, msg, static_cast<WPARAM>(generic), static_cast<LPARAM>(l));
}

void OnMotion(const SDL_MouseMotionEvent& e) {
  HWND target = MouseTarget(e.windowID);
  if (!target) {
    // An injected move that reaches no window still gives up its queued position, so later
    // injected moves stay paired with their own positions.
    if (e.which == kInjectedMouseId && !State().injectedMoves.empty()) State().injectedMoves.pop_front();
    return;
  }
  TrackPointer(target, e.which, e.x, e.y, true);
  // Copied before the send, since a handler can move the recorded pointer.
  const Point p = State().mouse;
  if (!GetCapture()) SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MakeLong(HTCLIENT, WM_MOUSEMOVE));
  // The WM_SETCURSOR handler may have destroyed the window.
  if (Live(target)) Enqueue(target, WM_MOUSEMOVE, MouseKeyFlags(), PackPoint(p));
}

void OnButton(const SDL_MouseButtonEvent& e) {
  unsigned flag;
  UINT downMsg;
  if (e.button == SDL_BUTTON_LEFT) {
    flag = MK_LBUTTON;
    downMsg = WM_LBUTTONDOWN;
  } else if (e.button == SDL_BUTTON_RIGHT) {
    flag = MK_RBUTTON;
    downMsg = WM_RBUTTONDOWN;
  } else if (e.button == SDL_BUTTON_MIDDLE) {
    flag = MK_MBUTTON;
    downMsg = WM_MBUTTONDOWN;
  } else {
    return;
  }
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  auto& s = State();
  // The button state is kept even when no window gets the event, so later flags stay right.
  s.buttons = down ? (s.buttons | flag) : (s.buttons & ~flag);
  HWND target = MouseTarget(e.windowID);
  if (!target) return;
  TrackPointer(target, e.which, e.x, e.y, false);
  const Point p = s.mouse;
  // The window class has no double-click style: every press is a plain button-down.
  const UINT msg = down ? downMsg : downMsg + 1;
  if (down && !GetCapture()) SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MakeLong(HTCLIENT, msg));
  if (Live(target)) Enqueue(target, msg, MouseKeyFlags(), PackPoint(p));
}

// A flipped wheel is negated and a zero step dropped; the message goes to the foreground window
// and carries the cursor's screen position, not a client one.
void OnWheel(const SDL_MouseWheelEvent& e) {
  int y = e.y;
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
  if (y == 0) return;
  HWND target = GetForegroundWindow();
  if (!target) target = FromSdlId(e.windowID);
  if (!target) return;
  // With a WHEEL_DELTA of 120, 273 notches give 32760, which fits a signed 16-bit word; 274 would
  // give 32880, which does not.
  const int delta = std::clamp(y, -273, 273) * WHEEL_DELTA;  // fits the signed high word
  Point screen;
  GetCursorPos(&screen);
  Enqueue(target, WM_MOUSEWHEEL, MakeLong(MouseKeyFlags(), static_cast<unsigned>(delta)), PackPoint(screen));
}

}  // namespace

void TranslateEvent(const SDL_Event& e) {
  switch (e.type) {
    // A quit from SDL becomes a queued WM_QUIT, which PumpMessages picks up in order with other
    // messages.
    case SDL_QUIT: PostQuitMessage(0); break;
    case SDL_WINDOWEVENT: OnWindowEvent(e.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: OnKey(e.key); break;
    case SDL_MOUSEMOTION: OnMotion(e.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: OnButton(e.button); break;
    case SDL_MOUSEWHEEL: OnWheel(e.wheel); break;
    default: break;  // the wake event and everything the engine does not use
  }
}

// Removes every queued message for the window; messages with a null window stay.
void DropQueuedFor(HWND hwnd) {
  std::lock_guard<std::mutex> guard(State().queueLock);
  auto& q = State().queue;
  q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const Msg& m) { return m.hwnd == hwnd; }), q.end());
}

// A null window posts a message for no window, such as WM_QUIT; a window that is not live is
// refused. The wake event makes a blocking SDL wait in PumpMessages return, and TranslateEvent
// ignores it.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !Live(hwnd)) return false;
  Enqueue(hwnd, msg, wParam, lParam);
  // wakeEvent stays zero when EnsureVideo has not registered one, and then no wake is pushed.
  if (SDL_WasInit(SDL_INIT_EVENTS) && State().wakeEvent) {
    SDL_Event e{};
    e.type = State().wakeEvent;
    SDL_PushEvent(&e);
  }
  return true;
}

void PostQuitMessage(int exitCode) { PostMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

// Returns true with the front message, left in place unless remove is set; false once the queue is
// empty and SDL has no pending event.
bool PeekMessage(Msg* out, bool remove) {
  auto& s = State();
  // Events are translated one at a time while nothing is queued, so that the key table seen by
  // a message's handler is the one of that message, not of later input.
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(s.queueLock);
      if (!s.queue.empty()) {
        if (out) *out = s.queue.front();
        if (remove) s.queue.pop_front();
        return true;
      }
    }
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
    SDL_Event e;
    if (SDL_PollEvent(&e) != 1) return false;
    // One SDL event may queue no message or several, so the queue is checked again.
    TranslateEvent(e);
  }
}

LRESULT DispatchMessage(const Msg* msg) {
  // Messages posted with no window are never dispatched, because Live rejects null.
  if (!msg || !Live(msg->hwnd)) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// A WM_QUIT is recorded in the result, and the loop keeps draining and waiting until the deadline
// or a wait at the bound.
PumpResult PumpMessages(std::uint32_t deadlineMs, HACCEL accel) {
  PumpResult result;
  EnsureVideo();
  for (;;) {
    // A pending termination request is turned into a WM_QUIT on each pass.
    if (TakeTerminationRequest()) PostQuitMessage(0);
    Msg m;
    while (PeekMessage(&m, true)) {
      if (m.message == WM_QUIT) {
        result.quit = true;
        result.exitCode = static_cast<int>(m.wParam);
        continue;
      }
      // A message that the accelerator table translates is not dispatched.
      if (accel && m.hwnd && TranslateAccelerator(m.hwnd, accel, &m)) continue;
      DispatchMessage(&m);
    }
    // The signed difference holds across wraparound: a deadline of 5 at a time of 0xFFFFFFFE
    // leaves 7.
    const std::int32_t left = static_cast<std::int32_t>(deadlineMs - TimeMs());
    if (left <= 0) break;
    const std::uint32_t wait = std::min<std::uint32_t>(static_cast<std::uint32_t>(left), kMaxWaitMs);
    if (IsFakeClock()) {
      // Under the fake clock, time is advanced by the wait instead of sleeping, and the loop polls
      // again.
      AdvanceFakeTimeMs(wait);
      if (wait == kMaxWaitMs) break;
      continue;
    }
    // A wait that reaches the bound ends the pump: a lost deadline cannot hold the program.
    if (SDL_WaitEventTimeout(nullptr, static_cast<int>(wait)) == 0 && wait == kMaxWaitMs) break;
  }
  PollGlobalPointer();
  return result;
}

}  // namespace plat
