#include "platform/process.h"

#include <unistd.h>

#include <cstdlib>
#include <climits>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/debug_output.h"

namespace plat {

void ExitProcess(int code) {
  DebugFlush();
  std::_Exit(code);
}

std::string ExecutableDir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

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

}  // namespace plat
