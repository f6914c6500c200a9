#pragma once
// The application manager: a named service through which any code steps the running application.
#include "engine/interfaces/app.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoAppManager final : public KivoRefObject<IKAppManager> {
 public:
  ~KivoAppManager() override;
  HRESULT SetApp(IKApp* app) override;
  IKApp* GetApp() override { return app_.Get(); }

  // The running application (lent), or null.
  static IKApp* GetCurrentApp();

 private:
  ref_ptr<IKApp> app_;
};

HRESULT RegisterRunningApp(IKApp* app);
// Drops the registered application, if the manager was ever found.
void UnregisterRunningApp();

// One frame of the running application. Throws KivoAppQuitException when none runs, so that a
// wait loop outside a run unwinds as on quit.
bool StepFrame();
// Steps frames until a fresh stopwatch has counted at least ms milliseconds.
void WaitMs(std::int32_t ms);
