#pragma once
// The presenter with everything real: the game test kit, the interpreter on the sample project
// (pictures, sounds and scenario of the generated sample data), an AdvScene with the plain text
// window and choice menu, and a timeline that injects keys and clicks through the platform at
// fake-clock times while a run steps its own frames. Each page and menu goes into a transcript
// with how it ended.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "adv/scenario/kivo_scenario.h"
#include "engine/data/cdb_values.h"
#include "platform/clock.h"
#include "adv/scene/adv_scene.h"
#include "engine/data/mem_stream.h"
#include "engine/runtime/jobs/job.h"
#include "tests/support/game_test.h"
#include "tools/kivo-scenario/plain_windows.h"

// Calls its function once a frame while it is in the tree.
class FrameProbe final : public KivoJob {
 public:
  explicit FrameProbe(std::function<void()> f) : f_(std::move(f)) {}
  HRESULT Update() override {
    if (f_) f_();
    return S_OK;
  }

 private:
  std::function<void()> f_;
};

// The real presenter, writing "page <label>:<line> <how> <answer>" for every page and
// "menu <answer> <chosen id>" for every choice.
class TranscriptScene final : public AdvScene {
 public:
  std::int32_t ShowPage() override;
  std::int32_t ShowMenu(IKCDBNode* menu) override;

  std::vector<std::string> lines;
};

const char* PageEndName(AdvScene::PageEnd how);

class AdvPageTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Gives the scene the plain windows (SetFrameSprite, SetAuxSprite).
  void GiveWindows();
  // At ms after now (fake clock), run the action in a frame's job update.
  void At(std::uint32_t ms, std::function<void()> action);
  // A key (virtual key code) or left click pressed at ms and released a frame or so later.
  void KeyAt(std::uint32_t ms, int vk, std::uint32_t holdMs = 40);
  void ClickAt(std::uint32_t ms, int x, int y);
  // Every ms from start, a press of vk, count times.
  void RepeatKey(std::uint32_t start, std::uint32_t every, int count, int vk);
  // Plays the label (Reset then Play, as the game's run does) with a frame budget after which
  // the run is made to quit; false when the run had to be stopped that way or quit otherwise.
  bool Play(const char* label, int maxFrames = 6000);
  // The system node's "exit/code".
  std::string ExitCode();
  // The error log of the run, as text.
  std::string Errors();
  // Writes the frame on screen now to a PNG file and compares it with the golden adv/pages/name.
  void ExpectPageFrame(const std::string& name);

  ref_ptr<IKScenario> scenario_;
  KivoScenario* s_ = nullptr;
  ref_ptr<IKCDBNode> system_;
  ref_ptr<TranscriptScene> scene_;
  ref_ptr<PlainTextWindow> window_;
  ref_ptr<PlainChoiceMenu> menu_;
  ref_ptr<KivoMemStream> log_;

 private:
  struct Timed {
    std::uint32_t at;
    std::function<void()> action;
  };
  std::vector<Timed> timeline_;
  ref_ptr<FrameProbe> timelineJob_;
};
