#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/instance_lock.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Runs a copy of the program in its own folder, so that its config.cfg and lock stay there.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"TorivaneApp", "libkivo_platform.so"})
      fs::copy_file(fs::path(KIVO_PROGRAM_DIR) / f, dir_.path() / f);
    fs::create_directory(dir_.path() / "module");
    fs::create_directory(dir_.path() / "run");
    setenv("XDG_RUNTIME_DIR", (dir_.str() + "/run").c_str(), 1);
  }
  void TearDown() override { plat::ReleaseSingleInstance(); }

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
    int status = 0;
    // <chrono> cannot be compiled with the Shift-JIS execution character set; count steps instead.
    for (int step = 0; step < seconds * 50; ++step) {
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }

  std::string Config() { return ReadWholeFile(dir_.path() / "config.cfg"); }

  TempDir dir_;
};

TEST_F(ProgramTest, TerminationClosesLikeTheWindowAndWritesConfig) {
  WriteWholeFile(dir_.path() / "config.cfg", "; player settings\r\n[setting]\r\nscreen=window\r\npos=-30,5000\r\n");
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  usleep(800000);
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
  ASSERT_TRUE(plat::AcquireSingleInstance("TORIVANE_APP"));  // as if the game were running
  const pid_t pid = Start();
  EXPECT_EQ(WaitExit(pid, 10), 0);
  EXPECT_FALSE(fs::exists(dir_.path() / "config.cfg"));
  plat::ReleaseSingleInstance();
  // Once the lock is free a copy starts and keeps running until told to stop.
  const pid_t again = Start();
  usleep(800000);
  int status = 0;
  EXPECT_EQ(waitpid(again, &status, WNOHANG), 0);
  kill(again, SIGINT);
  EXPECT_EQ(WaitExit(again, 20), 0);
  EXPECT_TRUE(fs::exists(dir_.path() / "config.cfg"));
}

}  // namespace
