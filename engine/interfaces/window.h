#pragma once
// The main window: one platform window with a list of message callbacks, most recent first.
// Operations are in table order.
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
  // E_FAIL when no window was made.
  virtual HRESULT Create(std::uint32_t exStyle, const char* title, std::uint32_t style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HMODULE instance, const char* className) = 0;
  virtual HRESULT SetStyle(std::uint32_t style) = 0;
  virtual HRESULT SetExStyle(std::uint32_t exStyle, std::uint32_t style) = 0;
  virtual HRESULT Attach(HWND hwnd) = 0;
  virtual HRESULT Destroy() = 0;
  virtual HWND GetHWND() = 0;
  // The next four answer the system's result (non-zero on success).
  virtual int Move(int x, int y) = 0;
  virtual int Resize(int width, int height) = 0;
  virtual int SetClientSize(int width, int height) = 0;
  virtual int SetTopMost(bool topMost) = 0;
  virtual HRESULT GetPos(int* x, int* y) = 0;
  virtual HRESULT GetSize(int* width, int* height) = 0;
  virtual HRESULT GetClientSize(int* width, int* height) = 0;
  virtual HRESULT SetTitle(const char* text) = 0;
  virtual HRESULT SetIcon(HICON icon) = 0;
  virtual int Show(bool show) = 0;
  virtual int IsVisible() = 0;
  virtual HRESULT SetCursor(HCURSOR cursor) = 0;
  virtual HRESULT ShowCursor(bool show) = 0;
  virtual HRESULT ChangeStyleBits(std::uint32_t mask, std::uint32_t bits, unsigned positionFlags) = 0;
  virtual HRESULT AddCallback(IKWindowCallback* callback) = 0;
  virtual HRESULT RemoveCallback(IKWindowCallback* callback) = 0;
};
