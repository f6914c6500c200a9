#pragma once
// The running application and the registry through which modal loops find it.
#include <cstdint>

#include "engine/interfaces/unknown.h"

struct IKApp : IUnknown {
  virtual HRESULT Run() = 0;
  virtual bool IsRunning() = 0;
  virtual bool IsActive() = 0;
  // One frame; throws KivoAppQuitException once a quit was requested.
  virtual bool DoFrame() = 0;
  virtual void Quit(std::int32_t code) = 0;
  virtual void SetAppFlag(bool flag) = 0;
  virtual bool GetAppFlag() = 0;
  virtual void Initialize() = 0;
  virtual void Finalize() = 0;
  virtual void Main() = 0;
};

struct IKAppManager : IUnknown {
  virtual HRESULT SetApp(IKApp* app) = 0;
  // Lent without a reference; null when no application is registered.
  virtual IKApp* GetApp() = 0;
};
