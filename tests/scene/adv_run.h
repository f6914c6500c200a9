#pragma once
// The presenter's run fixture: the game test kit with a real scenario object on the sample
// project, a scene that plays pages the way the game's scene may (PlanesScene), and the page
// transcript it keeps. Tests run a label through the interpreter and look at the transcript,
// the sound calls and the screen.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "adv/scene/adv_scene.h"
#include "tests/support/game_test.h"

// Replaces ShowPage as the game's scene may: the page-end mode, the planes (cross-fading over
// fadeMs), the voices, frames until the layers and voices are idle, then the voices stop with a
// 300 ms fade. Each page's change mask goes into the transcript.
//
// With effects set it takes the page display's fader path instead: the effect lines, then a
// layer cross-fade of 700 ms when a layer shake asked for it, else the captured screen, the
// planes and the page's scene fade; a transition still running at the page's end is stopped.
class PlanesScene final : public AdvScene {
 public:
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

 protected:
  void PlaySceneFade(IKFaderPlugin* plugin, std::int32_t ms, bool wait) override;

 private:
  std::int32_t EffectPlanes(IKCDBNode* page, IKCDBNode* previous);
};

class AdvRunTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the label through the scene: the interpreter's answer.
  HRESULT Run(const char* label);

  ref_ptr<IKScenario> scenario_;
  ref_ptr<PlanesScene> scene_;
};
