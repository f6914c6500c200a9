#pragma once
// KivoWindow: the engine's main window. It makes a platform window (registering a class on the
// way) or subclasses one made elsewhere, and hands every message to its callbacks, most recent
// first; the first that marks the message handled ends the dispatch. Unhandled messages go to
// the default procedure, or to the previous procedure of a subclassed window.
#include <list>
#include <string>

#include "engine/interfaces/window.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoWindow : public KivoRefObject<IKWindow> {
 public:
  KivoWindow();
  ~KivoWindow() override;

  HRESULT Create(const char* title, std::uint32_t style, int x, int y, int width, int height, HWND parent, HMENU menu,
                 HMODULE instance, const char* className) override;
  HRESULT Create(std::uint32_t exStyle, const char* title, std::uint32_t style, int x, int y, int width, int height,
                 HWND parent, HMENU menu, HMODULE instance, const char* className) override;
  HRESULT SetStyle(std::uint32_t style) override;
  HRESULT SetExStyle(std::uint32_t exStyle, std::uint32_t style) override;
  HRESULT Attach(HWND hwnd) override;
  HRESULT Destroy() override;
  HWND GetHWND() override { return hwnd_; }
  int Move(int x, int y) override;
  int Resize(int width, int height) override;
  int SetClientSize(int width, int height) override;
  int SetTopMost(bool topMost) override;
  HRESULT GetPos(int* x, int* y) override;
  HRESULT GetSize(int* width, int* height) override;
  HRESULT GetClientSize(int* width, int* height) override;
  HRESULT SetTitle(const char* text) override;
  HRESULT SetIcon(HICON icon) override;
  int Show(bool show) override;
  int IsVisible() override;
  HRESULT SetCursor(HCURSOR cursor) override;
  HRESULT ShowCursor(bool show) override;
  HRESULT ChangeStyleBits(std::uint32_t mask, std::uint32_t bits, unsigned positionFlags) override;
  HRESULT AddCallback(IKWindowCallback* callback) override;
  HRESULT RemoveCallback(IKWindowCallback* callback) override;

  virtual long WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // A derived class may change the class record before it is registered.
  virtual bool OnRegisterClass(plat::WindowClass& wc);

  const std::string& ClassName() const { return className_; }
  std::size_t CallbackCount() const { return callbacks_.size(); }

 private:
  static LRESULT EngineWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  long OnCursorMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, KivoWindowCallbackInfo& info);
  void ReapplyFrame();
  void PruneCallbacks();

  ref_ptr<IKWindowCallback> ownCallback_;
  bool subclassed_ = false;
  WNDPROC previousProc_ = nullptr;
  HWND hwnd_ = nullptr;
  std::string className_;
  HCURSOR cursor_ = nullptr;
  bool cursorShown_ = true;
  std::list<ref_ptr<IKWindowCallback>> callbacks_;
  int dispatchDepth_ = 0;  // entries are only erased outside a dispatch walk
};
