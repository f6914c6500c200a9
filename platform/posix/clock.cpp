/*
 * Millisecond and nanosecond time from the monotonic clock, with a fake clock for tests: while it
 * is enabled, TimeMs, PerfCounter and Sleep read or advance one stored millisecond count instead
 * of the system clock. WallClockMicros always reads the real-time clock.
 */
#include "platform/clock.h"

#include <sched.h>
#include <time.h>

#include <atomic>

namespace plat {
namespace {

std::atomic<bool> g_fake{false};
std::atomic<std::uint32_t> g_fakeMs{0};

std::uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace

std::uint32_t TimeMs() {
  if (g_fake) return g_fakeMs;
  // A 32-bit millisecond count wraps after about 49.7 days.
  return static_cast<std::uint32_t>(MonotonicNs() / 1000000ull);
}

std::uint64_t PerfCounter() {
  // Fake milliseconds are scaled to nanoseconds to match PerfFrequency: a fake time of 1500 ms
  // reads as 1,500,000,000.
  if (g_fake) return static_cast<std::uint64_t>(g_fakeMs.load()) * 1000000ull;
  return MonotonicNs();
}

std::uint64_t PerfFrequency() { return 1000000000ull; }

void UseFakeClock(bool enable, std::uint32_t startMs) {
  // The start time is stored before the flag, so a reader that sees the fake enabled also sees its
  // start.
  g_fakeMs = startMs;
  g_fake = enable;
}

void SetFakeTimeMs(std::uint32_t ms) { g_fakeMs = ms; }
// Wraps modulo 2^32 like TimeMs.
void AdvanceFakeTimeMs(std::uint32_t ms) { g_fakeMs += ms; }
bool IsFakeClock() { return g_fake; }

std::uint64_t WallClockMicros() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000ull + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

void Sleep(std::uint32_t ms) {
  if (g_fake) {
    // Under the fake clock a sleep returns at once, having moved time forward by ms.
    g_fakeMs += ms;
    return;
  }
  if (ms == 0) {
    sched_yield();
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep writes the time still left back into ts, so an interrupted sleep resumes for only
  // the remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace plat
