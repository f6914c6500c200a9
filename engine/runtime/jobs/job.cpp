#include "engine/runtime/jobs/job.h"

#include "engine/runtime/jobs/micro_thread.h"
#include "engine/runtime/services/output.h"

KivoJob::KivoJob() { base_.SetOwner(this); }

KivoJob::~KivoJob() {
  // Unwind a suspended routine while this object is still whole; its locals may point at it.
  try {
    base_.QuitThread();
  } catch (...) {
    SystemError("%s", "KivoJob::~KivoJob マイクロスレッドの終了中に例外が発生しました");
  }
}

std::int32_t KivoJob::Release() {
  const std::int32_t n = ref_.Release();
  if (n == 0)
    delete this;
  else
    base_.OwnerReleased(n);
  return n;
}
