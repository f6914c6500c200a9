/*
 * Wraps one platform window. Create registers a class once and makes the window, and a static
 * procedure finds the object through a pointer kept in the window's extra bytes. Attach instead
 * subclasses a window made elsewhere, keeping the pointer in its user data. Every message is
 * walked through the callback list. Entries removed during a walk are emptied and pruned only when
 * the outermost walk ends, because callbacks may re-enter dispatch. A built-in callback answers
 * WM_SETCURSOR.
 */
#include "engine/runtime/services/window.h"

#include <cstdio>

#include "engine/runtime/jobs/callback.h"
#include "platform/clock.h"

namespace {

// The window whose Create is running: its window procedure adopts it at WM_CREATE.
KivoWindow* g_creatingWindow = nullptr;

}  // namespace

KivoWindow::KivoWindow() : cursor_(plat::LoadCursor(nullptr, plat::IDC_ARROW)) {}

KivoWindow::~KivoWindow() { Destroy(); }

HRESULT KivoWindow::Create(const char* title, std::uint32_t style, int x, int y, int width, int height, HWND parent,
                           HMENU menu, HMODULE instance, const char* className) {
  return Create(0, title, style, x, y, width, height, parent, menu, instance, className);
}

HRESULT KivoWindow::Create(std::uint32_t exStyle, const char* title, std::uint32_t style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, HMODULE instance, const char* className) {
  // The class is registered only on the first Create. Without a name, one is built from the object
  // address and the current time.
  if (className_.empty()) {
    if (className && *className) {
      className_ = className;
    } else {
      char name[24];
      std::snprintf(name, sizeof name, "KW%08X%08X", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)),
                    static_cast<unsigned>(plat::TimeMs()));
      className_ = name;
    }
    plat::WindowClass wc;
    wc.size = 48;
    wc.style = 0;
    wc.proc = &KivoWindow::EngineWindowProc;
    wc.classExtra = 0;
    wc.windowExtra = sizeof(KivoWindow*);
    wc.instance = instance;
    wc.className = className_.c_str();
    OnRegisterClass(wc);
    // The extra bytes hold this object's address: a derived class may not shrink them.
    wc.windowExtra = sizeof(KivoWindow*);
    plat::RegisterClass(wc);  // a name registered before is simply reused
  }
  // CreateWindowEx sends WM_CREATE before it returns, so the global lets the procedure bind the
  // new handle to this object before hwnd_ is set here.
  g_creatingWindow = this;
  HWND made = plat::CreateWindowEx(exStyle, className_.c_str(), title, style, x, y, width, height, parent, menu,
                                   instance, nullptr);
  hwnd_ = made;
  plat::UpdateWindow(hwnd_);
  g_creatingWindow = nullptr;

  if (IKWindowCallback* old = ownCallback_.Get()) RemoveCallback(old);  // a second Create keeps one
  ownCallback_ = KivoCreateCallBack_mr5(this, &KivoWindow::OnCursorMessage);
  AddCallback(ownCallback_.Get());
  return made ? S_OK : E_FAIL;
}

LRESULT KivoWindow::EngineWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_CREATE find no pointer and go to the default procedure.
  if (msg == plat::WM_CREATE && g_creatingWindow) {
    plat::SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(g_creatingWindow));
    g_creatingWindow->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<KivoWindow*>(plat::GetWindowLongPtr(hwnd, 0));
  if (!self) return plat::DefWindowProc(hwnd, msg, wParam, lParam);
  const LRESULT r = self->WindowProc(msg, wParam, lParam);
  // Clearing the pointer after WM_DESTROY sends any later messages for the handle to the default
  // procedure.
  if (msg == plat::WM_DESTROY) {
    if (self->hwnd_ == hwnd) self->hwnd_ = nullptr;
    plat::SetWindowLongPtr(hwnd, 0, 0);
  }
  return r;
}

LRESULT KivoWindow::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<KivoWindow*>(plat::GetWindowLongPtr(hwnd, plat::GWLP_USERDATA));
  if (!self) return plat::DefWindowProc(hwnd, msg, wParam, lParam);
  const LRESULT r = self->WindowProc(msg, wParam, lParam);
  // Destroy puts the previous window procedure back.
  if (msg == plat::WM_DESTROY) self->Destroy();
  return r;
}

long KivoWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // These are copied before the walk because a callback may call Destroy, which clears them.
  HWND hwnd = hwnd_;
  const bool subclassed = subclassed_;
  const WNDPROC previous = previousProc_;
  ++dispatchDepth_;
  long result = 0;
  bool handled = false;
  // Entries sit most recent first, because AddCallback pushes to the front.
  for (auto it = callbacks_.begin(); it != callbacks_.end();) {
    if (!it->Get()) {
      // A callback whose object has gone; erased now unless an outer walk is running.
      it = dispatchDepth_ == 1 ? callbacks_.erase(it) : std::next(it);
      continue;
    }
    ref_ptr<IKWindowCallback> hold(*it);  // survives a RemoveCallback from inside the call
    KivoWindowCallbackInfo info;
    info.handled = false;
    info.window = this;
    const long r = hold->Invoke(hwnd, msg, wParam, lParam, info);
    if (info.handled) {
      result = r;
      handled = true;
      break;
    }
    ++it;
  }
  if (--dispatchDepth_ == 0) PruneCallbacks();
  if (handled) return result;
  if (subclassed) return static_cast<long>(plat::CallWindowProc(previous, hwnd, msg, wParam, lParam));
  return static_cast<long>(plat::DefWindowProc(hwnd, msg, wParam, lParam));
}

bool KivoWindow::OnRegisterClass(plat::WindowClass&) { return true; }

// In the client area it shows the window's cursor, or none when the cursor is hidden. Elsewhere it
// shows the arrow. The message is always marked handled, so callbacks added after Create see
// WM_SETCURSOR before this one does.
long KivoWindow::OnCursorMessage(HWND, UINT msg, WPARAM, LPARAM lParam, KivoWindowCallbackInfo& info) {
  if (msg != plat::WM_SETCURSOR) return 0;
  if (plat::LoWord(static_cast<std::uintptr_t>(lParam)) == plat::HTCLIENT)
    plat::SetCursor(cursorShown_ ? cursor_ : nullptr);
  else
    plat::SetCursor(plat::LoadCursor(nullptr, plat::IDC_ARROW));
  info.handled = true;
  return 1;
}

void KivoWindow::PruneCallbacks() {
  callbacks_.remove_if([](const ref_ptr<IKWindowCallback>& p) { return p.Get() == nullptr; });
}

// Removing first means adding the same callback twice leaves one entry, moved to the front.
HRESULT KivoWindow::AddCallback(IKWindowCallback* callback) {
  RemoveCallback(callback);
  callbacks_.push_front(ref_ptr<IKWindowCallback>(callback));
  return S_OK;
}

// A null callback matches nothing.
HRESULT KivoWindow::RemoveCallback(IKWindowCallback* callback) {
  for (auto it = callbacks_.begin(); it != callbacks_.end();) {
    if (it->Get() != callback || !callback) {
      ++it;
    } else if (dispatchDepth_ > 0) {
      it->Release();  // left empty; the walk in progress skips it and erases it afterwards
      ++it;
    } else {
      it = callbacks_.erase(it);
    }
  }
  return S_OK;
}

HRESULT KivoWindow::Attach(HWND hwnd) {
  hwnd_ = hwnd;
  previousProc_ = reinterpret_cast<WNDPROC>(plat::GetWindowLongPtr(hwnd, plat::GWLP_WNDPROC));
  plat::SetWindowLongPtr(hwnd, plat::GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  plat::SetWindowLongPtr(hwnd, plat::GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KivoWindow::SubclassProc));
  subclassed_ = true;
  return S_OK;
}

HRESULT KivoWindow::Destroy() {
  // When the holder owns the object, the object is destroyed and its strong count zeroed before
  // the reference is dropped.
  if (ref_object_base* holder = ownCallback_.Holder()) {
    if (holder->owns) {
      holder->DestroyObject();
      holder->strong = 0;
    }
    ownCallback_.Release();
  }
  if (dispatchDepth_ > 0) {
    for (auto& p : callbacks_) p.Release();  // erased when the walk ends
  } else {
    callbacks_.clear();
  }
  // A subclassed window is handed back to its previous procedure, not destroyed.
  if (subclassed_) {
    if (hwnd_) plat::SetWindowLongPtr(hwnd_, plat::GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
  } else if (hwnd_) {
    plat::DestroyWindow(hwnd_);
  }
  subclassed_ = false;
  hwnd_ = nullptr;
  return S_OK;
}

void KivoWindow::ReapplyFrame() {
  plat::SetWindowPos(hwnd_, plat::HWND_TOP, 0, 0, 0, 0,
                     plat::SWP_NOSIZE | plat::SWP_NOMOVE | plat::SWP_FRAMECHANGED | plat::SWP_NOOWNERZORDER);
}

HRESULT KivoWindow::SetStyle(std::uint32_t style) {
  plat::SetWindowLongPtr(hwnd_, plat::GWL_STYLE, static_cast<LONG_PTR>(style));
  ReapplyFrame();
  return S_OK;
}

HRESULT KivoWindow::SetExStyle(std::uint32_t exStyle, std::uint32_t style) {
  plat::SetWindowLongPtr(hwnd_, plat::GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle));
  plat::SetWindowLongPtr(hwnd_, plat::GWL_STYLE, static_cast<LONG_PTR>(style));
  ReapplyFrame();
  return S_OK;
}

