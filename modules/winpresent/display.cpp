// The display's set-up, requests, window hook and mode switching. Presenting is in
// display_present.cpp.
#include "modules/winpresent/display.h"

#include "engine/interfaces/ids.h"
#include "engine/runtime/jobs/callback.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/display_modes.h"
#include "platform/window.h"

using namespace plat;

namespace {

constexpr std::uint32_t kOwnWindowStyle = 0x12CB0000;  // visible, caption, system menu, min/max boxes
constexpr std::uint32_t kFullScreenStyle = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;

struct FrameSize {
  int width = 0;
  int height = 0;
};

FrameSize FrameOf(HWND hwnd) {
  Rect window, client;
  if (!GetWindowRect(hwnd, &window) || !GetClientRect(hwnd, &client)) return {};
  return {(window.right - window.left) - (client.right - client.left),
          (window.bottom - window.top) - (client.bottom - client.top)};
}

}  // namespace

KivoDisplay::~KivoDisplay() {
  // The window outlives the display in the application: the hook must not call a dead object.
  if (window_ && hook_) window_->RemoveCallback(hook_.Get());
  window_.Release();
  // Whoever still holds the fader finds it doing nothing.
  if (fader_) fader_->ForgetDisplay();
  fader_.Release();
  root_.Release();
  hook_.Release();
}

HWND KivoDisplay::Hwnd() const { return window_ ? window_.Get()->GetHWND() : nullptr; }

HRESULT KivoDisplay::Initialize(KivoDisplayStartup s) {
  if (s.window) {
    window_.Assign(s.window);
    int x = 0, y = 0;
    window_->GetPos(&x, &y);
    current_.x = x;
    current_.y = y;
  } else {
    window_ = KivoCreate<IKWindow>(kivo_id::CLSID_KivoWindow);
    if (!window_ || window_->Create("", kOwnWindowStyle, 0, 0, s.width, s.height, nullptr, nullptr, nullptr,
                                    nullptr) != S_OK) {
      // Without a window there is nothing to present on; the display stays unusable.
      window_.Release();
      return E_FAIL;
    }
  }
  savedExStyle_ = static_cast<std::uint32_t>(GetWindowLongPtr(Hwnd(), GWL_EXSTYLE));
  savedStyle_ = static_cast<std::uint32_t>(GetWindowLongPtr(Hwnd(), GWL_STYLE));
  hook_ = KivoCreateCallBack_mr5(this, &KivoDisplay::OnWindowMessage);
  window_->AddCallback(hook_.Get());

  requestedLayout_ = ScreenLayout{s.screenWidth, s.screenHeight, s.screenDepth, 0, 0, s.screenWidth, s.screenHeight};
  requested_ = DisplayMode{s.width, s.height, s.bitsPerPixel, static_cast<std::uint8_t>(s.fullScreen ? 1 : 0),
                           current_.x, current_.y};
  view_ = KivoRect{0, 0, s.width, s.height};
  Invalidate(nullptr);
  return Present(0);
}

HRESULT KivoDisplay::RequestMode(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                                 std::uint8_t fullScreen) {
  requested_.width = width;
  requested_.height = height;
  requested_.bitsPerPixel = bitsPerPixel;
  requested_.fullScreen = fullScreen;
  if (requested_.DiffersFrom(current_)) pending_ = 1;
  return S_OK;
}

HRESULT KivoDisplay::SetScreenSize(std::int32_t width, std::int32_t height, std::int32_t depth) {
  requestedLayout_.width = width;
  requestedLayout_.height = height;
  requestedLayout_.depth = depth;
  return S_OK;
}

HRESULT KivoDisplay::SetViewRect(const KivoRect* view) {
  view_ = view ? *view : KivoRect{0, 0, requestedLayout_.width, requestedLayout_.height};
  return S_OK;
}

HRESULT KivoDisplay::GetViewRect(KivoRect* view) {
  if (view) *view = view_;
  return S_OK;
}

HRESULT KivoDisplay::GetMode(std::int32_t* width, std::int32_t* height, std::int32_t* bitsPerPixel,
                             std::uint8_t* fullScreen) {
  if (width) *width = requested_.width;
  if (height) *height = requested_.height;
  if (bitsPerPixel) *bitsPerPixel = requested_.bitsPerPixel;
  if (fullScreen) *fullScreen = requested_.fullScreen;
  return S_OK;
}

HRESULT KivoDisplay::GetScreenSize(std::int32_t* width, std::int32_t* height, std::int32_t* depth) {
  if (width) *width = currentLayout_.width;
  if (height) *height = currentLayout_.height;
  if (depth) *depth = currentLayout_.depth;
  return S_OK;
}

