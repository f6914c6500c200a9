#pragma once
// Keeps a modal window in the job tree for one scope: on the way out, however it is left (the
// quit exception included), the window is detached and let go, so no dialog stays behind in the
// root job after an unwinding.
#include <utility>

#include "engine/interfaces/job.h"
#include "engine/runtime/object/ref_ptr.h"

template <class W>
class WindowGuard {
 public:
  explicit WindowGuard(ref_ptr<W> window) : window_(std::move(window)) {}
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;
  ~WindowGuard() {
    if (window_) window_->Detach();
  }
  W* operator->() const { return window_.Get(); }
  W* Get() const { return window_.Get(); }

 private:
  ref_ptr<W> window_;
};
