#include "tests/scene/adv_run.h"

#include <cstdio>
#include <filesystem>

#include "adv/scenario/kivo_scenario.h"
#include "engine/data/cdb_node.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "platform/clock.h"
#include "platform/window_constants.h"

namespace {

// A page waits at most this many frames for its layers and its click.
constexpr int kPageFrames = 4000;
// The fader path waits at most this many frames for its layers and voices.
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

HRESULT PlanesScene::BeginRun(IKScenario* scenario) {
  redrawPending_ = true;
  return AdvScene::BeginRun(scenario);
}

std::int32_t PlanesScene::ShowPage() {
  IKScenario* scenario = Scenario();
  if (!scenario) return 2;
  IKCDBNode* page = scenario->GetPageNode();
  SetPageEndMode(page);
  if (effects) {
    RunEffectLines(page);
    page = scenario->GetPageNode();
    SetPageEndMode(page);
    masks.push_back(EffectPlanes(page, scenario->GetPrevPageNode()));
  } else {
    masks.push_back(RebuildPlanes(page, scenario->GetPrevPageNode(), fadeMs));
  }
  texts.push_back(StringAt(page, "text/text"));
  if (onPage) onPage(page);
  // The run's first page redraws the state as it stands: no text, nothing to wait for.
  if (!effects && redrawPending_) {
    redrawPending_ = false;
    return 1;
  }
  ++pages;
  const std::string voice = StringAt(page, "text/voice");
  // The fader path speaks only on pages with a voice, as the page display does.
  VoicePlayer* voices = Voices();
  if (voices && (!effects || !voice.empty())) {
    IKCDBDataLong* offset = GetLongData(page, "page_setting/voice_setting/volume");
    voices->Play(voice.c_str(), StringAt(page, "text/true_name").c_str(), offset ? offset->Get() : 0);
    voices->Start();
  }
  if (effects) {
    for (int i = 0; i < kIdleFrames && (AnyLayerBusy() || (Voices() && Voices()->IsPlaying())); ++i) StepFrame();
    if (IKSceneFader* fader = Fader(); fader && fader->IsBusy()) {
      StepFrame();
      fader->Stop();
      StepFrame();
    }
    if (Voices()) Voices()->StopAll(300);
    return 1;
  }
  const std::uint32_t startMs = plat::TimeMs();
  IKInput* input = GetInput();
  bool clicked = false;
  for (int i = 0; i < kPageFrames && !(clicked && !AnyLayerBusy()); ++i) {
    StepFrame();
    clicked = clicked || (input && (input->GetKeyState(plat::VK_LBUTTON) & KIVO_KEYSTATE_PRESSED));
  }
  if (!voice.empty()) voiced.push_back({startMs, plat::TimeMs()});
  if (VoicePlayer* voices = Voices()) voices->StopAll(300);
  return 1;
}

std::int32_t PlanesScene::EffectPlanes(IKCDBNode* page, IKCDBNode* previous) {
  if (CdbLong(page, "page_setting/scene_fade/dynamic") != 0) return RebuildPlanes(page, previous, 700);
  const std::int32_t mask = ComputePlaneChanges(page, previous);
  if (mask != 0) {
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

bool ProbeJob::Load(const std::string& text, std::string* error) {
  if (!script_.Parse(text, error)) return false;
  script_.SetProbe(this);
  return true;
}

HRESULT ProbeJob::Update() {
  if (transcript_.size() < static_cast<std::size_t>(scene_->pages) && !scene_->masks.empty()) {
    IKCDBNode* page = scene_->Scenario() ? scene_->Scenario()->GetPageNode() : nullptr;
    IKCDBDataLong* line = GetLongData(page, "exec_ptr/lineno");
    char text[160];
    std::snprintf(text, sizeof text, "%02d %s:%d mask 0x%x", scene_->pages, StringAt(page, "exec_ptr/label").c_str(),
                  line ? static_cast<int>(line->Get()) : -1, static_cast<unsigned>(scene_->masks.back()));
    transcript_.push_back(text);
  }
  stillFrames_ = scene_->pages != lastPage_ || scene_->AnyLayerBusy() ? 0 : stillFrames_ + 1;
  lastPage_ = scene_->pages;
  if (status_ == InputScript::Status::kRunning) status_ = script_.BeforeFrame(plat::TimeMs(), GetDisplay(), shotFolder_);
  return S_OK;
}

void AdvRunTest::SetUp() {
  GameTest::SetUp();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(UseSampleData()) << "the sample data is made by the build";
  // Character files are archives: the secure module reads them, as in the program.
  ASSERT_EQ(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/secure.dll"), S_OK);
  RegisterScenarioFactory(GetInterfaceMng());
  scenario_ = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(scenario_);
  ref_ptr<IKCDBNode> system = CreateCDBNode();
  system->GetOrCreateString("app/name")->Set("torivane");
  const std::string folder =
      std::filesystem::relative(KIVO_SAMPLE_SCENARIO_DIR, std::filesystem::current_path()).generic_string();
  system->GetOrCreateString("folder/scenario")->Set(folder.c_str());
  ASSERT_EQ(scenario_->Initialize(system.Get(), true), S_OK);
  SetAdvEngine(scenario_.Get());
  scene_ = ref_ptr<PlanesScene>(new PlanesScene());
  scene_->Open();
}

void AdvRunTest::TearDown() {
  if (probe_) {
    probe_->Detach();
    probe_.Release();
  }
  if (scene_) {
    scene_->EndRun();
    scene_->Close();
    scene_.Release();
  }
  SetAdvEngine(nullptr);
  scenario_.Release();
  GameTest::TearDown();
}

std::string AdvRunTest::Run(const char* label, const std::string& script, const std::string& shotFolder) {
  probe_ = ref_ptr<ProbeJob>(new ProbeJob(scene_.Get(), shotFolder));
  std::string error;
  if (!probe_->Load(script, &error)) return error;
  // Above the scene root and every window: its shots see the whole screen.
  Root()->AddChild(probe_.Get(), 0x7FFFFFFF);
  // The keyboard reads no button in its first 200 ms: a click on the first page would be lost.
  Frames(14);
  const HRESULT result = scenario_->RunLabel(scene_.Get(), label, false);
  Frames(2);
  if (result != S_OK) return "the interpreter answered " + std::to_string(result);
  if (probe_->Status() == InputScript::Status::kFailed) return probe_->Error();
  if (probe_->Status() != InputScript::Status::kDone) return "the script did not run to its end";
  return "";
}

HRESULT AdvRunTest::RunUnscripted(const char* label) { return scenario_->RunLabel(scene_.Get(), label, false); }

std::string AdvRunTest::EveryPage(int pages, bool shots) {
  std::string script;
  for (int n = 1; n <= pages; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d", n);
    script += "at-page " + std::to_string(n) + "\nwhen-idle\n" + (shots ? std::string("shot ") + name + "\n" : "") +
              "wait 500\nclick 400 300\n";
  }
  return script;
}
