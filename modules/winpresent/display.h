#pragma once
// KivoDisplay: puts frames on the game's window. It owns the root of the job tree, applies mode
// requests (windowed, or the desktop's full screen) at the next present, listens to the window's
// paint and move messages through a hook, and copies what changed in each frame to the window
// through the platform's window painter.
#include <cstdint>

#include "engine/interfaces/display.h"
#include "engine/interfaces/job.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "modules/winpresent/display_mode.h"
#include "modules/winpresent/scene_fader.h"

class KivoDisplay final : public KivoRefObject<IKDisplay> {
 public:
  KivoDisplay() = default;
  ~KivoDisplay() override;

  HRESULT Initialize(KivoDisplayStartup startup) override;
  HRESULT RequestMode(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                      std::uint8_t fullScreen) override;
  HRESULT SetScreenSize(std::int32_t width, std::int32_t height, std::int32_t depth) override;
  HRESULT SetViewRect(const KivoRect* view) override;
  HRESULT GetViewRect(KivoRect* view) override;
  HRESULT GetMode(std::int32_t* width, std::int32_t* height, std::int32_t* bitsPerPixel,
                  std::uint8_t* fullScreen) override;
  HRESULT GetScreenSize(std::int32_t* width, std::int32_t* height, std::int32_t* depth) override;
  HRESULT Invalidate(const KivoRect* rect) override;
  IKWindow* GetWindow() override { return window_.Get(); }
  HRESULT CopyFrame(IKBg* destination) override;
  HRESULT Present(std::uint8_t runJobs) override;
  IKRootJob* GetRootJob() override { return root_.Get(); }
  IKDrawTarget* GetDrawTarget() override;
  IKSceneFader* GetSceneFader() override { return fader_.Get(); }

  // The window hook.
  long OnWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, KivoWindowCallbackInfo& info);
  // Switches the window to the requested mode; E_FAIL when no display mode qualifies or the
  // system refuses, after putting the window back in its windowed form.
  HRESULT ApplyMode(const DisplayMode& requested, const DisplayMode& current);

  // State the tests look at.
  bool ModeChangePending() const { return pending_ != 0; }
  bool IsInvalid() const { return invalid_ != 0; }
  bool IsWholeInvalid() const { return wholeInvalid_ != 0; }
  const KivoRect& InvalidRect() const { return invalidRect_; }
  const DisplayMode& CurrentMode() const { return current_; }

 private:
  HWND Hwnd() const;
  void PumpWindowMessages();
  void PlaceWindowed(const DisplayMode& requested);
  void ApplyRequestedMode();
  void Paint();

  DisplayMode current_;
  DisplayMode requested_;
  std::uint8_t pending_ = 0;
  ScreenLayout currentLayout_;
  ScreenLayout requestedLayout_;
  KivoRect appliedView_ = {0, 0, 0, 0};
  KivoRect view_ = {0, 0, 0, 0};
  ref_ptr<IKWindowCallback> hook_;
  ref_ptr<IKRootJob> root_;
  ref_ptr<KivoSceneFader> fader_;
  std::uint8_t invalid_ = 0;
  std::uint8_t wholeInvalid_ = 0;
  KivoRect invalidRect_ = {0, 0, 0, 0};
  ref_ptr<IKWindow> window_;
  std::uint32_t savedExStyle_ = 0;
  std::uint32_t savedStyle_ = 0;
};
