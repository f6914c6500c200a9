// Cursor display counter, capture, cursor position, the key table with its latch, the virtual-key
// mapping and accelerator tables.
#include <cstdlib>

#include "platform/sdl/window_internal.h"

namespace plat {
namespace {

struct KeyMapEntry {
  SDL_Scancode sc;
  int vk;
};

// Scan codes, not key codes: the game's keys stay where they are whatever the layout.
constexpr KeyMapEntry kKeyMap[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK}, {SDL_SCANCODE_TAB, VK_TAB}, {SDL_SCANCODE_CLEAR, VK_CLEAR},
    {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_KP_ENTER, VK_RETURN}, {SDL_SCANCODE_RETURN2, VK_RETURN},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT}, {SDL_SCANCODE_RSHIFT, VK_RSHIFT}, {SDL_SCANCODE_LCTRL, VK_LCONTROL},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL}, {SDL_SCANCODE_LALT, VK_LMENU}, {SDL_SCANCODE_RALT, VK_RMENU},
    {SDL_SCANCODE_PAUSE, VK_PAUSE}, {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_SPACE, VK_SPACE}, {SDL_SCANCODE_PAGEUP, VK_PRIOR}, {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END}, {SDL_SCANCODE_HOME, VK_HOME}, {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_UP, VK_UP}, {SDL_SCANCODE_RIGHT, VK_RIGHT}, {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_SELECT, VK_SELECT}, {SDL_SCANCODE_EXECUTE, VK_EXECUTE}, {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_INSERT, VK_INSERT}, {SDL_SCANCODE_DELETE, VK_DELETE}, {SDL_SCANCODE_HELP, VK_HELP},
    {SDL_SCANCODE_LGUI, VK_LWIN}, {SDL_SCANCODE_RGUI, VK_RWIN}, {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY}, {SDL_SCANCODE_KP_PLUS, VK_ADD}, {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT}, {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL}, {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1}, {SDL_SCANCODE_EQUALS, VK_OEM_PLUS}, {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS}, {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3}, {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4}, {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
};

// Maps a left or right modifier to its generic key, and any other key to 0.
int PairedGeneric(int vk) {
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) return VK_SHIFT;
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) return VK_CONTROL;
  if (vk == VK_LMENU || vk == VK_RMENU) return VK_MENU;
  return 0;
}

}  // namespace

// Letters, digits, function keys and keypad digits are offsets into SDL's contiguous scan code
// ranges; every other key comes from kKeyMap, and 0 means unmapped. Example: SDL_SCANCODE_F14
// gives VK_F1 + 12 + 1.
int VkFromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  // SDL's digit row puts 0 after 9, outside the 1..9 range above.
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return VK_F1 + 12 + (sc - SDL_SCANCODE_F13);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  if (sc == SDL_SCANCODE_KP_0) return VK_NUMPAD0;
  for (const auto& e : kKeyMap)
    if (e.sc == sc) return e.vk;
  return 0;
}

SDL_Scancode ScancodeFromVk(int vk) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
  if (vk >= '1' && vk <= '9') return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1'));
  if (vk == '0') return SDL_SCANCODE_0;
  if (vk >= VK_F1 && vk < VK_F1 + 12) return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - VK_F1));
  if (vk >= VK_F1 + 12 && vk <= VK_F24) return static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + (vk - VK_F1 - 12));
  if (vk == VK_NUMPAD0) return SDL_SCANCODE_KP_0;
  if (vk > VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (vk - VK_NUMPAD0 - 1));
  // Generic modifiers have no scan code of their own, so they stand for the left-hand key.
  if (vk == VK_SHIFT) vk = VK_LSHIFT;
  if (vk == VK_CONTROL) vk = VK_LCONTROL;
  if (vk == VK_MENU) vk = VK_LMENU;
  // The search takes the first match, so VK_RETURN gives the main Return key rather than keypad
  // Enter.
  for (const auto& e : kKeyMap)
    if (e.vk == vk) return e.sc;
  return SDL_SCANCODE_UNKNOWN;
}

// Keys outside 1..255 are ignored, since the tables hold 256 entries. down follows the key, while
// latch stays set after a press until GetAsyncKeyState reads it.
void SetKeyDown(int vk, bool down) {
  if (vk <= 0 || vk > 255) return;
  auto& s = State();
  s.down[vk] = down;
  if (down) s.latch[vk] = true;
  if (const int g = PairedGeneric(vk)) {
    // The right-hand key is taken to be left + 1. The generic entry is therefore down while either
    // side is held, so releasing one Shift keeps VK_SHIFT down while the other is still held.
    int left = g == VK_SHIFT ? VK_LSHIFT : g == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
    s.down[g] = s.down[left] || s.down[left + 1];
    if (down) s.latch[g] = true;
  }
}

