#pragma once
// KivoMicroThread: a cooperative routine on a fiber of the main thread. The frame code resumes
// it, it runs until it yields or ends, and control comes back. An exception other than the quit
// one leaving the routine is carried back and rethrown from Resume on the resumer's stack.
#include <cstdint>
#include <exception>

#include "engine/interfaces/job.h"
#include "engine/runtime/object/exception.h"
#include "engine/runtime/object/kivo_object.h"
#include "engine/runtime/object/ref_ptr.h"

namespace plat {
struct Fiber;
}

class KivoMicroThread : public KivoObject {
 public:
  // Thrown inside the routine to unwind it when a quit is requested.
  class KIVO_VISIBLE KivoMicroThreadQuitException : public KivoException {
   public:
    KivoMicroThreadQuitException() : KivoException(0) {}
  };

  static constexpr std::uint32_t kDefaultStackSize = 32768;

  explicit KivoMicroThread(std::uint32_t stackSize = kDefaultStackSize);
  ~KivoMicroThread() override;  // never throws
  virtual HRESULT Body();       // the routine when no body holder is set

  HRESULT Reset(IKFunctionContainer* body, std::uint32_t stackSize);
  bool Resume();
  void Yield();
  void Quit();

  bool IsFinished() const { return finished_; }
  bool IsQuitRequested() const { return quit_; }

 private:
  static void Entry(void* param);

  ref_ptr<IKFunctionContainer> body_;
  std::uint32_t stackSize_;
  bool outside_ = false;
  bool finished_ = true;
  bool quit_ = false;
  plat::Fiber* fiber_ = nullptr;
  plat::Fiber* resumer_ = nullptr;
  std::exception_ptr error_;
};
