#pragma once
// The display that puts frames on the window, and its scene fader.
//
// Contract
// - Main thread only. The display owns the root job of the job tree (made by its first Present)
//   and the scene fader; GetWindow, GetRootJob, GetDrawTarget and GetSceneFader lend pointers
//   without a reference.
// - Requests are queued: RequestMode, SetScreenSize, SetViewRect and Invalidate are stored and
//   take effect in the next Present, which acts now and always answers 0. Window paint messages
//   only invalidate; painting happens in Present.
// - A failed display-mode change is not reported: the requested mode counts as applied.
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
// The caller steps frames between the calls: Begin, a frame, rebuild the scene, Start, then
// frames while IsBusy.
struct IKSceneFader : IUnknown {
  // Puts an effector on top of the job tree (queued like any addition): the picture drawn in the
  // next frame then stays on screen while the tree beneath is rebuilt. Nothing while a
  // transition runs or when the display has no root job yet.
  virtual HRESULT Begin() = 0;
  // Holds the transition (a reference added) and plays it over durationMs from the frames that
  // follow; the effector leaves the tree when it ends. Nothing without a preceding Begin.
  virtual HRESULT Start(IKFaderPlugin* transition, std::int32_t durationMs) = 0;
  // Detaches the effector now, ending any transition.
  virtual HRESULT Stop() = 0;
  virtual bool IsActive() = 0;  // between Begin and Start
  virtual bool IsBusy() = 0;    // while a transition's effector is in the tree
  virtual ~IKSceneFader() = default;
};

struct IKDisplay : IUnknown {
  // Called once: holds the record's window (a reference added) or makes its own, hooks its
  // messages, requests the record's mode and screen, and presents once, which makes the root job
  // and the scene fader and applies the mode. Answers that present's result.
  virtual HRESULT Initialize(KivoDisplayStartup startup) = 0;
  // Applied by the next Present.
  virtual HRESULT RequestMode(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                              std::uint8_t fullScreen) = 0;
  // The logical screen (the back buffer); the next Present resizes the root job's draw target and
  // replaces the scene fader.
  virtual HRESULT SetScreenSize(std::int32_t width, std::int32_t height, std::int32_t depth) = 0;
  // The part of the back buffer shown in the window; a change repaints the whole window at the
  // next Present.
  virtual HRESULT SetViewRect(const KivoRect* view) = 0;  // null: the whole logical screen
  virtual HRESULT GetViewRect(KivoRect* view) = 0;
  // The requested mode; each output may be null.
  virtual HRESULT GetMode(std::int32_t* width, std::int32_t* height, std::int32_t* bitsPerPixel,
                          std::uint8_t* fullScreen) = 0;
  // The current logical screen; each output may be null.
  virtual HRESULT GetScreenSize(std::int32_t* width, std::int32_t* height, std::int32_t* depth) = 0;
  // Adds to the area the next Present repaints; null: the whole screen.
  virtual HRESULT Invalidate(const KivoRect* rect) = 0;
  virtual IKWindow* GetWindow() = 0;
  // Copies the frame's last target image (size, pixels, alpha mode; a transition's own layer while
  // one runs) into destination, now. E_FAIL without a root job's draw target.
  virtual HRESULT CopyFrame(IKBg* destination) = 0;
  // One frame, now: applies a screen change, runs the job tree's frame when runJobs is set,
  // applies a requested mode, and copies what changed (and what was invalidated) to the window.
  virtual HRESULT Present(std::uint8_t runJobs) = 0;
  virtual IKRootJob* GetRootJob() = 0;        // null before the first Present
  virtual IKDrawTarget* GetDrawTarget() = 0;  // the root job's GetDrawTarget; null without one
  virtual IKSceneFader* GetSceneFader() = 0;
  virtual ~IKDisplay() = default;
};
