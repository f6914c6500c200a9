#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace plat {
namespace {

int g_fd = -1;

std::string LockFolder() {
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) return run;
  const char* home = std::getenv("HOME");
  std::string dir = std::string(home && *home ? home : "/tmp") + "/.cache";
  mkdir(dir.c_str(), 0700);
  return dir;
}

}  // namespace

bool AcquireSingleInstance(const char* name) {
  if (g_fd >= 0) return true;
  const std::string path = LockFolder() + "/" + (name ? name : "kivo") + ".lock";
  // O_NOFOLLOW: a planted link never redirects the lock to another file.
  const int fd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  g_fd = fd;
  return true;
}

void ReleaseSingleInstance() {
  if (g_fd < 0) return;
  flock(g_fd, LOCK_UN);
  close(g_fd);
  g_fd = -1;
}

}  // namespace plat
