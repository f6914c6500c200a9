#include "engine/runtime/app/app.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "engine/interfaces/ids.h"
#include "engine/runtime/app/default_font_sets.h"
#include "engine/runtime/services/cpuid.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/jobs/callback.h"
#include "engine/runtime/object/singleton.h"
#include "engine/runtime/services/strings.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/window.h"

using namespace plat;

namespace {

// A visible, captioned window with its system menu and both boxes; no sizing frame.
constexpr std::uint32_t kMainWindowStyle =
    WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// The activity stopwatch: restarted whenever the window loses the foreground or Alt is held, the
// application counts as active only once it has run past kSettleMs; it starts already settled.
constexpr std::int32_t kSettleMs = 200;
constexpr std::int32_t kStartActivityMs = 1000;
// An inactive application gives the processor back for this long each frame.
constexpr std::uint32_t kInactiveSleepMs = 4;
constexpr std::int16_t kKeyDownNow = static_cast<std::int16_t>(0x8000);
constexpr WPARAM kCommandIdMask = 0xFFFF;
constexpr WPARAM kSysCommandMask = 0xFFF0;  // the low four bits are the system's own

void Publish(const GUID& id, IUnknown* object) {
  if (IKInterfaceMng* mng = GetInterfaceMng()) mng->SetInstance(id, object);
}

}  // namespace

// ---- accelerator table ----

WINHAccel::~WINHAccel() { Destroy(); }

void WINHAccel::Destroy() {
  if (table_) DestroyAcceleratorTable(table_);
  table_ = nullptr;
}

bool WINHAccel::AddEntry(const Accel& entry) {
  const int count = table_ ? CopyAcceleratorTable(table_, nullptr, 0) : 0;
  std::vector<Accel> entries(static_cast<size_t>(count) + 1);
  if (count > 0) CopyAcceleratorTable(table_, entries.data(), count);
  Destroy();
  entries[static_cast<size_t>(count)] = entry;
  table_ = CreateAcceleratorTable(entries.data(), count + 1);
  return true;
}

// ---- the application ----

KivoApp::KivoApp() = default;

// Members are released in the reverse order of their declaration, which is the order the
// application's teardown wants (callback first, display last). The callback leaves the window
// first: it points at this object.
KivoApp::~KivoApp() {
  if (window_ && callback_) window_->RemoveCallback(callback_.Get());
}

HRESULT KivoApp::SetAppInfo(const AppStartParams* info, const WindowPlacement* placement) {
  if (info) info_ = *info;
  if (placement) placement_ = *placement;
  return S_OK;
}

HRESULT KivoApp::LoadConfig(const char* fileName) { return ::LoadConfig(info_, placement_, fileName); }
HRESULT KivoApp::SaveConfig(const char* fileName) { return ::SaveConfig(placement_, fileName); }

void KivoApp::ClampPlacement(int screenW, int screenH, int width, int height, int* x, int* y) {
  *x = std::min(std::max(*x, 0), screenW - width);
  *y = std::min(std::max(*y, 0), screenH - height);
}

void KivoApp::LoadModules() {
  KivoCPUID* cpu = KivoCPUID::Instance();
  const bool sse = info_.useSSE && cpu && (cpu->GetFeatures() & KivoCPUID::kSse) != 0;
  const char* names[] = {sse ? "blitcore_v2.dll" : "blitcore_v1.dll", "loader.dll", "sound.dll", "winpresent.dll",
                         "secure.dll"};
  IKInterfaceMng* mng = GetInterfaceMng();
  if (!mng) return;
  // Each file is loaded by its exact name: a folder read from config.cfg is never a pattern.
  for (const char* name : names) mng->LoadModule((KivoString(info_.moduleFolder.c_str()) + name).c_str());
}

