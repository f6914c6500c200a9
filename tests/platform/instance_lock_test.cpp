// The one-copy lock: only a lock another process holds stops a start; a folder that cannot hold
// the lock file falls back, and at worst the program runs unguarded.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/debug_output.h"
#include "platform/instance_lock.h"
#include "tests/support/child_wait.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only variables that were set are saved. TearDown unsets both and then restores just these,
    // so a variable that was unset before the test stays unset after it.
    for (const char* v : {"XDG_RUNTIME_DIR", "HOME"})
      if (const char* old = std::getenv(v)) saved_.emplace_back(v, old);
    fs::create_directory(dir_.path() / "run");
    fs::create_directory(dir_.path() / "home");
    setenv("XDG_RUNTIME_DIR", (dir_.str() + "/run").c_str(), 1);
    setenv("HOME", (dir_.str() + "/home").c_str(), 1);
    // Every debug line the lock code writes lands in debug_, so a test can check both what was
    // reported and that nothing was.
    plat::SetDebugCapture([this](const std::string& s) { debug_ += s; });
  }
  void TearDown() override {
    // Any lock this process took is let go before the environment is restored, so the next test
    // starts without a lock held.
    plat::ReleaseSingleInstance();
    plat::SetDebugCapture({});
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("HOME");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

  TempDir dir_;
  std::string debug_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(InstanceLockTest, ALockAnotherProcessHoldsAnswersHeldUntilItEnds) {
  // ready carries the child's one-byte result once it has tried the lock. release only keeps the
  // child alive: it writes nothing, and the child waits until the parent closes its end.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    // The child must close its own copy of release[1]; otherwise the read below would never see
    // end of input and the child would never exit.
    close(release[1]);
    const char ok = plat::AcquireSingleInstance("KIVO_LOCK_TEST") == plat::InstanceGuard::Taken ? 1 : 0;
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    char c;
    while (read(release[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1) << "the child could not take the lock";
  EXPECT_EQ(plat::AcquireSingleInstance("KIVO_LOCK_TEST"), plat::InstanceGuard::Held);
  EXPECT_EQ(debug_, "") << "a running copy is no failure to report";
  close(release[1]);  // the child ends, and its lock with it
  close(ready[0]);
  // The child must exit with status 0. Its lock goes with it, so the next attempt can succeed.
  EXPECT_EQ(WaitChildExit(child, 20), 0);
  EXPECT_EQ(plat::AcquireSingleInstance("KIVO_LOCK_TEST"), plat::InstanceGuard::Taken);
  // A lock this same process already holds does not stop a second call, which still answers Taken.
  EXPECT_EQ(plat::AcquireSingleInstance("KIVO_LOCK_TEST"), plat::InstanceGuard::Taken) << "asked again while held";
}

TEST_F(InstanceLockTest, AMissingRuntimeFolderFallsBackToTheCacheFolder) {
  setenv("XDG_RUNTIME_DIR", (dir_.str() + "/no-such-folder").c_str(), 1);
  // The runtime folder does not exist, so the lock file goes under HOME/.cache. SetUp made only
  // home, so this call creates .cache itself.
  EXPECT_EQ(plat::AcquireSingleInstance("KIVO_LOCK_TEST"), plat::InstanceGuard::Taken);
  EXPECT_TRUE(fs::exists(dir_.path() / "home/.cache/KIVO_LOCK_TEST.lock"));
  // A fallback is not a failure, so nothing is reported.
  EXPECT_EQ(debug_, "");
}

TEST_F(InstanceLockTest, NoUsableFolderRunsUnguardedAndSaysWhy) {
  // A plain file where both folders should be: neither can hold the lock file.
  WriteWholeFile(dir_.path() / "not-a-folder", "x");
  setenv("XDG_RUNTIME_DIR", (dir_.str() + "/not-a-folder").c_str(), 1);
  setenv("HOME", (dir_.str() + "/not-a-folder").c_str(), 1);
  EXPECT_EQ(plat::AcquireSingleInstance("KIVO_LOCK_TEST"), plat::InstanceGuard::Unguarded);
  EXPECT_NE(debug_.find("[instance] no lock file can be used"), std::string::npos) << debug_;
  EXPECT_NE(debug_.find("not-a-folder/KIVO_LOCK_TEST.lock"), std::string::npos) << debug_;
  // The report is a single line: its only newline is the last character.
  EXPECT_EQ(debug_.find('\n'), debug_.size() - 1) << "one line: " << debug_;
}

}  // namespace
