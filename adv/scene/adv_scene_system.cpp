// The scene's system actions: what a request posted by a key, a button or a menu does when a wait
// lets the interpreter take it. Each answers 1 (go on) or 2 (stop the run).
#include <algorithm>
#include <cmath>

#include "adv/scene/adv_scene.h"
#include "engine/data/file_stream.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "game/shell/frame_helpers.h"

namespace {

constexpr std::int32_t kWinHideFadeMs = 1000;
constexpr const char* kTestSaveFile = "savetest.dat";

// The cosine ease of the window hide: 0 at t = 0, 1 at 1000 ms.
double HideCurve(std::int32_t t) {
  const double ms = std::clamp(t, 0, kWinHideFadeMs);
  return (std::cos(3.141592 - 3.141592 * 0.001 * ms) + 1) * 0.5;
}

std::uint8_t OpacityOf(double v) { return static_cast<std::uint8_t>(std::clamp(std::trunc(v * 255), 0.0, 255.0)); }

void SetOpacities(IKSprite* a, IKSprite* b, std::uint8_t opacity) {
  if (a) a->SetOpacity(opacity);
  if (b) b->SetOpacity(opacity);
}

bool AnyKeyPressed() {
  IKInput* input = GetInput();
  return input && input->IsAnyKeyPressed();
}

}  // namespace

std::int32_t AdvScene::WinHide(const char*, const char*, IKScenario* scenario) {
  // Either window may be missing: the other still hides, and the wait for a key still runs.
  const ref_ptr<IAdvTextWindow> frame(GetFrameSprite());
  const ref_ptr<IAdvChoiceMenu> aux(GetAuxSprite());
  IKSprite* a = frame.Get();
  IKSprite* b = aux.Get();
  KivoTimeCounter clock;
  StepFrame();
  clock.Set(0, 1);
  StepFrame();
  const std::uint8_t visibleA = a ? a->IsVisible() : 0;
  const std::uint8_t visibleB = b ? b->IsVisible() : 0;
  for (std::int32_t t; (t = clock.Get()) < kWinHideFadeMs;) {
    SetOpacities(a, b, OpacityOf(1.0 - HideCurve(t)));
    StepFrame();
  }
  if (a) a->SetVisible(0);
  if (b) b->SetVisible(0);
  // The key that asked for the hide is let go first; the next press brings the windows back.
  while (AnyKeyPressed()) StepFrame();
  while (!AnyKeyPressed()) StepFrame();
  SetOpacities(a, b, 0);
  if (a) a->SetVisible(visibleA);
  if (b) b->SetVisible(visibleB);
  StepFrame();
  clock.Set(0, 1);
  StepFrame();
  for (std::int32_t t; (t = clock.Get()) < kWinHideFadeMs;) {
    SetOpacities(a, b, OpacityOf(HideCurve(t)));
    StepFrame();
  }
  SetOpacities(a, b, 255);
  if (IKScenario* s = scenario ? scenario : scenario_.Get()) s->ClearPendingRequest();
  return 1;
}

std::int32_t AdvScene::Quit(const char*, const char*, IKScenario*) { return 2; }

std::int32_t AdvScene::SkipToMenu(const char*, const char*, IKScenario* scenario) {
  IKCDBNode* system = scenario ? scenario->GetSystemCDB() : nullptr;
  if (system && CdbLong(system, "avg/skip_to_menu/enable") != 0)
    system->GetOrCreateLong("avg/skip_to_menu/state")->Set(1);
  return 1;
}

std::int32_t AdvScene::AutoPlayBegin(const char*, const char*, IKScenario* scenario) {
  IKCDBNode* system = scenario ? scenario->GetSystemCDB() : nullptr;
  if (!system || CdbLong(system, "avg/auto_play/enable") == 0) return 1;
  system->GetOrCreateLong("avg/auto_play/state")->Set(1);
  if (!endMode_.automatic) {
    endMode_.automaticWait = GetAutoPlayWait(CdbString(scenario->GetPageNode(), "text/text", ""));
  }
  return 1;
}

std::int32_t AdvScene::AutoPlayEnd(const char*, const char*, IKScenario* scenario) {
  if (IKCDBNode* system = scenario ? scenario->GetSystemCDB() : nullptr)
    system->GetOrCreateLong("avg/auto_play/state")->Set(0);
  if (!endMode_.automatic) endMode_.automaticWait = 0;
  return 1;
}

std::int32_t AdvScene::AutoPlay(const char* command, const char* param, IKScenario* scenario) {
  IKCDBNode* system = scenario ? scenario->GetSystemCDB() : nullptr;
  if (CdbLong(system, "avg/auto_play/state") != 0) return AutoPlayEnd(command, param, scenario);
  return AutoPlayBegin(command, param, scenario);
}

std::int32_t AdvScene::History(const char*, const char*, IKScenario* scenario) {
  if (scenario) scenario->ShowHistory();
  return 1;
}

std::int32_t AdvScene::Mute(const char*, const char*, IKScenario* scenario) {
  IKCDBNode* config = scenario ? scenario->GetGlobalCDB() : nullptr;
  if (!config) return 1;
  IKCDBDataLong* mute = config->GetOrCreateLong("/config/volume/mute");
  mute->Set(mute->Get() == 0 ? 1 : 0);
  return 1;
}

// A developer's save to a fixed file in the working folder; no key or menu reaches it unless a
// game registers it.
std::int32_t AdvScene::SaveTest(const char*, const char*, IKScenario* scenario) {
  if (!scenario) return 1;
  scenario->SaveFile(kTestSaveFile, nullptr);
  scenario->SaveToGroup("history");
  return 1;
}

std::int32_t AdvScene::LoadTest(const char*, const char*, IKScenario* scenario) {
  if (!scenario) return 1;
  ref_ptr<KivoFileStream> file(new KivoFileStream());
  if (!file->Open(kTestSaveFile, "rb")) return 1;
  scenario->SetPendingLoad(file.Get());
  return 2;
}
