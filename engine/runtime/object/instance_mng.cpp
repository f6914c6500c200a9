/*
 * Keeps one reference to each registered container in the list, with each container listed at most
 * once. Remove and ClearAll call the container's Drop before the list's reference goes, and
 * ClearAll works from the newest entry back.
 */
#include "engine/runtime/object/instance_mng.h"

HRESULT KivoInstanceMng::Add(IKInstance* container) {
  Remove(container);
  if (container) list_.emplace_back(container);
  return S_OK;
}

HRESULT KivoInstanceMng::Remove(IKInstance* container) {
  for (auto it = list_.begin(); it != list_.end(); ++it) {
    if (it->Get() == container) {
      ref_ptr<IKInstance> keep = *it;  // Drop may release the slot's reference too
      container->Drop();
      list_.erase(it);
      break;
    }
  }
  return S_OK;
}

HRESULT KivoInstanceMng::ClearAll() {
  while (!list_.empty()) {
    ref_ptr<IKInstance> last = list_.back();
    last->Drop();
    list_.pop_back();
  }
  return S_OK;
}
