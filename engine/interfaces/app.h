#pragma once
// The running application and the registry through which modal loops find it. Main thread only.
// A quit travels as KivoAppQuitException from the frame step that sees it, through every nested
// wait, to Run.
#include <cstdint>

#include "engine/interfaces/unknown.h"

struct IKApp : IUnknown {
  // Registers the application as the running one (a running one before it is asked to quit),
  // then Initialize, Main and Finalize; a quit leaving Main ends it normally. S_OK.
  virtual HRESULT Run() = 0;
  virtual bool IsRunning() = 0;
  // In the foreground and settled (the engine's application: its window in front for over 200 ms).
  virtual bool IsActive() = 0;
  // One frame, now (the engine's application: input, presentation with the job tree, the message
  // pump and pacing); throws KivoAppQuitException once a quit was requested, else false.
  virtual bool DoFrame() = 0;
  // Only records the request (the code is not kept); the next DoFrame throws.
  virtual void Quit(std::int32_t code) = 0;
  // A flag kept for the game (true at start).
  virtual void SetAppFlag(bool flag) = 0;
  virtual bool GetAppFlag() = 0;
  // Run's steps, for the derived application.
  virtual void Initialize() = 0;
  virtual void Finalize() = 0;
  virtual void Main() = 0;
};

struct IKAppManager : IUnknown {
  // Holds the application (a reference added) in place of the one before; null lets go. S_OK.
  virtual HRESULT SetApp(IKApp* app) = 0;
  // Lent without a reference; null when no application is registered.
  virtual IKApp* GetApp() = 0;
};
