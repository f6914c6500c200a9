/*
 * Page display for run tests, plus the fixture that drives a real scenario object through it.
 * ShowPage takes the current page and sets its end mode. It builds the planes either directly or
 * through the effect path, then records the change mask and text and calls onPage. Next it plays
 * the page's voice, steps frames until layers and voices are idle (at most kIdleFrames), stops a
 * still-running fade, and fades the voices out. SetUp creates the scenario on the sample folder
 * and registers it before opening the scene. TearDown ends the run and closes the scene before
 * unregistering.
 */
#include "tests/scene/adv_run.h"

#include <filesystem>

#include "adv/scenario/kivo_scenario.h"
#include "engine/data/cdb_node.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"

namespace {

// A page waits at most this many frames for its layers and voices.
constexpr int kIdleFrames = 2000;

std::string StringAt(IKCDBNode* node, const char* path) {
  IKCDBDataString* d = GetStringData(node, path);
  return d && d->Get() ? d->Get() : "";
}

IKSceneFader* Fader() {
  IKDisplay* display = GetDisplay();
  return display ? display->GetSceneFader() : nullptr;
}

}  // namespace

std::int32_t PlanesScene::ShowPage() {
  IKScenario* scenario = Scenario();
  // Without a scenario there is no page to show: the answer is 2, and masks and texts are left as
  // they were.
  if (!scenario) return 2;
  IKCDBNode* page = scenario->GetPageNode();
  SetPageEndMode(page);
  if (effects) {
    RunEffectLines(page);
    // The page node is fetched again after the effect lines, and its end mode set again, before
    // the planes are built from it.
    page = scenario->GetPageNode();
    SetPageEndMode(page);
    masks.push_back(EffectPlanes(page, scenario->GetPrevPageNode()));
  } else {
    masks.push_back(RebuildPlanes(page, scenario->GetPrevPageNode(), fadeMs));
  }
  texts.push_back(StringAt(page, "text/text"));
  if (onPage) onPage(page);
  if (VoicePlayer* voices = Voices()) {
    IKCDBDataLong* offset = GetLongData(page, "page_setting/voice_setting/volume");
    voices->Play(StringAt(page, "text/voice").c_str(), StringAt(page, "text/true_name").c_str(),
                 offset ? offset->Get() : 0);
    voices->Start();
  }
  // Up to 2000 frames; a layer or voice still busy after that does not hold the page any longer.
  for (int i = 0; i < kIdleFrames && (AnyLayerBusy() || (Voices() && Voices()->IsPlaying())); ++i) StepFrame();
  // A fade still running gets one frame, is stopped, then gets one more frame.
  if (IKSceneFader* fader = Fader(); fader && fader->IsBusy()) {
    StepFrame();
    fader->Stop();
    StepFrame();
  }
  if (Voices()) Voices()->StopAll(300);
  return 1;
}

std::int32_t PlanesScene::EffectPlanes(IKCDBNode* page, IKCDBNode* previous) {
  // A nonzero dynamic setting takes a 700 ms layer cross-fade with no scene fade. Otherwise a mask
  // of 0 means no scene fade, only the final frame.
  if (CdbLong(page, "page_setting/scene_fade/dynamic") != 0) return RebuildPlanes(page, previous, 700);
  const std::int32_t mask = ComputePlaneChanges(page, previous);
  if (mask != 0) {
    // The fade begins before the planes change, and the planes are rebuilt with no cross-fade. The
    // fade then starts with the page's mask, one frame after the rebuild.
    BeginSceneFade();
    StepFrame();
    RebuildPlanes(page, previous, 0);
    StepFrame();
    StartSceneFade(page, mask);
  }
  StepFrame();
  return mask;
}

void PlanesScene::PlaySceneFade(IKFaderPlugin* plugin, std::int32_t ms, bool wait) {
  if (onFade)
    onFade(plugin, ms, wait);
  else
    AdvScene::PlaySceneFade(plugin, ms, wait);
}

void AdvRunTest::SetUp() {
  GameTest::SetUp();
  if (HasFatalFailure()) return;
  RegisterScenarioFactory(GetInterfaceMng());
  scenario_ = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(scenario_);
  ref_ptr<IKCDBNode> system = CreateCDBNode();
  system->GetOrCreateString("app/name")->Set("torivane");
  // The folder is stored relative to the current directory, with forward slashes.
  const std::string folder =
      std::filesystem::relative(KIVO_SAMPLE_SCENARIO_DIR, std::filesystem::current_path()).generic_string();
  system->GetOrCreateString("folder/scenario")->Set(folder.c_str());
  ASSERT_EQ(scenario_->Initialize(system.Get(), true), S_OK);
  SetAdvEngine(scenario_.Get());
  scene_ = ref_ptr<PlanesScene>(new PlanesScene());
  scene_->Open();
}

void AdvRunTest::TearDown() {
  // The run is ended before the scene is closed, and the engine is unset afterwards.
  if (scene_) {
    scene_->EndRun();
    scene_->Close();
    scene_.Release();
  }
  SetAdvEngine(nullptr);
  scenario_.Release();
  GameTest::TearDown();
}

HRESULT AdvRunTest::Run(const char* label) { return scenario_->RunLabel(scene_.Get(), label, false); }
