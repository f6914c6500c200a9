#pragma once
// The display that puts frames on the window, and its scene fader. Operations in table order.
#include <cstdint>

#include "engine/interfaces/geometry.h"
#include "engine/interfaces/unknown.h"

struct IKBg;
struct IKDrawTarget;
struct IKFaderPlugin;
struct IKRootJob;
struct IKWindow;

// Start-up record of Initialize, passed by value.
struct KivoDisplayStartup {
  IKWindow* window;             // null: the display makes its own
  std::int32_t width, height;   // client area
  std::int32_t bitsPerPixel;
  std::int32_t fullScreen;
  std::int32_t screenWidth, screenHeight, screenDepth;  // logical screen (the back buffer)
};

// Whole-screen transitions: keeps the current picture, then plays a plug-in to the new scene.
struct IKSceneFader : IUnknown {
  virtual HRESULT Begin() = 0;
  virtual HRESULT Start(IKFaderPlugin* transition, std::int32_t durationMs) = 0;
  virtual HRESULT Stop() = 0;
  virtual bool IsActive() = 0;  // between Begin and Start
  virtual bool IsBusy() = 0;    // while a transition's effector is in the tree
  virtual ~IKSceneFader() = default;
};

struct IKDisplay : IUnknown {
  virtual HRESULT Initialize(KivoDisplayStartup startup) = 0;
  // Applied by the next Present.
  virtual HRESULT RequestMode(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                              std::uint8_t fullScreen) = 0;
  virtual HRESULT SetScreenSize(std::int32_t width, std::int32_t height, std::int32_t depth) = 0;
  virtual HRESULT SetViewRect(const KivoRect* view) = 0;  // null: the whole logical screen
  virtual HRESULT GetViewRect(KivoRect* view) = 0;
  // The requested mode; each output may be null.
  virtual HRESULT GetMode(std::int32_t* width, std::int32_t* height, std::int32_t* bitsPerPixel,
                          std::uint8_t* fullScreen) = 0;
  // The current logical screen; each output may be null.
  virtual HRESULT GetScreenSize(std::int32_t* width, std::int32_t* height, std::int32_t* depth) = 0;
  virtual HRESULT Invalidate(const KivoRect* rect) = 0;  // null: the whole screen
  virtual IKWindow* GetWindow() = 0;                      // lent
  virtual HRESULT CopyFrame(IKBg* destination) = 0;
  virtual HRESULT Present(std::uint8_t runJobs) = 0;
  virtual IKRootJob* GetRootJob() = 0;      // lent; null before the first Present
  virtual IKDrawTarget* GetDrawTarget() = 0;  // the root job's frame target, lent
  virtual IKSceneFader* GetSceneFader() = 0;  // lent
  virtual ~IKDisplay() = default;
};
