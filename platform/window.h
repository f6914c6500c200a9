#pragma once
// The window and message layer: window records with a window procedure, classes, synchronous sends
// and a posted queue drained by the pump, subclassing, accelerators, the cursor display counter,
// mouse capture, the key table and screen metrics, over SDL2.
//
// Contract
// - Main thread only (PostMessage may be called from any thread). Every call is re-entrant: a
//   window procedure may send, post, pump, create or destroy windows while it runs.
// - A window handle names a record the platform owns from CreateWindowEx until DestroyWindow has
//   sent WM_DESTROY. Calls given a handle that names no live window do nothing and answer
//   false / 0 / null, as on a system where the call fails quietly.
// - Texts (class names, titles) are CP932; they become UTF-8 only inside the platform.
// - The client area is logical: its size is the size the window was made with (800 x 600 for the
//   game) whatever the window is scaled to, and every mouse position is in client coordinates of
//   that logical area. "Screen" positions are the window's client origin plus that position.
// - SDL video starts on first use of this layer; nothing here needs a display when the dummy or
//   offscreen driver is chosen (KIVO_HEADLESS runs), where a shown window is the foreground window.
#include <cstdint>
#include <string>

#include "platform/export.h"
#include "platform/window_constants.h"
#include "platform/window_types.h"

namespace plat {
struct Cursor;
struct Icon;
struct AccelTable;
struct Bitmap;
}  // namespace plat

using HCURSOR = plat::Cursor*;
using HICON = plat::Icon*;
using HACCEL = plat::AccelTable*;
using HBITMAP = plat::Bitmap*;
using HMENU = void*;
using LONG_PTR = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

namespace plat {

struct Point { int x = 0; int y = 0; };
struct Rect { int left = 0; int top = 0; int right = 0; int bottom = 0; };

// A window class: registered once by name (ASCII letters compared without case).
struct WindowClass {
  std::uint32_t size = 48;
  std::uint32_t style = 0;
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;  // bytes addressed by Get/SetWindowLongPtr with index >= 0
  HMODULE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  void* background = nullptr;
  const char* menuName = nullptr;
  const char* className = nullptr;
  HICON smallIcon = nullptr;
};

struct Msg {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::uint32_t time = 0;
};

// One accelerator: with FVIRTKEY, key is a virtual key and FSHIFT/FCONTROL/FALT must match the
// modifier state exactly. cmd arrives as WM_COMMAND with high word 1.
struct Accel {
  std::uint8_t fVirt = 0;
  std::uint16_t key = 0;
  std::uint16_t cmd = 0;
};

// Classes and windows ---------------------------------------------------------------------------
// False when the name is taken, missing, or the extra-byte counts are negative or above 4096.
PLAT_API bool RegisterClass(const WindowClass& wc);
// Makes the window, sends WM_CREATE (a result of -1 fails the creation: WM_DESTROY follows and
// the answer is null), then WM_SIZE and WM_MOVE, then shows it when the style has WS_VISIBLE.
// width and height are the client size. Null when the class is unknown or SDL cannot make it.
PLAT_API HWND CreateWindowEx(std::uint32_t exStyle, const char* className, const char* title, std::uint32_t style,
                             int x, int y, int width, int height, HWND parent, HMENU menu, HMODULE instance,
                             void* param);
// Sends WM_DESTROY, then frees the record; posted messages for it are dropped.
PLAT_API bool DestroyWindow(HWND hwnd);
PLAT_API bool IsWindow(HWND hwnd);
PLAT_API LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
PLAT_API LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Answers the previous value; 0 for an unknown index or an extra-byte index out of range.
PLAT_API LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
PLAT_API LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

// Messages ---------------------------------------------------------------------------------------
PLAT_API LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message (hwnd may be null: a message to the thread). False for a dead window.
PLAT_API bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
PLAT_API void PostQuitMessage(int exitCode);
// Translates waiting SDL events (sent messages are delivered on the way), then answers the oldest
// queued message; remove takes it off the queue. False when nothing is queued.
PLAT_API bool PeekMessage(Msg* out, bool remove);
PLAT_API LRESULT DispatchMessage(const Msg* msg);
// Sends WM_COMMAND for a key message matching the table and answers true (the key is consumed).
PLAT_API bool TranslateAccelerator(HWND hwnd, HACCEL table, const Msg* msg);

struct PumpResult {
  bool quit = false;  // WM_QUIT was taken off the queue
  int exitCode = 0;
};
// Dispatches every message until deadlineMs (TimeMs clock), waiting on events in between; a single
// wait never exceeds 20000 ms and a wait that reaches it ends the pump. Key messages pass through
// the accelerator table first when one is given. WM_QUIT is taken and reported. With the fake
// clock the waits advance the clock instead of sleeping.
PLAT_API PumpResult PumpMessages(std::uint32_t deadlineMs, HACCEL accel = nullptr);

// Accelerator tables -----------------------------------------------------------------------------
PLAT_API HACCEL CreateAcceleratorTable(const Accel* entries, int count);
// With out null answers the entry count; else copies up to count entries and answers how many.
PLAT_API int CopyAcceleratorTable(HACCEL table, Accel* out, int count);
PLAT_API bool DestroyAcceleratorTable(HACCEL table);

// Position, size, visibility, text ----------------------------------------------------------------
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));
// x, y, cx, cy describe the outer rectangle (client plus frame). Sends WM_MOVE / WM_SIZE on change.
PLAT_API bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags);
PLAT_API bool GetWindowRect(HWND hwnd, Rect* out);
// The live window highest in the z-order (a new window, or one SetWindowPos put at HWND_TOP
// without SWP_NOZORDER), or null.
PLAT_API HWND GetTopWindow();
PLAT_API bool GetClientRect(HWND hwnd, Rect* out);
// Answers whether the window was visible before.
PLAT_API bool ShowWindow(HWND hwnd, int cmd);
PLAT_API bool IsWindowVisible(HWND hwnd);
PLAT_API bool IsIconic(HWND hwnd);
PLAT_API bool IsZoomed(HWND hwnd);
PLAT_API bool UpdateWindow(HWND hwnd);
PLAT_API bool SetWindowText(HWND hwnd, const char* cp932);
PLAT_API std::string GetWindowText(HWND hwnd);
PLAT_API int GetSystemMetrics(int index);
PLAT_API HWND GetForegroundWindow();
PLAT_API HWND GetActiveWindow();

