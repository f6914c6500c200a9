#pragma once
// The script check and the test mode need the running game: frames, the main window, input, the
// root job and the font maker. A scenario set up over a copy of a fixture project in a temporary
// folder, which becomes the working folder (the check writes "debug.txt" there).
#include <cstdint>
#include <functional>
#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "engine/runtime/jobs/job.h"
#include "tests/scenario/recording_view.h"
#include "tests/support/game_test.h"

class CheckTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies the fixture project (tests/scenario/data/<name>) into the temporary folder, works
  // there, and initialises the scenario over it.
  void UseProject(const char* name);
  // Writes a file under the working folder (folders made as needed).
  void Touch(const std::string& path, const std::string& bytes = "x");
  // Runs action once the root job has run frames more frames from now (inside waits too).
  void AtFrame(int frames, std::function<void()> action);
  // Runs action at the first frame at which ready() holds.
  void When(std::function<bool()> ready, std::function<void()> action);

  std::string dir_;
  ref_ptr<IKScenario> scenario_;
  KivoScenario* s_ = nullptr;
  ref_ptr<RecordingView> view_;
  ref_ptr<KivoJob> actions_;
};
