#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/child_wait.h"
#include "platform/instance_lock.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

// A descriptor that polls readable once the process has ended (glibc's wrapper lacks C linkage).

// Runs a copy of the program in its own folder, so that its config.cfg and lock stay there.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"TorivaneApp", "libkivo_platform.so"})
      fs::copy_file(fs::path(KIVO_PROGRAM_DIR) / f, dir_.path() / f);
    fs::create_directory(dir_.path() / "module");
    fs::create_directory(dir_.path() / "run");
    setenv("XDG_RUNTIME_DIR", (dir_.str() + "/run").c_str(), 1);
    setenv("KIVO_DEBUG_LOG", (dir_.str() + "/debug.log").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KIVO_DEBUG_LOG");
    for (const char* v : {"KIVO_INPUT_SCRIPT", "KIVO_FRAME_MS", "KIVO_SHOT_DIR"}) unsetenv(v);
    plat::ReleaseSingleInstance();
  }

  pid_t Start() {
    const pid_t pid = fork();
    if (pid == 0) {
      const std::string exe = dir_.str() + "/TorivaneApp";
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }

  // The exit status, or -1 when the process did not end in time (it is then killed).
  int WaitExit(pid_t pid, int seconds) {
    return WaitChildExit(pid, seconds);
  }

  // True once the program's debug log holds the line it writes when its frame loop runs; false
  // when the process ends first or the time is up. Woken by changes to the test's folder.
  bool WaitRunning(pid_t pid, int seconds) {
    const int notes = inotify_init1(IN_CLOEXEC);
    const int ended = PidFd(pid);
    if (notes < 0 || ended < 0 ||
        inotify_add_watch(notes, dir_.str().c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE) < 0) {
      if (notes >= 0) close(notes);
      if (ended >= 0) close(ended);
      return false;
    }
    bool running = false;
    // Each wait is bounded; the number of wake-ups is too, as the program writes little.
    for (int wakes = 0; wakes < 10000; ++wakes) {
      if (ReadWholeFile(dir_.path() / "debug.log").find("[shell] frame loop running\n") != std::string::npos) {
        running = true;
        break;
      }
      pollfd fds[2] = {{notes, POLLIN, 0}, {ended, POLLIN, 0}};
      if (poll(fds, 2, seconds * 1000) <= 0 || (fds[1].revents & POLLIN)) break;
      char events[4096];
      if (read(notes, events, sizeof events) < 0) break;
    }
    close(notes);
    close(ended);
    return running;
  }

  std::string Config() { return ReadWholeFile(dir_.path() / "config.cfg"); }

  // The modules that give the program a display, beside the copy; the script to play.
  void UseScript(const std::string& text) {
    for (const char* m : {"blitcore_v2.so", "loader.so", "winpresent.so"})
      fs::copy_file(fs::path(KIVO_PROGRAM_DIR) / "module" / m, dir_.path() / "module" / m);
    fs::create_directory(dir_.path() / "shots");
    WriteWholeFile(dir_.path() / "script.txt", text);
    setenv("KIVO_INPUT_SCRIPT", (dir_.str() + "/script.txt").c_str(), 1);
    setenv("KIVO_FRAME_MS", "16", 1);
    setenv("KIVO_SHOT_DIR", (dir_.str() + "/shots").c_str(), 1);
  }

  TempDir dir_;
};

TEST_F(ProgramTest, TerminationClosesLikeTheWindowAndWritesConfig) {
  WriteWholeFile(dir_.path() / "config.cfg", "; player settings\r\n[setting]\r\nscreen=window\r\npos=-30,5000\r\n");
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(WaitRunning(pid, 20));
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid, 20), 0);
  const std::string cfg = Config();
  EXPECT_NE(cfg.find("; player settings"), std::string::npos);
  EXPECT_NE(cfg.find("screen=window"), std::string::npos);
  // The saved position was clamped onto the screen at start and written back.
  EXPECT_NE(cfg.find("pos=0,"), std::string::npos) << cfg;
  EXPECT_EQ(cfg.find("-30"), std::string::npos) << cfg;
}

TEST_F(ProgramTest, SecondCopyLeavesAtOnce) {
  ASSERT_EQ(plat::AcquireSingleInstance("TORIVANE_APP"), plat::InstanceGuard::Taken);  // as if the game were running
  const pid_t pid = Start();
  EXPECT_EQ(WaitExit(pid, 10), 0);
  EXPECT_FALSE(fs::exists(dir_.path() / "config.cfg"));
  EXPECT_EQ(ReadWholeFile(dir_.path() / "debug.log").find("frame loop running"), std::string::npos);
  plat::ReleaseSingleInstance();
  // Once the lock is free a copy starts and keeps running until told to stop.
  const pid_t again = Start();
  EXPECT_TRUE(WaitRunning(again, 20));
  int status = 0;
  EXPECT_EQ(waitpid(again, &status, WNOHANG), 0);
  kill(again, SIGINT);
  EXPECT_EQ(WaitExit(again, 20), 0);
  EXPECT_TRUE(fs::exists(dir_.path() / "config.cfg"));
}

TEST_F(ProgramTest, NoUsableLockFolderStillStartsTheGame) {
  // The runtime folder is missing and the home folder is a plain file: no lock file anywhere.
  WriteWholeFile(dir_.path() / "not-a-folder", "x");
  setenv("XDG_RUNTIME_DIR", (dir_.str() + "/missing").c_str(), 1);
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", (dir_.str() + "/not-a-folder").c_str(), 1);
  const pid_t pid = Start();
  if (home.empty())
    unsetenv("HOME");
  else
    setenv("HOME", home.c_str(), 1);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(WaitRunning(pid, 20)) << ReadWholeFile(dir_.path() / "debug.log");
  kill(pid, SIGINT);
  EXPECT_EQ(WaitExit(pid, 20), 0);
  EXPECT_NE(ReadWholeFile(dir_.path() / "debug.log").find("[instance] no lock file can be used"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_.path() / "config.cfg"));
}

TEST_F(ProgramTest, HeadlessScriptTakesTwoEqualShotsAndCloses) {
  UseScript("# two pictures of the same still screen\nwait 100\nshot first\nshot second\nclose\n");
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitExit(pid, 60), 0) << ReadWholeFile(dir_.path() / "debug.log");
  const std::string first = ReadWholeFile(dir_.path() / "shots/first.png");
  EXPECT_GT(first.size(), 8u);
  EXPECT_EQ(first.compare(1, 3, "PNG"), 0);
  EXPECT_EQ(first, ReadWholeFile(dir_.path() / "shots/second.png"));
}

TEST_F(ProgramTest, BadScriptLineExitsWithTwoNamingTheLine) {
  UseScript("wait 10\nshot ok\nteleport 3 4\n");
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitExit(pid, 30), 2);
  EXPECT_NE(ReadWholeFile(dir_.path() / "debug.log").find("[input script] line 3: unknown statement \"teleport\"\n"),
            std::string::npos)
      << ReadWholeFile(dir_.path() / "debug.log");
  EXPECT_FALSE(fs::exists(dir_.path() / "shots/ok.png")) << "nothing of a bad script is played";
}

}  // namespace
