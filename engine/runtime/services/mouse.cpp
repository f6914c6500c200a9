#include "engine/runtime/services/mouse.h"

#include "engine/interfaces/ids.h"
#include "engine/runtime/jobs/callback.h"
#include "engine/runtime/object/accessors.h"

namespace {

constexpr std::int32_t kGlideMs = 200;
constexpr std::int32_t kBlinkMs = 150;      // half a blink
constexpr std::int32_t kBlinkSpanMs = 600;  // two blinks, then hidden

// One axis of the glide: a quadratic ease-out from start to target over 200 ms.
int GlideAxis(int start, int target, std::int32_t t) {
  if (start == target || t >= kGlideMs) return target;
  if (t < 0) return start;
  const double d = t - kGlideMs;
  const double f = 1.0 - d * d * 0.000025;
  return static_cast<int>((1.0 - f) * start + f * target);
}

bool operator!=(const plat::Point& a, const plat::Point& b) { return a.x != b.x || a.y != b.y; }

}  // namespace

// MouseMng ------------------------------------------------------------------------------------------

HRESULT KivoMouse::MouseMng::OnAttach() {
  RestartIdle();
  return KivoJob::OnAttach();
}

void KivoMouse::MouseMng::SetHideDelay(std::int32_t ms) {
  if (ms == hideDelay_) return;
  hideDelay_ = ms;
  RestartIdle();
}

HRESULT KivoMouse::MouseMng::Update() {
  if (owner_ && owner_->HasMoved()) RestartIdle();
  if (hideDelay_ <= 0) {
    Show();
    return S_OK;
  }
  const std::int32_t idle = idle_.Get();
  if (idle <= hideDelay_) {
    Show();
    return S_OK;
  }
  const std::int32_t over = idle - hideDelay_;
  if (over < kBlinkSpanMs && (over / kBlinkMs) % 2 == 0)
    Show();
  else
    Hide();
  return S_OK;
}

// The display counter may have been moved by others: step it until it says what we want.
void KivoMouse::MouseMng::Show() {
  if (cursorShown_) return;
  while (plat::ShowCursor(true) < 0) {
  }
  cursorShown_ = 1;
}

void KivoMouse::MouseMng::Hide() {
  if (!cursorShown_) return;
  while (plat::ShowCursor(false) >= 0) {
  }
  cursorShown_ = 0;
}

// KivoMouse -----------------------------------------------------------------------------------------

KivoMouse::KivoMouse(IKWindow* window) {
  plat::GetCursorPos(&cur_);
  glideStart_ = cur_;
  Attach(window);
  mng_ = ref_ptr<MouseMng>(new MouseMng(this));
  if (IKRootJob* root = GetRootJob()) root->AddChild(mng_.Get(), 0);
}

KivoMouse::~KivoMouse() {
  if (bitmap_) plat::DeleteObject(bitmap_);
  Attach(nullptr);
  // The job may outlive us in the root job: cut its pointer back and take it out.
  mng_->Orphan();
  if (mng_->HasParent()) mng_->Detach();
}

HRESULT KivoMouse::Attach(IKWindow* window) {
  // The window holds the callback, which points at us: take it back before letting go.
  if (window_ && callback_) window_->RemoveCallback(callback_.Get());
  callback_.Release();
  window_.Assign(window);
  if (window) {
    callback_ = KivoCreateCallBack_mr5(this, &KivoMouse::OnMessage);
    window->AddCallback(callback_.Get());
  }
  return S_OK;
}

bool KivoMouse::SetCursorBitmap(HBITMAP bitmap) {
  if (bitmap_ && bitmap_ != bitmap) plat::DeleteObject(bitmap_);
  bitmap_ = bitmap;
  return true;
}

HWND KivoMouse::Handle() const {
  IKWindow* w = window_.Get();
  return w ? w->GetHWND() : nullptr;
}

