#pragma once
// The presenter's run fixture: the game test kit on the generated sample data with a real
// scenario object, a scene that plays pages the way the game's scene may (PlanesScene), and a
// probe job at the top of the root job that plays an input script against the run and keeps its
// page transcript. Tests run a label through the interpreter and look at the transcript, the
// sound calls and the screen.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "adv/scene/adv_scene.h"
#include "engine/runtime/jobs/job.h"
#include "game/shell/input_script.h"
#include "tests/support/game_test.h"

// Replaces ShowPage as the game's scene may: the page-end mode, the planes (cross-fading over
// fadeMs), the voices, then frames until the layers are idle and a click has come (the run's
// redraw waits for neither), then the voices stop with a 300 ms fade. Each page's change mask
// goes into masks.
//
// With effects set it takes the page display's fader path instead: the effect lines, then a
// layer cross-fade of 700 ms when a layer shake asked for it, else the captured screen, the
// planes and the page's scene fade; frames until the layers and voices are idle (no click); a
// transition still running at the page's end is stopped.
class PlanesScene final : public AdvScene {
 public:
  HRESULT BeginRun(IKScenario* scenario) override;
  std::int32_t ShowPage() override;

  std::int32_t fadeMs = 0;
  std::vector<std::int32_t> masks;

  bool effects = false;
  // Each page's text, as shown.
  std::vector<std::string> texts;
  // Called with each page once its planes are up (effects path).
  std::function<void(IKCDBNode* page)> onPage;
  // Replaces the hand-over of each scene fade to the fader when set.
  std::function<void(IKFaderPlugin* plugin, std::int32_t ms, bool wait)> onFade;

  // Pages shown after the run's redraw; the frame times at which each voiced page started its
  // voices and stopped them.
  std::int32_t pages = 0;
  struct Voiced {
    std::uint32_t startMs;
    std::uint32_t stopMs;
  };
  std::vector<Voiced> voiced;

 protected:
  void PlaySceneFade(IKFaderPlugin* plugin, std::int32_t ms, bool wait) override;

 private:
  std::int32_t EffectPlanes(IKCDBNode* page, IKCDBNode* previous);
  bool redrawPending_ = false;
};

// Plays its script before each frame and notes each new page: "NN label:line mask 0xM".
class ProbeJob final : public KivoJob, public InputScriptProbe {
 public:
  ProbeJob(PlanesScene* scene, std::string shotFolder) : scene_(scene), shotFolder_(std::move(shotFolder)) {}
  bool Load(const std::string& text, std::string* error);
  HRESULT Update() override;
  std::int32_t PagesShown() override { return scene_->pages; }
  // Idle once a frame with no transition and no new page has been drawn: a shot then shows it.
  bool SceneIdle() override { return stillFrames_ >= 1 && !scene_->AnyLayerBusy(); }

  InputScript::Status Status() const { return status_; }
  const std::string& Error() const { return script_.Error(); }
  const std::vector<std::string>& Transcript() const { return transcript_; }

 private:
  PlanesScene* scene_;  // the test holds it longer than the job runs
  std::string shotFolder_;
  InputScript script_;
  InputScript::Status status_ = InputScript::Status::kRunning;
  std::vector<std::string> transcript_;
  std::int32_t lastPage_ = 0;
  std::int32_t stillFrames_ = 0;
};

class AdvRunTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the label through the scene while the probe plays the script (shots go to shotFolder):
  // "" when the interpreter answered S_OK and the script ran to its end, else what went wrong.
  std::string Run(const char* label, const std::string& script, const std::string& shotFolder = ".");
  // Runs the label with no script: the interpreter's answer.
  HRESULT RunUnscripted(const char* label);
  // The script that takes every page of the "planes" label: at each page once idle, an optional
  // shot named by the page number ("01" ...), then a click.
  static std::string EveryPage(int pages, bool shots);

  ref_ptr<IKScenario> scenario_;
  ref_ptr<PlanesScene> scene_;
  ref_ptr<ProbeJob> probe_;
};
