// The module's operator new and delete: through the program's interface manager once the entry
// has run, so any module can free what this one allocated and the reverse; the C heap before.
// The manager's Alloc and Free are malloc-compatible, so a block from before the entry may be
// freed through it. The version script keeps these definitions local to the module.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/runtime/object/interface_mng.h"

namespace {

void* RawAlloc(std::size_t bytes) {
  if (IKInterfaceMng* mng = GetInterfaceMng()) return mng->Alloc(bytes);  // throws std::bad_alloc
  if (void* p = std::malloc(bytes ? bytes : 1)) return p;
  throw std::bad_alloc();
}

void RawFree(void* block) {
  if (!block) return;
  if (IKInterfaceMng* mng = GetInterfaceMng())
    mng->Free(block);
  else
    std::free(block);
}

// Over-aligned blocks keep the raw address just below the aligned one.
void* AlignedAlloc(std::size_t bytes, std::align_val_t al) {
  const std::size_t align = static_cast<std::size_t>(al);
  if (bytes > SIZE_MAX - align - sizeof(void*)) throw std::bad_alloc();
  auto* raw = static_cast<unsigned char*>(RawAlloc(bytes + align + sizeof(void*)));
  const std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(raw + sizeof(void*)) + align - 1) & ~(align - 1);
  reinterpret_cast<void**>(aligned)[-1] = raw;
  return reinterpret_cast<void*>(aligned);
}

void AlignedFree(void* block) {
  if (block) RawFree(static_cast<void**>(block)[-1]);
}

template <class F>
void* NoThrow(F&& f) noexcept {
  try {
    return f();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t n) { return RawAlloc(n); }
void* operator new[](std::size_t n) { return RawAlloc(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return NoThrow([n] { return RawAlloc(n); }); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return NoThrow([n] { return RawAlloc(n); }); }
void operator delete(void* p) noexcept { RawFree(p); }
void operator delete[](void* p) noexcept { RawFree(p); }
void operator delete(void* p, std::size_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::size_t) noexcept { RawFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { RawFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { RawFree(p); }

void* operator new(std::size_t n, std::align_val_t a) { return AlignedAlloc(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AlignedAlloc(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return NoThrow([n, a] { return AlignedAlloc(n, a); });
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return NoThrow([n, a] { return AlignedAlloc(n, a); });
}
void operator delete(void* p, std::align_val_t) noexcept { AlignedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { AlignedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { AlignedFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { AlignedFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { AlignedFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { AlignedFree(p); }
