#pragma once
// Time. TimeMs is a monotonic millisecond clock (it wraps at 2^32 like the system clock the
// engine expects); the performance counter runs in nanoseconds. Tests replace both with a fake
// clock that moves only when told to.
#include <cstdint>
#include "platform/export.h"

namespace plat {

PLAT_API std::uint32_t TimeMs();
PLAT_API std::uint64_t PerfCounter();
PLAT_API std::uint64_t PerfFrequency();

// Fake clock: while enabled, TimeMs answers the fake value and PerfCounter the same in ns.
PLAT_API void UseFakeClock(bool enable, std::uint32_t startMs = 0);
PLAT_API void SetFakeTimeMs(std::uint32_t ms);
PLAT_API void AdvanceFakeTimeMs(std::uint32_t ms);
PLAT_API bool IsFakeClock();

// The real time of day in microseconds since 1970 (never the fake clock): for log lines that an
// outside program lines up with its own clock.
PLAT_API std::uint64_t WallClockMicros();

// Sleeps for ms milliseconds; 0 yields the processor. With the fake clock it advances the clock instead.
PLAT_API void Sleep(std::uint32_t ms);

}  // namespace plat
