/*
 * Counts references through a holder record shared by all copies. AttachHolder starts it at one
 * strong and one total reference. Share adds one, which is strong unless either side is weak.
 * MoveFrom passes one over without counting, and Release drops one.
 */
#include "engine/runtime/object/ref_ptr.h"

void ref_ptr_base::AttachHolder(ref_object_base* holder, bool owns) {
  delete holder_;  // callers attach only to an empty pointer
  holder_ = holder;
  holder_->strong = 1;
  holder_->total = 1;
  holder_->owns = owns;
  cached_ = holder_->total > 0 ? holder_->GetObject() : nullptr;
  weak_ = false;
}

void ref_ptr_base::Release() {
  if (!holder_) return;
  // A weak copy counts only in total. With one strong and one weak copy (strong 1, total 2),
  // releasing the strong one destroys an owned object but keeps the holder for the weak copy.
  if (!weak_ && holder_->strong > 0) --holder_->strong;
  --holder_->total;
  ref_object_base* h = holder_;
  if (h->strong == 0 && h->owns) h->DestroyObject();
  if (h->total == 0) delete h;
  cached_ = nullptr;
  holder_ = nullptr;
  weak_ = false;
}

void ref_ptr_base::Share(const ref_ptr_base& src, bool weak) {
  if (!src.cached_) {
    // A source with nothing cached and no live object leaves this pointer empty, with no count
    // added.
    if (!src.holder_ || src.holder_->total <= 0 || !src.holder_->GetObject()) {
      cached_ = nullptr;
      holder_ = nullptr;
      weak_ = false;
      return;
    }
  }
  cached_ = src.cached_;
  holder_ = src.holder_;
  weak_ = weak || src.weak_;
  if (holder_) {
    if (!weak_) ++holder_->strong;
    ++holder_->total;
  }
}

void ref_ptr_base::MoveFrom(ref_ptr_base& src) noexcept {
  if (this == &src) return;
  Release();
  cached_ = src.cached_;
  holder_ = src.holder_;
  weak_ = src.weak_;
  src.cached_ = nullptr;
  src.holder_ = nullptr;
  src.weak_ = false;
}

void* ref_ptr_base::GetRaw() const {
  if (cached_) return cached_;
  if (holder_ && holder_->total > 0) return holder_->GetObject();
  return nullptr;
}

void* ref_ptr_base::GetPointerRaw() {
  if (cached_) return cached_;
  cached_ = (holder_ && holder_->total > 0) ? holder_->GetObject() : nullptr;
  return cached_;
}

IUnknown** ref_ptr_base::ReceivePointer() {
  Release();
  auto* holder = new com_ref_object(nullptr);
  AttachHolder(holder, true);
  // The caller writes the interface pointer into this slot, and the owning holder releases it
  // later.
  return &holder->object;
}
