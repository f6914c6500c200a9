#pragma once
// The main window: one platform window with a list of message callbacks, most recent first.
//
// Contract
// - Main thread only; every call acts now (window messages it causes are sent before it returns).
// - Every message goes to the callbacks, most recently added first; the first that sets handled
//   ends the dispatch and its result is the window's answer. Unhandled messages go to the default
//   procedure, or to the previous procedure of an attached window.
// - Calls before Create or Attach, or after the window is gone, reach no window: the Get
//   operations then write zeros and the system results are 0.
#include <cstdint>

#include "engine/interfaces/job.h"
#include "engine/interfaces/unknown.h"
#include "platform/window.h"

class KivoWindow;

// Passed to every message callback. A callback sets handled to end the dispatch; its result is
// then the window's answer.
struct KivoWindowCallbackInfo {
  bool handled = false;
  KivoWindow* window = nullptr;
};

using IKWindowCallback = IKCallbackProc_r5<long, HWND, UINT, WPARAM, LPARAM, KivoWindowCallbackInfo&>;

struct IKWindow : IUnknown {
  // The long form with extended style 0.
  virtual HRESULT Create(const char* title, std::uint32_t style, int x, int y, int width, int height, HWND parent,
                         HMENU menu, HMODULE instance, const char* className) = 0;
  // Registers the class on the first call (className, or a name made up when null or empty; a
  // name registered before is reused), makes the window (WM_CREATE, WM_SIZE and WM_MOVE reach
  // the callbacks already added) and adds the window's own cursor callback. width and height are
  // the client size. E_FAIL when no window was made. Made for one window: a second Create makes
  // another without destroying the first.
  virtual HRESULT Create(std::uint32_t exStyle, const char* title, std::uint32_t style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HMODULE instance, const char* className) = 0;
  // Replace the style (and the extended style) and redraw the frame. S_OK.
  virtual HRESULT SetStyle(std::uint32_t style) = 0;
  virtual HRESULT SetExStyle(std::uint32_t exStyle, std::uint32_t style) = 0;
  // Subclasses a window made elsewhere: its messages reach the callbacks first. S_OK.
  virtual HRESULT Attach(HWND hwnd) = 0;
  // Drops every callback, then destroys the window Create made (WM_DESTROY is sent now) or gives
  // an attached window its procedure back. Also run by the last Release. S_OK.
  virtual HRESULT Destroy() = 0;
  virtual HWND GetHWND() = 0;  // null before Create and once the window got WM_DESTROY
  // The next four answer the system's result (non-zero on success). Move and Resize take the
  // outer rectangle and raise the window; SetClientSize resizes it around a client area.
  virtual int Move(int x, int y) = 0;
  virtual int Resize(int width, int height) = 0;
  virtual int SetClientSize(int width, int height) = 0;
  virtual int SetTopMost(bool topMost) = 0;
  // Outer position and size, client size; each output may be null. S_OK.
  virtual HRESULT GetPos(int* x, int* y) = 0;
  virtual HRESULT GetSize(int* width, int* height) = 0;
  virtual HRESULT GetClientSize(int* width, int* height) = 0;
  // The title is CP932; the icon serves as both the large and the small one. S_OK.
  virtual HRESULT SetTitle(const char* text) = 0;
  virtual HRESULT SetIcon(HICON icon) = 0;
  // Show answers whether the window was visible before the call (1 or 0).
  virtual int Show(bool show) = 0;
  virtual int IsVisible() = 0;
  // The cursor shown over the client area (null or hidden: none), applied at the next
  // WM_SETCURSOR; elsewhere the arrow. The handle is not owned. S_OK.
  virtual HRESULT SetCursor(HCURSOR cursor) = 0;
  virtual HRESULT ShowCursor(bool show) = 0;
  // style := (style & ~mask) | bits; when that changes it and positionFlags is not 0, the frame is
  // re-applied through SetWindowPos with those flags (size, place, order and activation kept).
  virtual HRESULT ChangeStyleBits(std::uint32_t mask, std::uint32_t bits, unsigned positionFlags) = 0;
  // The window holds a reference on each callback. Adding one already listed moves it to the
  // front. A callback removed during a dispatch is skipped and erased when the dispatch ends.
  // S_OK.
  virtual HRESULT AddCallback(IKWindowCallback* callback) = 0;
  virtual HRESULT RemoveCallback(IKWindowCallback* callback) = 0;
};