bool KeyDown(int vk) { return vk > 0 && vk <= 255 && State().down[vk]; }

// The high bit reports the key down, and the low bit a press since the last read. Reading clears
// the latch, so a press and release between two polls gives 0x0001 once, then 0.
std::int16_t GetAsyncKeyState(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  auto& s = State();
  std::int16_t r = s.down[vk] ? static_cast<std::int16_t>(0x8000) : 0;
  if (s.latch[vk]) r = static_cast<std::int16_t>(r | 1);
  s.latch[vk] = false;
  return r;
}

// The virtual key is in the low byte, and 0x100 means with Shift; an unknown character gives -1.
// Example: 'a' gives 'A', and 'A' gives 'A' | 0x100.
std::int16_t VkKeyScan(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::int16_t>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z')) return static_cast<std::int16_t>(c | 0x100);  // with Shift
  if (c >= '0' && c <= '9') return c;
  switch (c) {
    case ' ': return VK_SPACE;
    case '-': return VK_OEM_MINUS;
    case ',': return VK_OEM_COMMA;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case ';': return VK_OEM_1;
    default: return -1;
  }
}

void ResetKeyState() {
  State().down.fill(false);
  State().latch.fill(false);
}

// Cursor -----------------------------------------------------------------------------------------

void ApplyCursor() {
  auto& s = State();
  // Before video starts nothing is applied; the counter and cursor take effect on the next call
  // after it.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // The counter works as nesting: from 0, two hides need two shows before the cursor appears
  // again.
  const bool shown = s.cursorCount >= 0 && s.cursor;
  // Only the arrow's SDL cursor is made on first use; any other cursor is set only if it already
  // carries one.
  if (s.cursor && !s.cursor->sdl && s.cursor == &s.arrow) s.arrow.sdl = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (shown && s.cursor->sdl) SDL_SetCursor(s.cursor->sdl);
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

// Only IDC_ARROW is known; every other id gives null.
HCURSOR LoadCursor(HMODULE, int id) { return id == IDC_ARROW ? &State().arrow : nullptr; }

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = State().cursor;
  State().cursor = cursor;
  ApplyCursor();
  return old;
}

HCURSOR GetCursor() { return State().cursor; }

// The new count is returned: from 0, ShowCursor(false) returns -1 and hides the cursor.
int ShowCursor(bool show) {
  const int n = State().cursorCount += show ? 1 : -1;
  ApplyCursor();
  return n;
}

bool IsCursorShown() { return State().cursorCount >= 0 && State().cursor != nullptr; }

// The mouse position is kept relative to the client. The tracked window's client origin is added,
// or the foreground window's; with neither, the client-relative position comes back unchanged.
bool GetCursorPos(Point* out) {
  if (!out) return false;
  auto& s = State();
  Window* w = Live(s.mouseWindow);
  if (!w) w = Live(GetForegroundWindow());
  *out = s.mouse;
  if (w) {
    out->x += w->clientX;
    out->y += w->clientY;
  }
  return true;
}

bool SetCursorPos(int x, int y) {
  auto& s = State();
  Window* w = Live(s.mouseWindow);
  if (!w) w = Live(GetForegroundWindow());
  if (!w) return false;
  s.mouseWindow = w;
  // The position is stored as a logical client point, and the device is warped to the pixel that
  // ToReal gives for it.
  s.mouse = Point{x - w->clientX, y - w->clientY};
  const Point r = ToReal(w, s.mouse.x, s.mouse.y);
  SDL_WarpMouseInWindow(w->sdl, r.x, r.y);
  return true;
}

void SetFakeGlobalPointer(const Point* desktop) {
  auto& s = State();
  s.fakeGlobal = desktop != nullptr;
  s.fakeGlobalMoved = desktop != nullptr;
  if (desktop) s.fakeGlobalPos = *desktop;
}

