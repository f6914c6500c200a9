// The real program end to end: a copy of the built game (program, modules, data, a fresh
// config.cfg) in a folder of its own, run headless on the fake clock with an input script.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

int PidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

class GameProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path bin(KIVO_PROGRAM_DIR);
    for (const char* f : {"TorivaneApp", "libkivo_platform.so", "icon.png"}) fs::copy_file(bin / f, dir_.path() / f);
    fs::copy(bin / "module", dir_.path() / "module", fs::copy_options::recursive);
    fs::copy(bin / "data", dir_.path() / "data", fs::copy_options::recursive);
    WriteWholeFile(dir_.path() / "config.cfg",
                   "[archive]\r\npic=data/pic.arc\r\nscenario=data/scenario\r\nse=data/se.arc\r\nvoice=data/voice.arc\r\n"
                   "music=data/music.arc\r\n[system]\r\nmodule=./module/\r\n[setting]\r\nscreen=window\r\n");
    fs::create_directory(dir_.path() / "run");
    fs::create_directory(dir_.path() / "shots");
    setenv("XDG_RUNTIME_DIR", (dir_.str() + "/run").c_str(), 1);
    setenv("KIVO_DEBUG_LOG", (dir_.str() + "/debug.log").c_str(), 1);
    setenv("KIVO_FRAME_MS", "16", 1);
    setenv("KIVO_FAKE_DATE", "2005-04-27", 1);
    setenv("KIVO_SHOT_DIR", (dir_.str() + "/shots").c_str(), 1);
  }
  void TearDown() override {
    for (const char* v : {"KIVO_DEBUG_LOG", "KIVO_INPUT_SCRIPT", "KIVO_FRAME_MS", "KIVO_SHOT_DIR", "KIVO_FAKE_DATE"})
      unsetenv(v);
  }

  void UseScript(const std::string& text) {
    WriteWholeFile(dir_.path() / "script.txt", text);
    setenv("KIVO_INPUT_SCRIPT", (dir_.str() + "/script.txt").c_str(), 1);
  }

  // Runs the copy with the arguments; its exit status, or -1 when it did not end in time.
  int Run(const std::vector<std::string>& args, int seconds) {
    const pid_t pid = fork();
    if (pid == 0) {
      const std::string exe = dir_.str() + "/TorivaneApp";
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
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

  std::string Log() { return ReadWholeFile(dir_.path() / "debug.log"); }

  TempDir dir_;
};

}  // namespace

TEST_F(GameProgramTest, ScenarioCheckWritesItsReportAndLeaves) {
  // The check waits for a key at its end: the script presses one every second.
  std::string script;
  for (int i = 0; i < 600; ++i) script += "wait 1000\nkey enter\n";
  UseScript(script);
  EXPECT_EQ(Run({"--scenario-check", "--unknown-option"}, 300), 0) << Log();
  const std::string report = ReadWholeFile(dir_.path() / "debug.txt");
  ASSERT_FALSE(report.empty()) << Log();
  // Every existence section of the sample reports its files present.
  const std::size_t existence = report.find("§ファイル存在チェック");
  ASSERT_NE(existence, std::string::npos);
  EXPECT_EQ(report.find("[ファイルが存在しない]", existence), std::string::npos) << report.substr(existence);
  EXPECT_NE(Log().find("unknown start option ignored: --unknown-option"), std::string::npos) << Log();
  EXPECT_TRUE(fs::is_directory(dir_.path() / "save"));
  EXPECT_TRUE(fs::is_directory(dir_.path() / "savestream"));
}

TEST_F(GameProgramTest, NewGameFromTheTitleThroughQuickSaveAndLoadToTheDemoPicture) {
  GTEST_SKIP() << "needs the title screen, page display, text frame, choice menu and tool menu in this build";
}

TEST_F(GameProgramTest, EndingAndMuteSurviveClosingAtTheTitle) {
  GTEST_SKIP() << "needs the title screen, page display, choice menu and window tool bar in this build";
}