long KivoDisplay::OnWindowMessage(HWND hwnd, UINT msg, WPARAM /*wParam*/, LPARAM lParam,
                                  KivoWindowCallbackInfo& info) {
  switch (msg) {
    case WM_ERASEBKGND:
      info.handled = true;
      return 0;
    case WM_PAINT: {
      // Only noted here; the next present paints.
      PaintStruct ps;
      if (BeginPaint(hwnd, &ps)) {
        const KivoRect r = {ps.paint.left, ps.paint.top, ps.paint.right, ps.paint.bottom};
        Invalidate(&r);
        EndPaint(hwnd, &ps);
      }
      info.handled = true;
      return 0;
    }
    case WM_MOVE:
      if (pending_ || current_.fullScreen || IsIconic(hwnd) || IsZoomed(hwnd)) return 0;
      current_.x = requested_.x = XFromLParam(lParam);
      current_.y = requested_.y = YFromLParam(lParam);
      return 0;
    default:
      return 0;
  }
}

void KivoDisplay::PumpWindowMessages() {
  Msg msg;
  while (PeekMessage(&msg, true)) {
    if (msg.message == WM_QUIT) {
      // Not ours to take: the application's pump ends the run with it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    DispatchMessage(&msg);
  }
}

void KivoDisplay::PlaceWindowed(const DisplayMode& requested) {
  HWND hwnd = Hwnd();
  window_->SetExStyle(savedExStyle_ & ~WS_EX_TOPMOST, savedStyle_ | WS_VISIBLE);
  PumpWindowMessages();
  FrameSize f = FrameOf(hwnd);
  SetWindowPos(hwnd, HWND_NOTOPMOST, requested.x, requested.y, requested.width + f.width,
               requested.height + f.height, SWP_FRAMECHANGED);
  PumpWindowMessages();
  // The frame of the new style is only known after the first placement.
  f = FrameOf(hwnd);
  SetWindowPos(hwnd, nullptr, requested.x, requested.y, requested.width + f.width, requested.height + f.height,
               SWP_NOZORDER);
  PumpWindowMessages();
}

HRESULT KivoDisplay::ApplyMode(const DisplayMode& requested, const DisplayMode& current) {
  HWND hwnd = Hwnd();
  if (!hwnd) return E_FAIL;
  const bool toFull = requested.fullScreen && !current.fullScreen;
  const bool toWindow = !requested.fullScreen && current.fullScreen;
  if (toFull) {
    const FrameSize f = FrameOf(hwnd);
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, requested.width + f.width, requested.height + f.height, SWP_NOMOVE);
    const std::vector<DisplayModeInfo> modes = ListDisplayModes();
    const int chosen = ChooseDisplayMode(modes, requested);
    if (chosen < 0 || !SetFullScreen(hwnd, &modes[static_cast<std::size_t>(chosen)])) {
      DebugWrite(chosen < 0 ? "KivoDisplay: no display mode fits the full-screen request\n"
                            : "KivoDisplay: full screen was refused\n");
      SetFullScreen(hwnd, nullptr);
      PlaceWindowed(DisplayMode{requested.width, requested.height, current.bitsPerPixel, 0, requested.x,
                                requested.y});
      return E_FAIL;
    }
    Sleep(10);
  } else if (toWindow) {
    SetFullScreen(hwnd, nullptr);
    Sleep(100);
    PumpWindowMessages();
  }
  if (requested.fullScreen) {
    window_->SetExStyle(WS_EX_TOPMOST, kFullScreenStyle);
    PumpWindowMessages();
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, requested.width, requested.height, SWP_FRAMECHANGED);
    return S_OK;
  }
  PlaceWindowed(requested);
  return S_OK;
}

void KivoDisplay::ApplyRequestedMode() {
  // The pumps inside ApplyMode may bring a new request (Alt+Enter): what is recorded as current
  // is the request that was applied, and a newer one stays pending for the next present.
  pending_ = 1;
  const DisplayMode snapshot = requested_;
  DisplayMode applied = snapshot;
  if (ApplyMode(snapshot, current_) < 0 && snapshot.fullScreen) {
    // A refused full screen leaves a working window, recorded as such so that the saved settings
    // do not ask for the failing mode again.
    applied.fullScreen = 0;
    applied.bitsPerPixel = current_.bitsPerPixel;
    if (!requested_.DiffersFrom(snapshot)) {
      requested_.fullScreen = 0;
      requested_.bitsPerPixel = applied.bitsPerPixel;
    }
  }
  current_ = applied;
  pending_ = requested_.DiffersFrom(current_) ? 1 : 0;
}
