// Micro-threads: yielding, ending, quitting, restarting and exceptions carried back to Resume.
#include <cstdio>
#include <stdexcept>

#include "engine/runtime/jobs/micro_thread.h"
#include "tests/runtime/jobs/job_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Logs "unwound" from its destructor, so a test can see the routine's stack frames being
// destroyed, whether the body returned normally or was torn down while suspended.
struct Sentinel {
  explicit Sentinel(Log* log) : log(log) {}
  ~Sentinel() { log->push_back("unwound"); }
  Log* log;
};

// Its thread body logs "stepN" and yields once per step, yields_ times, then logs "end"; the
// Sentinel adds "unwound" after "end" on a normal finish, or after the last step when a suspended
// routine is torn down.
class ThreadJob : public RecJob {
 public:
  ThreadJob(Log* log, int yields) : RecJob("t", log), log_(log), yields_(yields) {}
  HRESULT ThreadBody() override {
    Sentinel s(log_);
    for (int i = 0; i < yields_; ++i) {
      log_->push_back("step" + std::to_string(i));
      Base().Yield();
    }
    log_->push_back("end");
    return S_OK;
  }

 private:
  Log* log_;
  int yields_;
};

// Counts each start in runs and can throw before touching the stack; otherwise it fills a 96 KB
// local buffer, yields once and counts afterYield on the way out.
class CountingThread : public KivoMicroThread {
 public:
  HRESULT Body() override {
    ++runs;
    if (throwIt) throw std::runtime_error("boom");
    if (throwQuit) throw KivoAppQuitException();
    // Deep enough to need more than the nominal 32 KB the callers ask for.
    char big[96 * 1024];
    // Width 90000 with zero padding makes the text exactly 90000 characters, so big[89999] is the
    // last digit of runs (for runs 1 to 9); filled shows the whole buffer was writable on the
    // thread's stack.
    std::snprintf(big, sizeof big, "%0*d", 90000, runs);
    filled = big[89999] == '0' + runs;
    Yield();
    ++afterYield;
    return S_OK;
  }
  int runs = 0;
  int afterYield = 0;
  bool filled = false;
  bool throwIt = false;
  bool throwQuit = false;
};

class MicroThreadTest : public EngineTest {
 protected:
  Log log_;
};

// Driven directly, each Yield makes Resume answer true and the body's return makes it answer
// false. In the tree, four frames take the routine from its first step to its end while the job
// stays attached, and the queued removal is applied only by the next frame.
TEST_F(MicroThreadTest, ThreeYieldsThenTheEndDetachesTheJobThatFrame) {
  FakeRoot root;
  ref_ptr<ThreadJob> job(new ThreadJob(&log_, 3));
  job->Base().StartThread(0);
  KivoMicroThread* t = job->Base().GetMicroThread();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->Resume());
  EXPECT_TRUE(t->Resume());
  EXPECT_TRUE(t->Resume());
  EXPECT_FALSE(t->Resume());
  EXPECT_EQ(log_, (Names{"step0", "step1", "step2", "end", "unwound"}));

  log_.clear();
  job->Base().StartThread(0);
  root.AddChild(job.Get(), 0);
  for (int frame = 0; frame < 4; ++frame) {
    root.RunFrame();
    EXPECT_TRUE(job->HasParent()) << frame;
  }
  root.RunFrame();  // the routine's end was seen in frame 4; its removal is applied now
  EXPECT_FALSE(job->HasParent());
  EXPECT_EQ(log_, (Names{"attach:t", "step0", "step1", "step2", "end", "unwound", "detach:t"}));
}

// After two frames the routine is suspended after step1; detaching it runs the detach hook first
// and then unwinds the routine, so "end" never appears.
TEST_F(MicroThreadTest, DetachingASuspendedJobUnwindsItsRoutine) {
  FakeRoot root;
  ref_ptr<ThreadJob> job(new ThreadJob(&log_, 5));
  job->Base().StartThread(0);
  root.AddChild(job.Get(), 0);
  root.RunFrame();
  root.RunFrame();
  job->Detach();
  root.RunFrame();
  EXPECT_EQ(log_, (Names{"attach:t", "step0", "step1", "detach:t", "unwound"}));
  EXPECT_TRUE(job->Base().GetMicroThread()->IsFinished());
}

// Quit on a thread never resumed leaves no request. Resume answers true at the Yield and false at
// the return, and an ended routine restarts (runs 2). Quitting while suspended unwinds without
// running past the Yield, and the thread then stays finished.
TEST_F(MicroThreadTest, QuitRestartAndTheLargeStack) {
  CountingThread t;
  t.Quit();  // never resumed: nothing
  EXPECT_FALSE(t.IsQuitRequested());
  EXPECT_TRUE(t.Resume());
  EXPECT_TRUE(t.filled);
  EXPECT_FALSE(t.Resume());
  EXPECT_EQ(t.afterYield, 1);
  EXPECT_TRUE(t.Resume());  // an ended routine starts again
  EXPECT_EQ(t.runs, 2);
  t.Quit();  // suspended: unwound without running on
  EXPECT_EQ(t.afterYield, 1);
  EXPECT_TRUE(t.IsFinished());
  EXPECT_FALSE(t.Resume());  // a quit thread stays quit
  EXPECT_EQ(t.runs, 2);
}

// A throw from the body leaves Resume and marks the thread finished; a finished thread starts
// again on the next Resume, so the third start brings runs to 3 and stops at the Yield.
TEST_F(MicroThreadTest, ExceptionFromTheBodySurfacesFromResume) {
  CountingThread t;
  t.throwIt = true;
  EXPECT_THROW(t.Resume(), std::runtime_error);
  EXPECT_TRUE(t.IsFinished());
  t.throwIt = false;
  t.throwQuit = true;  // the application's quit passes through as well
  EXPECT_THROW(t.Resume(), KivoAppQuitException);
  t.throwQuit = false;
  EXPECT_TRUE(t.Resume());
  EXPECT_EQ(t.runs, 3);
}

// Quit inside the body unwinds at once, so only "unwound" is logged and Resume answers false. The
// second part drops the last reference to a job suspended after step0; destruction unwinds the
// routine and raises no box.
TEST_F(MicroThreadTest, QuitFromInsideUnwindsAndDestroyingASuspendedThreadDoesNotThrow) {
  struct SelfQuit : KivoMicroThread {
    HRESULT Body() override {
      Sentinel s(log);
      Quit();
      log->push_back("not reached");
      return S_OK;
    }
    Log* log = nullptr;
  } self;
  self.log = &log_;
  EXPECT_FALSE(self.Resume());
  EXPECT_EQ(log_, (Names{"unwound"}));

  log_.clear();
  {
    ref_ptr<ThreadJob> job(new ThreadJob(&log_, 3));
    job->Base().StartThread(0);
    job->Base().ResumeThread();
  }  // released while suspended
  EXPECT_EQ(log_, (Names{"step0", "unwound"}));
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
