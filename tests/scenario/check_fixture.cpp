/*
 * Builds the CheckTest fixture: a temporary folder per test that becomes the data root, a scenario
 * made by class id and watched by a RecordingView, and a FrameActions job under the root job.
 * AtFrame and When reach that job through g_actions, so they can be used only between SetUp and
 * TearDown. TearDown clears g_actions, releases the job and terminates the scenario before the
 * base tear-down, and removes the folder last.
 */
#include "tests/scenario/check_fixture.h"

#include <filesystem>
#include <deque>
#include <fstream>

#include "engine/data/cdb_node.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/jobs/job.h"
#include "engine/runtime/object/interface_mng.h"

namespace {

// Counts the root job's frames and runs each action when its frame comes.
class FrameActions final : public KivoJob {
 public:
  // Each frame first advances frame_, then runs every pending action whose frame has come (an at
  // of 0 means any frame) and whose condition, if it has one, holds.
  HRESULT Update() override {
    ++frame_;
    // The loop uses an index and re-reads size(), so an action added by a running action is seen
    // in the same pass. push_back on a deque keeps the reference a valid.
    for (std::size_t i = 0; i < actions_.size(); ++i) {
      Action& a = actions_[i];
      if (!a.run || (a.at != 0 && a.at != frame_) || (a.when && !a.when())) continue;
      // The callable is moved out and cleared before it runs, so it runs once and is skipped from
      // then on.
      auto run = std::move(a.run);
      a.run = nullptr;
      run();
    }
    return S_OK;
  }
  // The target frame is counted from now: at frame 5, Add(3) runs in the Update that makes frame_
  // 8.
  void Add(int inFrames, std::function<void()> action) { actions_.push_back({frame_ + inFrames, nullptr, std::move(action)}); }
  void AddWhen(std::function<bool()> when, std::function<void()> action) {
    actions_.push_back({0, std::move(when), std::move(action)});
  }

 private:
  struct Action {
    int at;
    std::function<bool()> when;
    std::function<void()> run;
  };
  int frame_ = 0;
  std::deque<Action> actions_;
};

FrameActions* g_actions = nullptr;

}  // namespace

void CheckTest::SetUp() {
  GameTest::SetUp();
  // The seed and the test name keep each test in its own folder. The remove_all below clears
  // anything left by an earlier run.
  dir_ = (std::filesystem::temp_directory_path() /
          ("kivo-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name()))
             .string();
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  RegisterScenarioFactory(GetInterfaceMng());
  scenario_ = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(scenario_.GetPointer());
  s_ = static_cast<KivoScenario*>(scenario_.GetPointer());
  view_ = ref_ptr<RecordingView>(new RecordingView());
  view_->Watch(scenario_.GetPointer());
  // Held here too: a job only the tree holds is dropped as an orphan.
  ref_ptr<FrameActions> actions(new FrameActions());
  g_actions = actions.Get();
  actions_ = ref_ptr<KivoJob>(actions.Get());
  Root()->AddChild(actions.Get(), -100);
}

void CheckTest::TearDown() {
  g_actions = nullptr;
  actions_.Release();
  if (s_) s_->Terminate();
  scenario_.Release();
  view_.Release();
  GameTest::TearDown();
  // The folder is removed only after the base tear-down, once nothing from the run is still using
  // it.
  std::filesystem::remove_all(dir_);
}

void CheckTest::UseProject(const char* name) {
  std::filesystem::copy(std::filesystem::path(KIVO_SCENARIO_DATA_DIR) / name, dir_,
                        std::filesystem::copy_options::recursive);
  // Copies the fixture project first, then initialises the scenario over it with only an app name
  // and the scenario folder.
  SetDataRoot(dir_);
  ref_ptr<IKCDBNode> system = CreateCDBNode();
  system->GetOrCreateString("app/name")->Set("kivo-check");
  system->GetOrCreateString("folder/scenario")->Set("scenario");
  ASSERT_EQ(s_->Initialize(system.GetPointer(), true), S_OK);
}

void CheckTest::Touch(const std::string& path, const std::string& bytes) {
  const std::filesystem::path p = std::filesystem::path(dir_) / path;
  std::filesystem::create_directories(p.parent_path());
  // Opened in binary mode so the bytes are written as given.
  std::ofstream(p, std::ios::binary) << bytes;
}

void CheckTest::AtFrame(int frames, std::function<void()> action) { g_actions->Add(frames, std::move(action)); }

void CheckTest::When(std::function<bool()> ready, std::function<void()> action) {
  g_actions->AddWhen(std::move(ready), std::move(action));
}
