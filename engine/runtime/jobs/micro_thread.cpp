#include "engine/runtime/jobs/micro_thread.h"

#include "engine/runtime/services/output.h"
#include "platform/fiber.h"

KivoMicroThread::KivoMicroThread(std::uint32_t stackSize) : stackSize_(stackSize) { Reset(nullptr, stackSize); }

KivoMicroThread::~KivoMicroThread() {
  if (!finished_) {
    if (!outside_) {
      // Destroyed from inside its own routine: the stack we are running on cannot be freed, and
      // a destructor must not throw. The fiber is abandoned.
      SystemError("%s", "KivoMicroThread::~KivoMicroThread 実行中のルーチンの中から破棄されました");
      fiber_ = nullptr;
    } else {
      quit_ = true;
      try {
        Resume();
      } catch (...) {
        SystemError("%s", "KivoMicroThread::~KivoMicroThread 終了中のルーチンが例外を投げました");
      }
      if (fiber_) plat::DeleteFiber(fiber_);
      fiber_ = nullptr;
    }
  }
  body_.Release();
}

HRESULT KivoMicroThread::Body() { return S_OK; }

HRESULT KivoMicroThread::Reset(IKFunctionContainer* body, std::uint32_t stackSize) {
  if (!finished_) Quit();
  stackSize_ = stackSize;
  body_.Assign(body);
  return S_OK;
}

void KivoMicroThread::Entry(void* param) {
  auto* self = static_cast<KivoMicroThread*>(param);
  self->finished_ = false;
  try {
    if (self->body_)
      self->body_->Call();
    else
      self->Body();
  } catch (const KivoMicroThreadQuitException&) {
    // the routine was asked to end
  } catch (...) {
    // Exceptions cannot cross fibers: carry it back to the resumer.
    self->error_ = std::current_exception();
  }
  self->finished_ = true;
  plat::SwitchToFiber(self->resumer_, true);
}

bool KivoMicroThread::Resume() {
  if (!finished_ && !outside_) {
    SystemError("%s", "KivoMicroThread::Resume 実行中のルーチンからは再開できません");
    return true;
  }
  plat::ConvertThreadToFiber();
  if (finished_ && quit_) return false;  // a quit thread stays quit
  if (!fiber_) {
    fiber_ = plat::CreateFiber(stackSize_, &KivoMicroThread::Entry, this);
    if (!fiber_) {
      SystemError("%s", "KivoMicroThread::Resume ファイバーを作成できません");
      return false;
    }
  }
  resumer_ = plat::GetCurrentFiber();
  outside_ = false;
  plat::SwitchToFiber(fiber_);
  outside_ = true;
  if (finished_) {
    plat::DeleteFiber(fiber_);
    fiber_ = nullptr;
  }
  if (error_) {
    std::exception_ptr e = error_;
    error_ = nullptr;
    std::rethrow_exception(e);
  }
  return !finished_;
}

void KivoMicroThread::Yield() {
  if (finished_ || outside_) return;  // not called from inside the routine
  if (quit_) throw KivoMicroThreadQuitException();
  outside_ = true;
  plat::SwitchToFiber(resumer_);
  if (quit_) throw KivoMicroThreadQuitException();
}

void KivoMicroThread::Quit() {
  if (finished_) return;
  quit_ = true;
  if (!outside_) throw KivoMicroThreadQuitException();
  Resume();  // the pending Yield throws and the routine unwinds
  if (fiber_) {
    plat::DeleteFiber(fiber_);
    fiber_ = nullptr;
  }
}