void KivoApp::Initialize() {
  using namespace kivo_id;
  EnsureTrailingSeparator(info_.moduleFolder);
  timerResolution_ = 1;
  frameDeadline_ = TimeMs();  // the frame event starts signalled

  LoadModules();

  counter_ = KivoCreate<IKCounter>(CLSID_KivoCounter);
  if (counter_) {
    counter_->Init(0);
    // Set publishes the named instance as well.
    KivoIfSingleton<IKCounter>::Set(IID_BaseCounter, counter_.Get());
  }

  window_ = KivoCreate<IKWindow>(CLSID_KivoWindow);
  if (window_) {
    int x = placement_.x;
    int y = placement_.y;
    ClampPlacement(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), info_.width, info_.height, &x, &y);
    placement_.x = x;
    placement_.y = y;
    window_->Create(info_.c_str(), kMainWindowStyle, x, y, info_.width, info_.height, nullptr, nullptr, nullptr,
                    info_.className.c_str());
    callback_ = KivoCreateCallBack_mr5(this, &KivoApp::OnWindowMessage);
    window_->AddCallback(callback_.Get());
    Publish(IID_MainWindow, window_.Get());
  }

  accel_.Destroy();
  Accel altEnter;
  altEnter.fVirt = FVIRTKEY | FALT;
  altEnter.key = VK_RETURN;
  altEnter.cmd = kCmdToggle;
  accel_.AddEntry(altEnter);

  bgMng_ = KivoCreate<IKBgMng>(CLSID_KivoBgMng);
  if (bgMng_) Publish(IID_BgMng, bgMng_.Get());

  display_ = KivoCreate<IKDisplay>(CLSID_KivoDisplay);
  if (display_) {
    KivoDisplayStartup startup{window_.Get(), info_.width, info_.height, placement_.depth,
                               placement_.fullScreen ? 1 : 0, info_.width, info_.height, 32};
    display_->Initialize(startup);
    rootJob_.Assign(display_->GetRootJob());
    Publish(IID_Display, display_.Get());
  } else {
    // Without the presentation module the tree still runs, drawing nothing.
    rootJob_ = KivoCreate<IKRootJob>(CLSID_KivoRootJob);
  }
  if (rootJob_) Publish(IID_RootJob, rootJob_.Get());

  input_ = KivoCreate<IKInput>(CLSID_KivoInput);
  mouse_ = KivoCreate<IKMouse>(CLSID_KivoMouse);
  if (input_) Publish(IID_Input, input_.Get());
  if (mouse_) Publish(IID_Mouse, mouse_.Get());
  if (input_) input_->Attach(window_.Get());
  if (mouse_) mouse_->Attach(window_.Get());
  if (rootJob_) rootJob_->SetMouseInput(mouse_.Get(), input_.Get());

  StartSound();

  StartFonts();

  activity_ = std::make_unique<KivoTimeCounter>();
  activity_->Set(kStartActivityMs, 0);
}

// The three sound objects come from the sound module; without it they stay empty. They are set
// up and published only when the device exists.
void KivoApp::StartSound() {
  using namespace kivo_id;
  pcmDevice_ = KivoCreate<IKPcmDevice>(CLSID_PcmDevice);
  musicMng_ = KivoCreate<IKMusicMng>(CLSID_MusicMng);
  seMng_ = KivoCreate<IKSeMng>(CLSID_SeMng);
  if (!pcmDevice_) return;
  pcmDevice_->Initialize(window_.Get());
  if (musicMng_) musicMng_->Initialize(pcmDevice_.Get());
  if (seMng_) seMng_->Initialize(pcmDevice_.Get());
  Publish(IID_PcmDevice, pcmDevice_.Get());
  if (musicMng_) Publish(IID_MusicMng, musicMng_.Get());
  if (seMng_) Publish(IID_SeMng, seMng_.Get());
}

// One maker serves both the glyph requests and the font-set registry, which starts with the
// default main and ruby sets.
void KivoApp::StartFonts() {
  using namespace kivo_id;
  fontMaker_ = KivoCreate<IKFontMaker>(CLSID_KivoFontMaker);
  if (!fontMaker_) return;
  Publish(IID_FontMaker, fontMaker_.Get());
  Publish(IID_FontSetRegistry, fontMaker_.Get());
  RegisterDefaultFontSets(fontMaker_.Get());
}

bool KivoApp::WindowAlive() { return window_ && IsWindow(window_->GetHWND()); }

bool KivoApp::IsActive() {
  if (!window_ || !activity_) return false;
  return GetForegroundWindow() == window_->GetHWND() && window_->GetHWND() && activity_->Get() > kSettleMs;
}

KivoFrameSequence KivoApp::FrameSequence() {
  return KivoFrameSequence{counter_.Get(), mouse_.Get(), input_.Get(), display_.Get(), rootJob_.Get()};
}

