#pragma once
// Records and process-wide state of the window layer, shared by its sources in platform/sdl.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window.h"

namespace plat {

struct Window {
  SDL_Window* sdl = nullptr;
  std::uint32_t sdlId = 0;
  std::string className;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  std::vector<unsigned char> extra;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::string title;  // CP932
  int clientX = 0;    // client origin on the screen
  int clientY = 0;
  int clientW = 0;    // logical client size
  int clientH = 0;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool maximizeAccepted = false;  // DefWindowProc saw SC_MAXIMIZE
  bool destroying = false;
  HICON iconBig = nullptr;
  HICON iconSmall = nullptr;
  bool fullScreen = false;  // desktop full screen
  // Painting: the update area of WM_PAINT, and the painter's renderer with its one streaming
  // texture of the logical client and the client's pixels on this side.
  Rect update;
  bool hasUpdate = false;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<std::uint32_t> canvas;
  int canvasW = 0;
  int canvasH = 0;
  bool presented = false;
  std::uint64_t zOrder = 0;  // higher is nearer the top
};

// Gives the icon's picture to the SDL window (nothing for a null icon or window).
void ApplyWindowIcon(SDL_Window* window, HICON icon);

struct ClassRecord {
  WindowClass wc;
  std::string name;  // wc.className points here
};

struct Cursor {
  SDL_Cursor* sdl = nullptr;
};

struct AccelTable {
  std::vector<Accel> entries;
};

struct WindowState {
  std::map<HWND, std::uint64_t> live;  // record -> creation order
  std::uint64_t created = 0;
  std::uint64_t raised = 0;  // the last z-order stamp given out
  std::map<std::string, ClassRecord> classes;  // by folded name; nodes never move
  std::mutex queueLock;
  std::deque<Msg> queue;
  HWND foreground = nullptr;
  HWND capture = nullptr;
  // Cursor
  Cursor arrow;
  HCURSOR cursor = &arrow;
  int cursorCount = 0;
  Point mouse;              // logical client position of the last mouse event
  HWND mouseWindow = nullptr;
  // Injected moves carry their logical position here, in queue order, so that it arrives
  // exactly (a scaled window cannot map every logical point to a device pixel and back).
  std::deque<Point> injectedMoves;
  // The pointer's desktop position at the last poll, and a test's stand-in for it.
  bool polledGlobal = false;
  Point lastGlobal;
  bool fakeGlobal = false;
  bool fakeGlobalMoved = false;  // a new stand-in position waits for the next poll
  Point fakeGlobalPos;
  unsigned buttons = 0;     // MK_ flags
  // Keys: per key down and pressed-since-read.
  std::array<bool, 256> down{};
  std::array<bool, 256> latch{};
  bool fakeFrame = false;
  FrameBorders frame;
  std::uint32_t wakeEvent = 0;
};

WindowState& State();
// Starts SDL video once; false when it cannot start.
bool EnsureVideo();
bool HeadlessDriver();
// The live record, or null.
Window* Live(HWND hwnd);
HWND FromSdlId(std::uint32_t id);
// The newest live window, for injected events without a foreground window.
HWND NewestWindow();
FrameBorders Borders(const Window* w);
// Real (drawable) size of the window in pixels.
void RealSize(const Window* w, int* width, int* height);
// The logical client inside the real window: scale and placement (the one fit of the platform).
struct Fit {
  double scale = 1.0;
  int offsetX = 0;
  int offsetY = 0;
  int width = 0;   // the client's size on the screen
  int height = 0;
};
Fit FitOf(const Window* w);
// Frees the renderer side of a window (before its SDL window goes).
void ReleasePainting(Window* w);
// Device pixel -> logical client coordinates, and back.
Point ToLogical(const Window* w, int x, int y);
Point ToReal(const Window* w, int x, int y);
void ApplyCursor();
// Key table update from a key event; vk 0 ignored.
void SetKeyDown(int vk, bool down);
bool KeyDown(int vk);
int VkFromScancode(SDL_Scancode sc);
SDL_Scancode ScancodeFromVk(int vk);
// Translates one SDL event into sent and posted messages.
void TranslateEvent(const SDL_Event& e);
// Injected mouse events carry this device id; a real device never has it.
inline constexpr Uint32 kInjectedMouseId = 0x4B49564Fu;
// Takes a device event's pointer position as the target window's mouse position (an injected
// one arrives as the logical position it was made with; a button keeps the last move's).
void TrackPointer(HWND target, Uint32 which, int x, int y, bool move);
// Once a frame: a pointer that moved on the desktop while a window of ours is active becomes that
// window's mouse position, even above or beside its client area.
void PollGlobalPointer();
// Drop the window from focus, capture and mouse tracking (called while destroying it).
void ForgetWindowInput(HWND hwnd);
void DropQueuedFor(HWND hwnd);
// The SDL window behind a handle, for boxes owned by a window.
SDL_Window* SdlWindowOf(HWND hwnd);

}  // namespace plat
