/*
 * Provides process-level services on POSIX. A SIGINT/SIGTERM flag is set by signal handlers and
 * polled by callers. The executable's folder is read from /proc/self/exe, and environment
 * variables can be read and set. CPU features are queried through CPUID and XGETBV, while memory
 * and CPU-time figures come from /proc, mallinfo2 and clock_gettime. InstallTerminationHandlers
 * must run before signals reach the flag: TakeTerminationRequest reads and clears it, while
 * TerminationRequested only reads it. Feature and memory queries return false or 0 where the
 * platform or C library cannot answer.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include <cstdlib>
#include <climits>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/debug_output.h"

namespace plat {
namespace {

std::atomic<bool> g_terminate{false};

// The handler only sets the flag; the work of stopping happens wherever the flag is polled.
void OnTerminate(int) { g_terminate.store(true); }

}  // namespace

void InstallTerminationHandlers() {
  struct sigaction sa {};
  sa.sa_handler = &OnTerminate;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
  // EINTR.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

// Exchange reads and clears in one step, so several signals before one call are reported once.
bool TakeTerminationRequest() { return g_terminate.exchange(false); }

bool TerminationRequested() { return g_terminate.load(); }

void ExitProcess(int code) {
  DebugFlush();
  // _Exit skips atexit handlers, static destructors and stdio flushing, which is why debug output
  // is flushed first.
  std::_Exit(code);
}

std::string ExecutableDir() {
  char buf[PATH_MAX];
  // readlink does not add a terminating zero; the length it returns builds the string.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // A program at "/prog" gives "/" rather than an empty folder.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string GetEnvironment(const char* name) {
  const char* v = name ? std::getenv(name) : nullptr;
  return v ? std::string(v) : std::string();
}

bool SetEnvironment(const char* name, const char* value) {
  if (!name || !*name) return false;
  // A null value removes the variable instead of setting it.
  return (value ? ::setenv(name, value, 1) : ::unsetenv(name)) == 0;
}

bool ChangeToExecutableDir() { return chdir(ExecutableDir().c_str()) == 0; }

bool CpuFeatureWord(std::uint32_t* edx) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  if (edx) *edx = d;
  return true;
#else
  (void)edx;
  return false;
#endif
}

bool CpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const unsigned kOsxsave = 1u << 27, kAvx = 1u << 28;
  // Both OSXSAVE (ECX bit 27) and AVX (bit 28) must be set: only then may XGETBV run and AVX state
  // be meaningful.
  if ((c & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return false;
  unsigned xcr0 = 0, xcr0High = 0;
  __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  // XCR0 bits 1 and 2 say the operating system saves XMM and YMM registers; without both, AVX
  // instructions cannot be used.
  if ((xcr0 & 6u) != 6u) return false;  // XMM and YMM state
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  // Leaf 7, subleaf 0, EBX bit 5 reports AVX2.
  return (b & (1u << 5)) != 0;
#else
  return false;
#endif
}

bool CpuHasAvx512() {
#if defined(__x86_64__) || defined(__i386__)
  if (!CpuHasAvx2()) return false;
  unsigned xcr0 = 0, xcr0High = 0;
  __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  const unsigned kZmmState = 0xE0u;  // opmask, upper halves of ZMM0-15, ZMM16-31
  if ((xcr0 & kZmmState) != kZmmState) return false;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  const unsigned kF = 1u << 16, kBw = 1u << 30;
  // Both AVX-512 Foundation (bit 16) and Byte/Word (bit 30) are required.
  return (b & (kF | kBw)) == (kF | kBw);
#else
  return false;
#endif
}

std::uint64_t ResidentBytes() {
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = 0;
  // "size resident shared ...", in pages.
  char* end = nullptr;
  // The first field, total size, is skipped; end then points at the resident page count. For "5000
  // 1200 ..." with 4096-byte pages the result is 1200 * 4096 = 4915200.
  std::strtoull(text, &end, 10);
  const unsigned long long pages = std::strtoull(end, nullptr, 10);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pageSize > 0 ? pages * static_cast<std::uint64_t>(pageSize) : 0;
}

std::uint64_t HeapInUseBytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const struct mallinfo2 info = mallinfo2();
  // Bytes in use from the main heap plus bytes in separately mapped blocks.
  return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd);
#else
  return 0;
#endif
}

void MapLargeBlocks(std::size_t bytes) {
#if defined(__GLIBC__)
  // A fixed threshold also stops glibc from raising it after the first large block is freed.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(std::min<std::size_t>(bytes, 32u << 20)));
#else
  (void)bytes;
#endif
}

std::uint64_t ProcessCpuMicros() {
  timespec ts{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
  // Two seconds and 500000 ns give 2 * 1000000 + 500 = 2000500 microseconds.
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

}  // namespace plat