bool KivoApp::DoFrame() {
  const KivoFrameSequence frame = FrameSequence();
  frame.AdvanceTime();
  if (WindowAlive()) {
    frame.ReadInput(IsActive());
    // Effects before music, so a duck set by an effect applies this frame.
    if (seMng_) seMng_->Update();
    if (musicMng_) musicMng_->Update();
  }
  const bool foreground = window_ && window_->GetHWND() && GetForegroundWindow() == window_->GetHWND();
  if ((!foreground || (GetAsyncKeyState(VK_MENU) & kKeyDownNow)) && activity_) activity_->Set(0, 0);

  frame.Present();
  if (!firstFramePresented_ && display_) {
    // Start-up is measured against this line: real time, so another program can line it up, and
    // the processor time spent so far, which a busy machine does not stretch.
    firstFramePresented_ = true;
    const std::uint64_t us = plat::WallClockMicros();
    const std::uint64_t cpu = plat::ProcessCpuMicros();
    char line[128];
    std::snprintf(line, sizeof line,
                  "[start] first frame presented at %" PRIu64 ".%06" PRIu64 " after %" PRIu64 ".%01" PRIu64
                  " ms of processor time\n",
                  us / 1000000u, us % 1000000u, cpu / 1000u, cpu % 1000u / 100u);
    plat::DebugWrite(line);
  }

  const bool active = IsActive();
  Sleep(active ? 0 : kInactiveSleepMs);

  if (WindowAlive()) {
    const std::uint32_t period = static_cast<std::uint32_t>(active ? activePeriod_ : inactivePeriod_);
    if (PumpMessages(frameDeadline_, accel_.Get()).quit) Quit(0);
    frameDeadline_ = TimeMs() + period;
    Sleep(0);
    if (counter_) counter_->SetPaused(false);
  }
  return CheckQuit();
}

void KivoApp::Finalize() {
  using namespace kivo_id;
  IKRootJob* root = rootJob_.Get();
  if (display_) {
    std::int32_t depth = placement_.depth;
    std::uint8_t full = placement_.fullScreen ? 1 : 0;
    display_->GetMode(nullptr, nullptr, &depth, &full);
    placement_.depth = depth;
    placement_.fullScreen = full != 0;
    root = display_->GetRootJob();
  }
  if (root) root->DetachAllJobs();
  const GUID withdrawn[] = {IID_Display, IID_RootJob,   IID_InputTimeSource, IID_MainWindow, IID_BgMng,
                            IID_Withdrawn, IID_Mouse,    IID_Input,           IID_PcmDevice,  IID_MusicMng,
                            IID_SeMng,     IID_FontSetRegistry, IID_FontMaker};
  for (const GUID& id : withdrawn) Publish(id, nullptr);
}

bool KivoApp::DisplayIsFullScreen() {
  std::uint8_t full = 0;
  if (display_) display_->GetMode(nullptr, nullptr, nullptr, &full);
  return full != 0;
}

void KivoApp::RequestMode(std::int32_t depth, bool fullScreen) {
  if (display_) display_->RequestMode(info_.width, info_.height, depth, fullScreen ? 1 : 0);
}

long KivoApp::OnWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM /*lParam*/, KivoWindowCallbackInfo& info) {
  switch (msg) {
    case WM_DESTROY:
      Quit(0);
      info.handled = true;
      break;
    case WM_MOVE:
      if (display_ && !DisplayIsFullScreen() && !IsIconic(hwnd) && !IsZoomed(hwnd)) {
        Rect r;
        if (GetWindowRect(hwnd, &r)) {
          placement_.x = r.left;
          placement_.y = r.top;
        }
      }
      break;
    case WM_SIZE:
      if (wParam == SIZE_MAXIMIZED) {
        if (display_ && !DisplayIsFullScreen()) PostMessage(hwnd, WM_COMMAND, kCmdFull32, 0);
        info.handled = true;
      }
      break;
    case WM_CLOSE: {
      info.handled = true;
      if (info_.closeConfirmation) {
        const std::string title = GetWindowText(hwnd);
        if (MessageBox(hwnd, "終了してもよろしいですか？", title.c_str(), MB_OKCANCEL) == IDCANCEL) break;
      }
      Quit(0);
      break;
    }
    case WM_ACTIVATEAPP:
      if (display_ && wParam == 0) {
        std::int32_t depth = 32;
        std::uint8_t full = 0;
        display_->GetMode(nullptr, nullptr, &depth, &full);
        if (full) RequestMode(depth, false);
      }
      break;
    case WM_COMMAND: {
      if (input_) input_->Suspend();
      const int cmd = static_cast<int>(wParam & kCommandIdMask);
      const bool full = DisplayIsFullScreen();
      if (cmd == kCmdFull16) RequestMode(16, true);
      if (cmd == kCmdFull32 || (cmd == kCmdToggle && !full)) RequestMode(32, true);
      if (cmd == kCmdWindow32 || (cmd == kCmdToggle && full)) RequestMode(32, false);
      break;
    }
    case WM_SYSCOMMAND:
      if ((wParam & kSysCommandMask) == SC_MAXIMIZE && display_ && !DisplayIsFullScreen()) {
        PostMessage(hwnd, WM_COMMAND, kCmdFull32, 0);
        info.handled = true;
      }
      break;
    default:
      break;
  }
  return 0;
}
