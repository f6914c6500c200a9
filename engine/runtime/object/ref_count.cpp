/*
 * Reports to the manager's tracker when a count rises from 0 and when it falls to 0, passing the
 * object's address; with no manager or tracker only the count changes.
 */
#include "engine/runtime/object/ref_count.h"

#include "engine/interfaces/diagnostics.h"
#include "engine/runtime/object/interface_mng.h"

namespace {

IKIfDebug* Tracker() {
  IKInterfaceMng* mng = GetInterfaceMng();
  return mng ? mng->GetIfDebug() : nullptr;
}

}  // namespace

std::int32_t KivoRefCount::AddRef() {
  if (count_ == 0) {
    if (IKIfDebug* t = Tracker()) t->OnCreate(reinterpret_cast<KivoTrackId>(this));
  }
  return ++count_;
}

std::int32_t KivoRefCount::Release() {
  const std::int32_t n = --count_;
  if (n == 0) {
    if (IKIfDebug* t = Tracker()) t->OnRelease(reinterpret_cast<KivoTrackId>(this));
  }
  return n;
}