// The pointer's desktop position as the platform polls it. Tests stand one in here (null: the
// system's); with one set the poll runs under the headless drivers too.
PLAT_API void SetFakeGlobalPointer(const Point* desktop);

// Frame sizes around the client area. Tests give windows a frame here (null: the system's).
struct FrameBorders { int left = 0; int top = 0; int right = 0; int bottom = 0; };
PLAT_API void SetFakeFrameBorders(const FrameBorders* borders);

// Copies a 32-bit image (bytes B, G, R, X; top-down rows) to the client area through the window
// painter (window_painter.h), fitted like every present. rects null means the whole image.
PLAT_API bool PaintClient(HWND hwnd, const void* pixels, int width, int height, int pitch, const Rect* rects,
                          int count);

// Painting requests: InvalidateRect adds to the window's update area (null: the whole client) and
// queues one WM_PAINT; the system does the same when the window is exposed or resized. BeginPaint
// hands out the update area (empty when none) and clears it; EndPaint closes the paint.
struct PaintStruct {
  Rect paint;
};
PLAT_API bool InvalidateRect(HWND hwnd, const Rect* rect);
PLAT_API bool BeginPaint(HWND hwnd, PaintStruct* ps);
PLAT_API bool EndPaint(HWND hwnd, const PaintStruct* ps);

// Where the logical client area lands inside the window's real pixels: the largest scale that
// fits, centred (letterboxed). Mouse positions are mapped through the same rectangle.
struct ClientFit {
  Rect dest;          // in window pixels
  bool wholeScale;    // the scale is a whole number (drawn nearest-neighbour, else linear)
};
PLAT_API bool GetClientFit(HWND hwnd, ClientFit* out);

// Cursor -------------------------------------------------------------------------------------------
// A window icon from a PNG file (an engine path); null when it cannot be read. The icon lives
// until DestroyIcon; a window given it by WM_SETICON only keeps the handle.
PLAT_API HICON LoadIconFile(const char* cp932Path);
PLAT_API void DestroyIcon(HICON icon);
// The icon's size; false for null.
PLAT_API bool GetIconSize(HICON icon, int* width, int* height);
PLAT_API HCURSOR LoadCursor(HMODULE instance, int id);  // IDC_ARROW only; null otherwise
// Answers the previous cursor. Null hides the cursor.
PLAT_API HCURSOR SetCursor(HCURSOR cursor);
PLAT_API HCURSOR GetCursor();
// The display counter: +1 / -1, answers the new count. The cursor shows while count >= 0 and a
// cursor is set.
PLAT_API int ShowCursor(bool show);
PLAT_API bool IsCursorShown();
// Positions in screen coordinates (client origin + logical client position). While a window of
// ours is active the pointer is followed over the whole desktop once a frame (at the end of
// PumpMessages), so the position may lie above or beside the client area; there it is mapped
// through the same fit as inside (ClientFit), unclamped.
PLAT_API bool GetCursorPos(Point* out);
PLAT_API bool SetCursorPos(int x, int y);
PLAT_API bool ScreenToClient(HWND hwnd, Point* p);
PLAT_API bool ClientToScreen(HWND hwnd, Point* p);
// An opaque 32-bit picture (a cursor image). Null unless both sides are 1-4096.
PLAT_API HBITMAP CreateBitmap(int width, int height);
// Frees the picture; false for null.
PLAT_API bool DeleteObject(HBITMAP bitmap);

// Capture: mouse messages go to the owner. Taking capture from another window, ReleaseCapture and
// losing focus send WM_CAPTURECHANGED to the old owner before they return.
PLAT_API HWND SetCapture(HWND hwnd);
PLAT_API bool ReleaseCapture();
PLAT_API HWND GetCapture();

// Keys ---------------------------------------------------------------------------------------------
// Bit 0x8000: down now; bit 1: pressed since the previous query of this key (the query clears it).
// Filled by the pump from key events; 16/17/18 follow either side's key.
PLAT_API std::int16_t GetAsyncKeyState(int vk);
// The virtual key typing the ASCII character c (letters, digits, '-' ...), or -1.
PLAT_API std::int16_t VkKeyScan(char c);
// Forgets every key state (tests, and a fresh start after focus changes).
PLAT_API void ResetKeyState();

}  // namespace plat
