// The runner's developer commands run as an author runs them: the script check's report against
// its golden file, the table archive, the state dump at the end of a play, and the test mode
// receiving a block from the client tool.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = KIVO_SCENARIO_TOOL;

// The fixture project with seeded errors, and the files the golden report finds present.
fs::path CheckProject(const TempDir& dir) {
  const fs::path project = dir.path() / "project";
  fs::copy(fs::path(KIVO_SCENARIO_DATA_DIR) / "check", project, fs::copy_options::recursive);
  for (const char* f : {"pic/bg/present.png", "pic/cg/present.png", "music/bgm01.wav"}) WriteWholeFile(project / f, "x");
  fs::create_directories(dir.path() / "work");
  return project;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

TEST(ScenarioDevCommands, CheckWritesTheGoldenReportInTheCurrentFolder) {
  TempDir dir;
  const fs::path project = CheckProject(dir);
  int code = -1;
  RunCommand("cd '" + dir.str() + "/work' && '" + kTool + "' check ../project </dev/null >/dev/null 2>&1", &code);
  EXPECT_EQ(code, 0);
  const std::string report = ReadWholeFile(dir.path() / "work" / "debug.txt");
  const std::string golden = ReadWholeFile(fs::path(KIVO_SCENARIO_GOLDEN_DIR) / "check-debug.txt");
  ASSERT_FALSE(golden.empty());
  EXPECT_TRUE(report == golden) << "the runner's report differs from the golden one:\n" << plat::Cp932ToUtf8(report);
  EXPECT_FALSE(fs::exists(project / "debug.txt"));
}

TEST(ScenarioDevCommands, WrongCommandLinesAreRefusedWithOneLineAndStatus2) {
  TempDir dir;
  const fs::path project = CheckProject(dir);
  const std::string p = project.string();
  for (const std::string& args : std::vector<std::string>{
           "check", "check " + p + " extra", "check /nonexistent-folder", "test-mode", "tables " + p,
           "tables " + p + " a.arc b", "tables /nonexistent a.arc",
           "play " + p + " --label start --dump /nonexistent-folder/dump.txt", "play " + p + " --dump"}) {
    SCOPED_TRACE(args);
    int code = -1;
    const std::string err =
        RunCommand("cd '" + dir.str() + "/work' && '" + kTool + "' " + args + " 2>&1 >/dev/null </dev/null", &code);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(Count(err, "kivo-scenario: "), 1u) << err;
  }
  // Without a runtime folder there is no channel: the test mode is refused before it starts.
  int code = -1;
  const std::string err = RunCommand("cd '" + dir.str() + "/work' && env -u XDG_RUNTIME_DIR '" + kTool +
                                         "' test-mode " + p + " 2>&1 >/dev/null </dev/null",
                                     &code);
  EXPECT_EQ(code, 2);
  EXPECT_NE(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_empty(dir.path() / "work")) << "nothing written by a refused command";
}

TEST(ScenarioDevCommands, TablesPacksTheTablesAndTheListedFilesOrAnswers1) {
  TempDir dir;
  const fs::path project = CheckProject(dir);
  int code = -1;
  const std::string out =
      RunCommand("cd '" + dir.str() + "/work' && '" + kTool + "' tables ../project tables.arc 2>&1 </dev/null", &code);
  EXPECT_EQ(code, 0) << out;
  const std::string arc = ReadWholeFile(dir.path() / "work" / "tables.arc");
  EXPECT_GT(arc.size(), 100u);
  // The members are named in the archive's directory (which keeps names in capitals): the table
  // database and "main".
  const std::string list =
      RunCommand("'" KIVO_ARC_TOOL "' list '" + dir.str() + "/work/tables.arc' 2>&1 </dev/null", &code);
  EXPECT_EQ(code, 0) << list;
  EXPECT_NE(list.find("TABLEDATA"), std::string::npos) << list;
  EXPECT_NE(list.find("MAIN\t"), std::string::npos) << list;

  const std::string err = RunCommand(
      "cd '" + dir.str() + "/work' && '" + kTool + "' tables ../project missing/tables.arc 2>&1 </dev/null", &code);
  EXPECT_EQ(code, 1) << "a failure is answered";
  EXPECT_NE(err.find("kivo-scenario: the archive missing/tables.arc could not be written"), std::string::npos) << err;
}

TEST(ScenarioDevCommands, PlayDumpsTheStateAtTheEnd) {
  TempDir dir;
  const fs::path project = CheckProject(dir);
  int code = -1;
  RunCommand("cd '" + dir.str() + "/work' && '" + kTool +
                 "' play ../project --label start --dump state.txt </dev/null >/dev/null 2>&1",
             &code);
  EXPECT_EQ(code, 0);
  // Every section the interpreter holds, in its order (the file and the literals are CP932).
  const std::string dump = ReadWholeFile(dir.path() / "work" / "state.txt");
  std::size_t at = 0;
  for (const char* title : {"\n[シーケンス情報]\n", "\n[ヒストリー要約]\n", "\n[ローカルCDB]\n", "\n[グローバルCDB]\n",
                            "\n[テーブルCDB]\n", "\n[システムCDB]\n"}) {
    SCOPED_TRACE(title);
    const std::size_t found = dump.find(title, at);
    ASSERT_NE(found, std::string::npos) << dump;
    at = found;
  }
  EXPECT_NE(dump.find("bgm01.wav"), std::string::npos) << "the tables are dumped whole";
}

// The test mode in its own process: a child with its runtime folder and debug log in the test's
// folder, waited on through file changes (never by sleeping).
class ScenarioDevCommandsTestMode : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = CheckProject(dir_);
    fs::create_directories(dir_.path() / "run");
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void Start() {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("XDG_RUNTIME_DIR", (dir_.str() + "/run").c_str(), 1);
      setenv("KIVO_DEBUG_LOG", (dir_.str() + "/debug.log").c_str(), 1);
      if (chdir((dir_.str() + "/work").c_str()) != 0 || !freopen("out.txt", "w", stdout) ||
          !freopen("/dev/null", "r", stdin))
        _exit(126);
      execl(kTool.c_str(), kTool.c_str(), "test-mode", "../project", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // True once ready() holds; false when the child ends first or 20 s pass without a change.
  bool WaitFor(const std::function<bool()>& ready) {
    const int notes = inotify_init1(IN_CLOEXEC);
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    bool ok = false;
    if (notes >= 0 && ended >= 0) {
      for (int wakes = 0; wakes < 10000 && !(ok = ready()); ++wakes) {
        // The channel's folder is made by the child: watched from when it is there.
        for (const char* folder : {"/work", "/run", "/run/torivane"})
          if (fs::is_directory(dir_.str() + folder))
            inotify_add_watch(notes, (dir_.str() + folder).c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE);
        pollfd fds[2] = {{notes, POLLIN, 0}, {ended, POLLIN, 0}};
        if (poll(fds, 2, 20000) <= 0 || (fds[1].revents & POLLIN)) break;
        char events[4096];
        if (read(notes, events, sizeof events) < 0) break;
      }
    }
    if (notes >= 0) close(notes);
    if (ended >= 0) close(ended);
    return ok || ready();
  }
  std::string Socket() const { return dir_.str() + "/run/torivane/scenario-test.sock"; }
  std::string Out() { return ReadWholeFile(dir_.path() / "work" / "out.txt"); }
  int Stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    const pid_t done = waitpid(pid_, &status, 0);
    pid_ = -1;
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir dir_;
  fs::path project_;
  pid_t pid_ = -1;
};

TEST_F(ScenarioDevCommandsTestMode, ABlockFromTheClientIsPlayedThroughTheConsoleAndCtrlCEndsTheMode) {
  Start();
  const std::string socket = Socket();
  ASSERT_TRUE(WaitFor([&] { return fs::is_socket(socket); })) << "the mode listens for test data";
  WriteWholeFile(dir_.path() / "block.txt",
                 "###AVG_DEBUG_EXCEL_DATA_BEGIN###\r\nexec_this\r\nbegin\r\n"
                 "%line%,%seq%,%text%\r\n1,@t,\r\n2,,送られた行\r\nend\r\n###AVG_DEBUG_EXCEL_DATA_END###");
  int code = -1;
  const std::string reply = RunCommand("'" KIVO_SEND_TEST_TOOL "' --socket '" + socket + "' '" + dir_.str() +
                                           "/block.txt' 2>&1 </dev/null",
                                       &code);
  EXPECT_EQ(code, 0) << reply;
  // The block's page reaches the console (printed in UTF-8; the literal is CP932).
  const std::string shown = plat::Cp932ToUtf8("  text 送られた行\n");
  ASSERT_TRUE(WaitFor([&] { return Out().find(shown) != std::string::npos; })) << Out();
  EXPECT_NE(Out().find("page t:2\n"), std::string::npos) << Out();
  EXPECT_EQ(Stop(), 0);
  EXPECT_FALSE(fs::exists(socket)) << "the channel is closed with the mode";
}

}  // namespace
