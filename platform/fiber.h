#pragma once
// Cooperative fibers on the calling thread. A fiber runs until it switches to another one; there
// is no preemption. The thread itself becomes a fiber on first use (ConvertThreadToFiber).
//
// Contract: an entry function must never return; it ends by switching away for the last time
// (final = true) and is then deleted by another fiber. Exceptions must not leave an entry
// function. Stacks are mapped with an unreadable guard page below them, so an overflow faults
// instead of corrupting memory. Fibers belong to the thread that made them.
#include <cstddef>

#include "platform/export.h"

namespace plat {

struct Fiber;
using FiberEntry = void (*)(void* param);

// Smallest stack a fiber gets: C library formatting alone needs far more than 32 KB.
constexpr std::size_t kFiberMinStack = 256 * 1024;

// The calling thread's own fiber, created on first use.
PLAT_API Fiber* ConvertThreadToFiber();
// The fiber running now (the thread's fiber when no other was switched to).
PLAT_API Fiber* GetCurrentFiber();
// A new fiber that will run entry(param) when first switched to; null when no stack can be mapped.
// stackSize is raised to kFiberMinStack and rounded up to whole pages.
PLAT_API Fiber* CreateFiber(std::size_t stackSize, FiberEntry entry, void* param);
// Switches to another fiber of this thread; returns when something switches back. final marks
// the last switch away from a fiber whose entry has ended its work.
PLAT_API void SwitchToFiber(Fiber* to, bool final = false);
// Frees a fiber that is not running; the thread's own fiber and null are ignored.
PLAT_API void DeleteFiber(Fiber* fiber);
// Usable stack size of a fiber (0 for the thread's own).
PLAT_API std::size_t GetFiberStackSize(const Fiber* fiber);

}  // namespace plat
