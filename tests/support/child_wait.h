#pragma once
// Waiting for a child program with a time limit, for the tests that run the real program.
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

inline int PidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// The child's exit status, 1000 + the signal when a signal ended it, or -1 when it did not end
// within the time (it is then killed).
inline int WaitChildExit(pid_t pid, int seconds) {
  int status = 0;
  const int fd = PidFd(pid);
  pollfd ended{fd, POLLIN, 0};
  if (fd >= 0 && poll(&ended, 1, seconds * 1000) == 1 && waitpid(pid, &status, 0) == pid) {
    close(fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  if (fd >= 0) close(fd);
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}
