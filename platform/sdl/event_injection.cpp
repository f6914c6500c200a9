// Injected device events: pushed onto SDL's queue exactly as a device would deliver them.
#include "platform/event_injection.h"

#include "platform/sdl/window_internal.h"

namespace plat {
namespace {

Window* Target() {
  if (!EnsureVideo()) return nullptr;
  if (Window* w = Live(GetForegroundWindow())) return w;
  return Live(NewestWindow());
}

bool Push(SDL_Event& e) {
  e.common.timestamp = SDL_GetTicks();
  return SDL_PushEvent(&e) == 1;
}

bool PushWindowEvent(SDL_WindowEventID id) {
  Window* w = Target();
  if (!w) return false;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  e.window.windowID = w->sdlId;
  return Push(e);
}

// Device position of the last mouse position in the target window.
Point RealMouse(Window* w) {
  const Point p = State().mouseWindow == w ? State().mouse : Point{};
  return ToReal(w, p.x, p.y);
}

SDL_Event MotionTo(Window* w, Point to) {
  const Point from = RealMouse(w);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = w->sdlId;
  e.motion.x = to.x;
  e.motion.y = to.y;
  e.motion.xrel = to.x - from.x;
  e.motion.yrel = to.y - from.y;
  const unsigned b = State().buttons;
  e.motion.state = ((b & MK_LBUTTON) ? SDL_BUTTON_LMASK : 0u) | ((b & MK_RBUTTON) ? SDL_BUTTON_RMASK : 0u) |
                   ((b & MK_MBUTTON) ? SDL_BUTTON_MMASK : 0u);
  return e;
}

}  // namespace

bool InjectKey(int vk, bool down) {
  Window* w = Target();
  const SDL_Scancode sc = ScancodeFromVk(vk);
  if (!w || sc == SDL_SCANCODE_UNKNOWN) return false;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = w->sdlId;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  return Push(e);
}

bool InjectMouseMove(int x, int y) {
  Window* w = Target();
  if (!w) return false;
  SDL_Event e = MotionTo(w, ToReal(w, x, y));
  // The logical position travels beside the event and arrives unchanged, whatever the scale
  // and wherever it lies (above, beside or below the client area).
  e.motion.which = kInjectedMouseId;
  auto& s = State();
  s.injectedMoves.push_back(Point{x, y});
  if (!Push(e)) {
    s.injectedMoves.pop_back();
    return false;
  }
  // The position is known at once, as a device's would be, before the pump sees the event.
  s.mouseWindow = w;
  s.mouse = Point{x, y};
  return true;
}

bool InjectDeviceMouseMove(int x, int y) {
  Window* w = Target();
  if (!w) return false;
  SDL_Event e = MotionTo(w, Point{x, y});
  State().mouseWindow = w;
  State().mouse = ToLogical(w, x, y);
  return Push(e);
}

bool InjectButton(int button, bool down) {
  static const Uint8 kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  Window* w = Target();
  if (!w || button < 0 || button > 2) return false;
  const Point at = RealMouse(w);
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = w->sdlId;
  e.button.button = kButtons[button];
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.which = kInjectedMouseId;  // pressed where the last injected move left the pointer
  e.button.x = at.x;
  e.button.y = at.y;
  return Push(e);
}

bool InjectWheel(int notches) {
  Window* w = Target();
  if (!w) return false;
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = w->sdlId;
  e.wheel.y = notches;
  e.wheel.preciseY = static_cast<float>(notches);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return Push(e);
}

bool InjectFocus(bool gained) {
  return PushWindowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

bool InjectClose() { return PushWindowEvent(SDL_WINDOWEVENT_CLOSE); }

bool InjectMaximize() { return PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED); }

}  // namespace plat