int KivoWindow::Move(int x, int y) {
  return plat::SetWindowPos(hwnd_, plat::HWND_TOP, x, y, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOOWNERZORDER);
}

int KivoWindow::Resize(int width, int height) {
  return plat::SetWindowPos(hwnd_, plat::HWND_TOP, 0, 0, width, height, plat::SWP_NOMOVE | plat::SWP_NOOWNERZORDER);
}

// The frame is the outer size minus the client size. With an outer size of 816x639 and a client of
// 800x600, the frame is 16x39, so SetClientSize(640, 480) resizes to 656x519.
int KivoWindow::SetClientSize(int width, int height) {
  plat::Rect outer, client;
  plat::GetWindowRect(hwnd_, &outer);
  plat::GetClientRect(hwnd_, &client);
  const int frameW = (outer.right - outer.left) - (client.right - client.left);
  const int frameH = (outer.bottom - outer.top) - (client.bottom - client.top);
  return Resize(width + frameW, height + frameH);
}

int KivoWindow::SetTopMost(bool topMost) {
  return plat::SetWindowPos(hwnd_, topMost ? plat::HWND_TOPMOST : plat::HWND_NOTOPMOST, 0, 0, 0, 0,
                            plat::SWP_NOSIZE | plat::SWP_NOMOVE);
}

HRESULT KivoWindow::GetPos(int* x, int* y) {
  plat::Rect r;
  plat::GetWindowRect(hwnd_, &r);
  if (x) *x = r.left;
  if (y) *y = r.top;
  return S_OK;
}

HRESULT KivoWindow::GetSize(int* width, int* height) {
  plat::Rect r;
  plat::GetWindowRect(hwnd_, &r);
  if (width) *width = r.right - r.left;
  if (height) *height = r.bottom - r.top;
  return S_OK;
}

HRESULT KivoWindow::GetClientSize(int* width, int* height) {
  plat::Rect r;
  plat::GetClientRect(hwnd_, &r);
  if (width) *width = r.right - r.left;
  if (height) *height = r.bottom - r.top;
  return S_OK;
}

HRESULT KivoWindow::SetTitle(const char* text) {
  plat::SetWindowText(hwnd_, text);
  return S_OK;
}

HRESULT KivoWindow::SetIcon(HICON icon) {
  plat::SendMessage(hwnd_, plat::WM_SETICON, plat::ICON_BIG, reinterpret_cast<LPARAM>(icon));
  plat::SendMessage(hwnd_, plat::WM_SETICON, plat::ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  return S_OK;
}

// When the window is already in the requested state, returns that state without a call.
int KivoWindow::Show(bool show) {
  const bool visible = plat::IsWindowVisible(hwnd_);
  if (visible == show) return visible ? 1 : 0;
  return plat::ShowWindow(hwnd_, show ? plat::SW_SHOW : plat::SW_HIDE) ? 1 : 0;
}

int KivoWindow::IsVisible() { return plat::IsWindowVisible(hwnd_) ? 1 : 0; }

HRESULT KivoWindow::SetCursor(HCURSOR cursor) {
  cursor_ = cursor;
  return S_OK;
}

HRESULT KivoWindow::ShowCursor(bool show) {
  cursorShown_ = show;
  return S_OK;
}

// Only the masked bits change. For example, current 1010, mask 0011 and bits 0001 give 1001. An
// unchanged style writes nothing. A zero positionFlags skips the frame refresh.
HRESULT KivoWindow::ChangeStyleBits(std::uint32_t mask, std::uint32_t bits, unsigned positionFlags) {
  const auto current = static_cast<std::uint32_t>(plat::GetWindowLongPtr(hwnd_, plat::GWL_STYLE));
  const std::uint32_t style = (current & ~mask) | bits;
  if (style == current) return S_OK;
  plat::SetWindowLongPtr(hwnd_, plat::GWL_STYLE, static_cast<LONG_PTR>(style));
  if (positionFlags != 0)
    plat::SetWindowPos(hwnd_, plat::HWND_TOP, 0, 0, 0, 0,
                       positionFlags | plat::SWP_NOSIZE | plat::SWP_NOMOVE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
  return S_OK;
}
