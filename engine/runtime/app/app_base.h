#pragma once
// The application base: the run protocol and the quit request. A quit travels as
// KivoAppQuitException out of the frame step that sees it, through every nested wait, to Run.
#include "engine/interfaces/app.h"
#include "engine/runtime/object/exception.h"
#include "engine/runtime/object/ref_count.h"

class KivoAppBase : public KivoPlainRefObject<IKApp> {
 public:
  HRESULT Run() override;
  bool IsRunning() override { return running_; }
  bool IsActive() override { return true; }
  bool DoFrame() override { return CheckQuit(); }
  void Quit(std::int32_t) override { quit_ = true; }
  void SetAppFlag(bool flag) override { appFlag_ = flag; }
  bool GetAppFlag() override { return appFlag_; }
  void Initialize() override {}
  void Finalize() override {}
  void Main() override {}

  // Throws KivoAppQuitException when a quit was requested; otherwise false.
  bool CheckQuit();
  bool IsQuitRequested() const { return quit_; }

 private:
  bool running_ = false;
  bool appFlag_ = true;
  bool quit_ = false;
};