// SDL reports motion only over the window (or while captured); the title bar above the client
// and the desktop beside it are seen by asking for the desktop position. Only a pointer that
// moved there since the last poll is taken, so injected positions stay until the device moves;
// the first poll takes the device's place only when no position is known yet.
void PollGlobalPointer() {
  auto& s = State();
  Window* w = Live(s.foreground);
  if (!w || w->minimized || !w->sdl) return;
  Point g;
  bool take = false;
  if (s.fakeGlobal) {
    g = s.fakeGlobalPos;
    take = s.fakeGlobalMoved;
    s.fakeGlobalMoved = false;
  } else {
    // Without a desktop (dummy, offscreen) SDL answers the window-relative position instead.
    if (HeadlessDriver()) return;
    SDL_GetGlobalMouseState(&g.x, &g.y);
    take = s.polledGlobal ? (g.x != s.lastGlobal.x || g.y != s.lastGlobal.y) : !Live(s.mouseWindow);
    s.polledGlobal = true;
    s.lastGlobal = g;
  }
  if (!take) return;
  int wx = 0, wy = 0;
  // Subtracting SDL's window position gives a device position in the window, which ToLogical maps
  // through the fit. It is negative above or left of the client.
  SDL_GetWindowPosition(w->sdl, &wx, &wy);
  s.mouseWindow = w;
  s.mouse = ToLogical(w, g.x - wx, g.y - wy);
}

bool ScreenToClient(HWND hwnd, Point* p) {
  Window* w = Live(hwnd);
  if (!w || !p) return false;
  p->x -= w->clientX;
  p->y -= w->clientY;
  return true;
}

bool ClientToScreen(HWND hwnd, Point* p) {
  Window* w = Live(hwnd);
  if (!w || !p) return false;
  p->x += w->clientX;
  p->y += w->clientY;
  return true;
}

// Capture ----------------------------------------------------------------------------------------

HWND SetCapture(HWND hwnd) {
  auto& s = State();
  HWND old = Live(s.capture);
  // A dead handle, or the window already holding capture, changes nothing and gets the current
  // holder back.
  if (!Live(hwnd) || old == hwnd) return old;
  s.capture = hwnd;
  if (!HeadlessDriver()) SDL_CaptureMouse(SDL_TRUE);
  // The old holder hears of the change only after the switch, with the new holder in lParam.
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

bool ReleaseCapture() {
  auto& s = State();
  HWND old = Live(s.capture);
  s.capture = nullptr;
  // With no live holder, capture is still cleared and true is returned, but no message is sent.
  if (!old) return true;
  if (!HeadlessDriver()) SDL_CaptureMouse(SDL_FALSE);
  SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() { return Live(State().capture); }

void ForgetWindowInput(HWND hwnd) {
  auto& s = State();
  // ReleaseCapture is used rather than clearing the field, so SDL's mouse capture ends and the
  // window still gets WM_CAPTURECHANGED.
  if (s.capture == hwnd) ReleaseCapture();
  if (s.foreground == hwnd) s.foreground = nullptr;
  if (s.mouseWindow == hwnd) s.mouseWindow = nullptr;
}

// Accelerators -----------------------------------------------------------------------------------

HACCEL CreateAcceleratorTable(const Accel* entries, int count) {
  // The entries are copied, so the caller's array need not outlive the table.
  if (!entries || count <= 0 || count > 32767) return nullptr;
  auto* t = new AccelTable();
  t->entries.assign(entries, entries + count);
  return t;
}

// With a null out the table's size is answered; otherwise at most count entries are copied, and a
// negative count copies none.
int CopyAcceleratorTable(HACCEL table, Accel* out, int count) {
  if (!table) return 0;
  const int n = static_cast<int>(table->entries.size());
  if (!out) return n;
  const int copied = std::min(n, std::max(count, 0));
  for (int i = 0; i < copied; ++i) out[i] = table->entries[static_cast<std::size_t>(i)];
  return copied;
}

// A null table gives false.
bool DestroyAcceleratorTable(HACCEL table) {
  delete table;
  return table != nullptr;
}

// Only key-down messages are matched, and the modifiers must match exactly: an FCONTROL entry does
// not fire while Shift is also held. The first match sends WM_COMMAND with 1 in the high word of
// wParam.
bool TranslateAccelerator(HWND hwnd, HACCEL table, const Msg* msg) {
  if (!table || !msg || !Live(hwnd)) return false;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return false;
  std::uint8_t mods = 0;
  if (KeyDown(VK_SHIFT)) mods |= FSHIFT;
  if (KeyDown(VK_CONTROL)) mods |= FCONTROL;
  if (KeyDown(VK_MENU)) mods |= FALT;
  for (const Accel& a : table->entries) {
    // Entries without FVIRTKEY are never matched here.
    if (!(a.fVirt & FVIRTKEY) || a.key != msg->wParam) continue;
    if ((a.fVirt & (FSHIFT | FCONTROL | FALT)) != mods) continue;
    SendMessage(hwnd, WM_COMMAND, MakeLong(a.cmd, 1), 0);
    return true;
  }
  return false;
}

}  // namespace plat
