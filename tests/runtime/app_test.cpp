/*
 * Tests the application lifecycle driven by Run: Initialize, Main and Finalize run in order, and
 * while Main runs the app is KivoAppManager's current app. After Quit, the next frame step throws
 * KivoAppQuitException, which unwinds Main however deeply the waits are nested, and Run still
 * returns S_OK after Finalize. One Run started inside another asks the outer app to quit. A
 * StepFrame with no app running throws the same exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/app/app_base.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/ref_ptr.h"
#include "tests/support/engine_test.h"

namespace {

// An application whose main routine is a script of nested wait loops.
class ScriptApp final : public KivoAppBase {
 public:
  explicit ScriptApp(std::vector<std::string>* log) : log_(log) {}
  void Initialize() override { log_->push_back("init"); }
  void Finalize() override { log_->push_back("final"); }
  void Main() override {
    log_->push_back("main");
    // body is optional; when it is absent, Main only logs its two entries.
    if (body) body(this);
    // Missing from the log whenever a quit exception leaves Main early.
    log_->push_back("main end");
  }
  std::function<void(ScriptApp*)> body;

 private:
  std::vector<std::string>* log_;
};

class AppTest : public EngineTest {
 protected:
  std::vector<std::string> log_;
};

// Before Run, DoFrame returns false. After Quit, both DoFrame and CheckQuit throw on every call.
TEST_F(AppTest, BaseFrameOnlyChecksQuit) {
  ref_ptr<ScriptApp> app(new ScriptApp(&log_));
  EXPECT_TRUE(app->GetAppFlag());
  EXPECT_FALSE(app->IsRunning());
  EXPECT_FALSE(app->DoFrame());
  app->Quit(0);
  EXPECT_THROW(app->DoFrame(), KivoAppQuitException);
  EXPECT_THROW(app->CheckQuit(), KivoAppQuitException);  // the flag is never cleared
}

TEST_F(AppTest, QuitUnwindsNestedWaitsAndFinalizes) {
  ref_ptr<ScriptApp> app(new ScriptApp(&log_));
  int frames = 0;
  app->body = [&](ScriptApp* self) {
    EXPECT_EQ(KivoAppManager::GetCurrentApp(), self);
    EXPECT_TRUE(self->IsRunning());
    // Outer wait, inner wait; the quit arrives in the inner one.
    for (;;) {
      StepFrame();
      for (;;) {
        // Quit is requested on the third pass, and the StepFrame right after it throws, so frames
        // ends at 3 and both endless loops are left by the exception.
        if (++frames == 3) self->Quit(0);
        StepFrame();
      }
    }
  };
  EXPECT_EQ(app->Run(), S_OK);
  // No "main end" entry, because Main was left by the exception.
  EXPECT_EQ(log_, (std::vector<std::string>{"init", "main", "final"}));
  EXPECT_FALSE(app->IsRunning());
  EXPECT_EQ(KivoAppManager::GetCurrentApp(), nullptr);
  EXPECT_EQ(frames, 3);
}

TEST_F(AppTest, QuitBeforeAnyFrame) {
  ref_ptr<ScriptApp> app(new ScriptApp(&log_));
  // The quit comes before any frame, so the first StepFrame already throws.
  app->body = [](ScriptApp* self) {
    self->Quit(0);
    StepFrame();
  };
  EXPECT_EQ(app->Run(), S_OK);
  EXPECT_EQ(log_.back(), "final");
}

// The first app's Main runs the second. While the second runs it is the current app, and after it
// returns the first app has a quit request pending.
TEST_F(AppTest, SecondRunTellsTheFirstToQuit) {
  ref_ptr<ScriptApp> first(new ScriptApp(&log_));
  ref_ptr<ScriptApp> second(new ScriptApp(&log_));
  bool firstQuit = false;
  IKApp* heldDuringSecond = nullptr;
  second->body = [&](ScriptApp* self) { heldDuringSecond = KivoAppManager::GetCurrentApp(); (void)self; };
  first->body = [&](ScriptApp* self) {
    second->Run();
    firstQuit = self->IsQuitRequested();
  };
  first->Run();
  EXPECT_TRUE(firstQuit);
  EXPECT_EQ(heldDuringSecond, second.Get());
}

TEST_F(AppTest, WaitsOutsideARunUnwindAsOnQuit) {
  // No app is running here, so a frame step throws at once.
  EXPECT_THROW(StepFrame(), KivoAppQuitException);
  // The manager found during one engine is never used after that engine is gone.
  ref_ptr<ScriptApp> app(new ScriptApp(&log_));
  app->Run();
  EndEngine();
  EXPECT_EQ(KivoAppManager::GetCurrentApp(), nullptr);
}

}  // namespace
