#pragma once
// The engine's application: loads the modules, publishes every service, opens the window and the
// display, and runs one frame per DoFrame (input, presentation with the job tree, the message pump
// and pacing). The game's application derives from it and supplies Main.
#include <cstdint>
#include <memory>

#include "engine/interfaces/bg_mng.h"
#include "engine/interfaces/counter.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/input.h"
#include "engine/interfaces/job.h"
#include "engine/interfaces/sound.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/app/app_base.h"
#include "engine/runtime/app/frame_sequence.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/services/counter.h"
#include "engine/runtime/object/ref_ptr.h"

// The accelerator table, grown one entry at a time.
class WINHAccel {
 public:
  WINHAccel() = default;
  WINHAccel(const WINHAccel&) = delete;
  WINHAccel& operator=(const WINHAccel&) = delete;
  virtual ~WINHAccel();

  bool AddEntry(const plat::Accel& entry);
  void Destroy();
  HACCEL Get() const { return table_; }

 private:
  HACCEL table_ = nullptr;
};

class KivoApp : public KivoAppBase {
 public:
  // Window commands.
  static constexpr int kCmdFull16 = 10000;
  static constexpr int kCmdFull32 = 10002;
  static constexpr int kCmdWindow32 = 10003;
  static constexpr int kCmdToggle = 10004;

  KivoApp();
  ~KivoApp() override;

  bool IsActive() override;
  bool DoFrame() override;
  void Initialize() override;
  void Finalize() override;

  HRESULT SetAppInfo(const AppStartParams* info, const WindowPlacement* placement);
  HRESULT LoadConfig(const char* fileName = "config.cfg");
  HRESULT SaveConfig(const char* fileName = "config.cfg");
  long OnWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, KivoWindowCallbackInfo& info);

  // The frame periods (ms) of the active and the inactive window; 0 ends a frame at once.
  void SetFramePeriods(std::int32_t activeMs, std::int32_t inactiveMs) {
    activePeriod_ = activeMs;
    inactivePeriod_ = inactiveMs;
  }
  std::int32_t ActiveFramePeriod() const { return activePeriod_; }
  std::int32_t InactiveFramePeriod() const { return inactivePeriod_; }
  const AppStartParams& AppInfo() const { return info_; }
  const WindowPlacement& Placement() const { return placement_; }
  IKWindow* Window() { return window_.Get(); }
  IKDisplay* Display() { return display_.Get(); }
  IKRootJob* RootJob() { return rootJob_.Get(); }
  IKInput* Input() { return input_.Get(); }
  IKMouse* Mouse() { return mouse_.Get(); }
  IKPcmDevice* PcmDevice() { return pcmDevice_.Get(); }
  IKMusicMng* MusicMng() { return musicMng_.Get(); }
  IKSeMng* SeMng() { return seMng_.Get(); }

  // The services one frame steps, in the application's order.
  KivoFrameSequence FrameSequence();

  // Where the placement lands on a screen of the given size.
  static void ClampPlacement(int screenW, int screenH, int width, int height, int* x, int* y);

 protected:
  // The module files in load order for this start (folder + name).
  void LoadModules();

 private:
  bool WindowAlive();
  void StartSound();
  void StartFonts();
  bool DisplayIsFullScreen();
  void RequestMode(std::int32_t depth, bool fullScreen);

  ref_ptr<IKDisplay> display_;
  ref_ptr<IKRootJob> rootJob_;
  ref_ptr<IKCounter> counter_;
  ref_ptr<IKWindow> window_;
  ref_ptr<IKBgMng> bgMng_;
  ref_ptr<IKInput> input_;
  ref_ptr<IKMouse> mouse_;
  // Empty without the sound module; released before the mouse, the music and effects first.
  ref_ptr<IKPcmDevice> pcmDevice_;
  ref_ptr<IKMusicMng> musicMng_;
  ref_ptr<IKSeMng> seMng_;
  // Released before the sound objects.
  ref_ptr<IKFontMaker> fontMaker_;
  std::int32_t activePeriod_ = 5;
  std::int32_t inactivePeriod_ = 20;
  WINHAccel accel_;
  AppStartParams info_;
  WindowPlacement placement_;
  std::unique_ptr<KivoTimeCounter> activity_;
  ref_ptr<IKWindowCallback> callback_;
  // The frame event as a deadline on the millisecond clock: signalled once TimeMs reaches it.
  std::uint32_t frameDeadline_ = 0;
  bool firstFramePresented_ = false;
  std::int32_t timerResolution_ = 0;
};
