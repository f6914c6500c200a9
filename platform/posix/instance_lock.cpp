#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/debug_output.h"
#include "platform/text_codec.h"

namespace plat {
namespace {

int g_fd = -1;

std::string CacheFolder() {
  const char* home = std::getenv("HOME");
  std::string dir = std::string(home && *home ? home : "/tmp") + "/.cache";
  mkdir(dir.c_str(), 0700);
  return dir;
}

enum class Attempt { Taken, Held, Unusable };

// One folder's try; *why names the failing call of an unusable one.
Attempt TryLock(const std::string& path, std::string* why) {
  // O_NOFOLLOW: a planted link never redirects the lock to another file.
  const int fd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    *why = "open " + path + ": " + std::strerror(errno);
    return Attempt::Unusable;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) return Attempt::Held;
    *why = "flock " + path + ": " + std::strerror(err);
    return Attempt::Unusable;
  }
  g_fd = fd;
  return Attempt::Taken;
}

}  // namespace

InstanceGuard AcquireSingleInstance(const char* name) {
  if (g_fd >= 0) return InstanceGuard::Taken;
  const std::string file = std::string("/") + (name ? name : "kivo") + ".lock";
  std::string why;
  // Only a lock that another process really holds ends the start: a folder that cannot hold the
  // file is no sign of a running copy.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    const Attempt a = TryLock(run + file, &why);
    if (a != Attempt::Unusable) return a == Attempt::Taken ? InstanceGuard::Taken : InstanceGuard::Held;
  }
  std::string also;
  const Attempt a = TryLock(CacheFolder() + file, &also);
  if (a != Attempt::Unusable) return a == Attempt::Taken ? InstanceGuard::Taken : InstanceGuard::Held;
  why += (why.empty() ? "" : "; ") + also;
  // Paths are the system's (UTF-8); the debug output takes CP932.
  DebugWrite(Utf8ToCp932("[instance] no lock file can be used (" + why +
                          "): starting without the one-copy guard\n").c_str());
  return InstanceGuard::Unguarded;
}

void ReleaseSingleInstance() {
  if (g_fd < 0) return;
  flock(g_fd, LOCK_UN);
  close(g_fd);
  g_fd = -1;
}

}  // namespace plat
