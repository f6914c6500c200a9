// Fibers over ucontext with mmap'd stacks. Under AddressSanitizer every switch is announced, so
// the sanitizer follows the stack change instead of reporting false overflows.
#include "platform/fiber.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define KIVO_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIVO_FIBER_ASAN 1
#endif
#endif

#ifdef KIVO_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace plat {

struct Fiber {
  ucontext_t context{};
  FiberEntry entry = nullptr;
  void* param = nullptr;
  void* mapping = nullptr;  // guard page + stack; null for the thread's own fiber
  std::size_t mappingSize = 0;
  // Stack bounds for the sanitizer; learnt on the first switch away for the thread's own fiber.
  const void* stackBottom = nullptr;
  std::size_t stackSize = 0;
};

namespace {

thread_local Fiber* tlsThreadFiber = nullptr;
thread_local Fiber* tlsCurrent = nullptr;
thread_local Fiber* tlsSwitchedFrom = nullptr;

std::size_t PageSize() {
  const long p = sysconf(_SC_PAGESIZE);
  return p > 0 ? static_cast<std::size_t>(p) : 4096;
}

void FinishSwitch([[maybe_unused]] void* fakeStack) {
#ifdef KIVO_FIBER_ASAN
  Fiber* from = tlsSwitchedFrom;
  const void* bottom = nullptr;
  std::size_t size = 0;
  __sanitizer_finish_switch_fiber(fakeStack, &bottom, &size);
  if (from && !from->mapping) {
    from->stackBottom = bottom;
    from->stackSize = size;
  }
#endif
}

// makecontext passes int arguments only: the fiber pointer travels as two halves.
void Trampoline(unsigned hi, unsigned lo) {
  auto* self = reinterpret_cast<Fiber*>((static_cast<std::uintptr_t>(hi) << 32) | lo);
  FinishSwitch(nullptr);
  self->entry(self->param);
  // An entry must switch away for good; returning would end the thread.
  std::fputs("plat::Fiber: entry function returned\n", stderr);
  std::abort();
}

}  // namespace

Fiber* ConvertThreadToFiber() {
  if (!tlsThreadFiber) {
    tlsThreadFiber = new Fiber();
    tlsCurrent = tlsThreadFiber;
  }
  return tlsThreadFiber;
}

Fiber* GetCurrentFiber() { return tlsCurrent ? tlsCurrent : ConvertThreadToFiber(); }

Fiber* CreateFiber(std::size_t stackSize, FiberEntry entry, void* param) {
  if (!entry) return nullptr;
  ConvertThreadToFiber();
  const std::size_t page = PageSize();
  if (stackSize > (std::size_t{1} << 30)) return nullptr;
  const std::size_t wanted = stackSize < kFiberMinStack ? kFiberMinStack : stackSize;
  const std::size_t size = (wanted + page - 1) / page * page;
  const std::size_t total = size + page;
  void* mem = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mem == MAP_FAILED) return nullptr;
  // The stack grows down: the lowest page is the guard.
  if (mprotect(mem, page, PROT_NONE) != 0) {
    munmap(mem, total);
    return nullptr;
  }
  auto* f = new Fiber();
  f->entry = entry;
  f->param = param;
  f->mapping = mem;
  f->mappingSize = total;
  f->stackBottom = static_cast<char*>(mem) + page;
  f->stackSize = size;
  if (getcontext(&f->context) != 0) {
    munmap(mem, total);
    delete f;
    return nullptr;
  }
  f->context.uc_stack.ss_sp = static_cast<char*>(mem) + page;
  f->context.uc_stack.ss_size = size;
  f->context.uc_link = nullptr;
  const auto bits = reinterpret_cast<std::uintptr_t>(f);
  makecontext(&f->context, reinterpret_cast<void (*)()>(&Trampoline), 2,
              static_cast<unsigned>(bits >> 32), static_cast<unsigned>(bits & 0xFFFFFFFFu));
  return f;
}

void SwitchToFiber(Fiber* to, [[maybe_unused]] bool final) {
  Fiber* from = GetCurrentFiber();
  if (!to || to == from) return;
  tlsCurrent = to;
  tlsSwitchedFrom = from;
#ifdef KIVO_FIBER_ASAN
  void* fake = nullptr;
  // A fiber leaving for good hands null, so the sanitizer drops its fake stack.
  __sanitizer_start_switch_fiber(final ? nullptr : &fake, to->stackBottom, to->stackSize);
  swapcontext(&from->context, &to->context);
  FinishSwitch(fake);
#else
  swapcontext(&from->context, &to->context);
#endif
}

void DeleteFiber(Fiber* fiber) {
  if (!fiber || fiber == tlsThreadFiber || fiber == tlsCurrent) return;
  if (fiber->mapping) munmap(fiber->mapping, fiber->mappingSize);
  delete fiber;
}

std::size_t GetFiberStackSize(const Fiber* fiber) {
  return fiber && fiber->mapping ? fiber->stackSize : 0;
}

}  // namespace plat