long KivoMouse::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM, KivoWindowCallbackInfo&) {
  using namespace plat;
  switch (msg) {
    case WM_LBUTTONDOWN: ButtonDown(hwnd, 0, KIVO_BUTTON_PRESSED); break;
    case WM_RBUTTONDOWN: ButtonDown(hwnd, 1, KIVO_BUTTON_PRESSED); break;
    case WM_MBUTTONDOWN: ButtonDown(hwnd, 2, KIVO_BUTTON_PRESSED); break;
    case WM_LBUTTONDBLCLK: ButtonDown(hwnd, 0, KIVO_BUTTON_DOUBLE); break;
    case WM_RBUTTONDBLCLK: ButtonDown(hwnd, 1, KIVO_BUTTON_DOUBLE); break;
    case WM_MBUTTONDBLCLK: ButtonDown(hwnd, 2, KIVO_BUTTON_DOUBLE); break;
    case WM_LBUTTONUP: ButtonUp(0); break;
    case WM_RBUTTONUP: ButtonUp(1); break;
    case WM_MBUTTONUP: ButtonUp(2); break;
    case WM_MOUSEWHEEL: wheelAcc_ += static_cast<std::int16_t>((wParam >> 16) & 0xFFFF); break;
    case WM_CAPTURECHANGED: CancelButtons(); break;
    default: break;
  }
  return 0;  // the mouse only listens
}

void KivoMouse::ButtonDown(HWND hwnd, int button, std::int32_t flag) {
  Record& r = acc_[button];
  if (!r.down) {
    plat::SetCapture(hwnd);
    r.down = 1;
    r.flags |= flag;
    return;
  }
  // A second press without a release: the press was lost somewhere, end them all.
  plat::ReleaseCapture();
  CancelButtons();
}

void KivoMouse::ButtonUp(int button) {
  Record& r = acc_[button];
  if (!r.down) return;
  r.down = 0;
  plat::ReleaseCapture();  // cancels any other button still held, through WM_CAPTURECHANGED
  r.flags |= KIVO_BUTTON_RELEASED;
}

void KivoMouse::CancelButtons() {
  for (Record& r : acc_) {
    if (!r.down) continue;
    r.flags |= KIVO_BUTTON_CANCELLED;
    r.down = 0;
  }
}

std::int32_t KivoMouse::GetButton(std::int32_t button) {
  if (button < 0 || button > 2 || buttonsSuspended_) return 0;
  return frame_[button].flags;
}

const std::int32_t* KivoMouse::GetPos() {
  plat::Point p = cur_;
  const HWND h = Handle();
  if (!h || !plat::ScreenToClient(h, &p)) p = plat::Point{};
  clientPos_[0] = p.x;
  clientPos_[1] = p.y;
  return clientPos_;
}

void KivoMouse::Update(std::int32_t) {
  buttonsSuspended_ = false;
  for (int b = 0; b < 3; ++b) {
    frame_[b].flags = acc_[b].flags | (acc_[b].down ? KIVO_BUTTON_DOWN : 0);
    frame_[b].down = acc_[b].down;
    acc_[b].flags = 0;
  }
  frameWheel_ = wheelAcc_;
  wheelAcc_ = 0;

  prev_ = cur_;
  if (forceMoved_) prev_.x = cur_.x + 1;

  plat::Point real;
  plat::GetCursorPos(&real);
  if (!gliding_) {
    if (real != cur_) cur_ = glideStart_ = real;
  } else if (real != lastSet_) {
    gliding_ = false;  // the user took the mouse; the next frame reads where it went
  } else {
    const std::int32_t t = glideWatch_.Get();
    lastSet_ = plat::Point{GlideAxis(glideStart_.x, cur_.x, t), GlideAxis(glideStart_.y, cur_.y, t)};
    plat::SetCursorPos(lastSet_.x, lastSet_.y);
    if (t >= kGlideMs) gliding_ = false;
  }
  forceMoved_ = false;
}

void KivoMouse::MoveCursor(std::int32_t x, std::int32_t y, bool glide) {
  const HWND h = Handle();
  if (!h || HasMoved()) return;
  plat::Point screen{x, y};
  plat::ClientToScreen(h, &screen);
  if (screen.x < 0 || screen.y < 0 || screen.x >= plat::GetSystemMetrics(plat::SM_CXSCREEN) ||
      screen.y >= plat::GetSystemMetrics(plat::SM_CYSCREEN))
    return;
  plat::Rect client;
  plat::GetClientRect(h, &client);
  if (x < client.left || y < client.top || x >= client.right || y >= client.bottom) return;
  if (!(screen != cur_)) return;

  glideStart_ = lastSet_ = cur_;
  cur_ = prev_ = screen;  // our own move is not the user's: HasMoved stays false
  gliding_ = glide;
  if (glide)
    plat::GetCursorPos(&lastSet_);
  else
    plat::SetCursorPos(screen.x, screen.y);
  glideWatch_.Set(0, 1);
}
