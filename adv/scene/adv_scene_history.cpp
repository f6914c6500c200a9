// The backlog over the scene: the window fades in above the scene, freezes the picture behind it,
// optionally replays the planes of the selected page behind it, and on close puts the current
// page's planes and windows back.
#include <cstring>
#include <string>

#include "adv/scene/adv_scene.h"
#include "adv/scene/history/history_window.h"
#include "engine/data/cdb_values.h"
#include "engine/graphics/image/cross_fade.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/sprite_effector.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"

namespace {

constexpr std::int32_t kWindowPriority = 900;
// Above the scene fader's effector (10000), so the window stays over replay transitions.
constexpr std::int32_t kRaisedPriority = 10001;
constexpr std::int32_t kEffectorPriority = 5;
constexpr std::int32_t kOpenFadeMs = 700;
constexpr std::int32_t kReplayFadeMs = 500;
constexpr std::int32_t kCloseFadeMs = 500;
// The text window's own bit never counts: it is hidden while the backlog is open.
constexpr std::int32_t kReplayMask = kPlaneCg | kPlaneBg | kPlaneStand | kPlaneOverlay;

IKSceneFader* Fader() {
  IKDisplay* display = GetDisplay();
  return display ? display->GetSceneFader() : nullptr;
}

// Takes the window (and its effector child) out of the tree however OpenHistory is left, the
// application's quit exception included.
struct DetachOnExit {
  ref_ptr<HistoryWindow> window;
  ~DetachOnExit() {
    if (window) window->Detach();
  }
};

bool ConfigEnabled(IKScenario* scenario, const char* path) {
  IKCDBNode* config = scenario ? scenario->GetGlobalCDB() : nullptr;
  return std::strcmp(CdbString(config, path, ""), "enable") == 0;
}

}  // namespace

HRESULT AdvScene::OpenHistory(IKCDBNode* history, std::int32_t) {
  const ref_ptr<IAdvTextWindow> frame(GetFrameSprite());
  const ref_ptr<IAdvChoiceMenu> aux(GetAuxSprite());
  // Restored exactly as found: a window hidden by the page stays hidden after the backlog.
  const std::uint8_t frameVisible = frame ? frame->IsVisible() : 0;
  const std::uint8_t auxVisible = aux ? aux->IsVisible() : 0;
  const ref_ptr<IKScenario> scenario = scenario_;

  StepFrame();
  if (IKSceneFader* fader = Fader()) fader->Begin();
  StepFrame();
  StepFrame();
  if (frame) frame.Get()->SetVisible(0);
  if (aux) aux.Get()->SetVisible(0);

  DetachOnExit guard{ref_ptr<HistoryWindow>(new HistoryWindow(scenario.Get(), history))};
  HistoryWindow* window = guard.window.Get();
  IKRootJob* root = GetRootJob();
  if (root) root->AddChild(window, kWindowPriority);
  RunCrossFade(kOpenFadeMs);
  if (root) root->AddChild(window, kRaisedPriority);

  // The scene behind the window is no longer redrawn while the backlog is open.
  const ref_ptr<IKSpriteEffector> effector = KivoCreate<IKSpriteEffector>(kivo_id::CLSID_KivoSpriteEffector);
  IKSpriteEffector* freeze = effector.Get();
  if (freeze) {
    window->AddChild(freeze, kEffectorPriority);
    freeze->SetOwnLayer(true);
    freeze->SetFreeze(true);
  }

  if (ConfigEnabled(scenario.Get(), "config/history/screen_replay")) {
    ref_ptr<IKCDBNode> shown;
    std::int32_t handled = -1;
    for (;;) {
      StepFrame();
      if (window->CloseRequested()) break;
      const std::int32_t selected = window->Selected();
      if (window->RestTime() <= 0 || selected == handled) continue;
      handled = selected;
      IKCDBNode* entry = history ? history->GetNode(("history/" + std::to_string(selected)).c_str()) : nullptr;
      if (!entry || (shown && !(ComputePlaneChanges(entry, shown.Get()) & kReplayMask)))
        continue;
      if (freeze) freeze->SetFreeze(false);
      StepFrame();
      StepFrame();
      if (IKSceneFader* fader = Fader()) fader->Begin();
      StepFrame();
      ApplyPlanes(entry);
      StepFrame();
      const ref_ptr<SfCrossFade> fade(new SfCrossFade(kSceneFadeCurve));
      if (IKSceneFader* fader = Fader()) fader->Start(fade.Get(), kReplayFadeMs);
      for (IKSceneFader* fader = Fader(); fader && fader->IsBusy(); fader = Fader()) {
        if (window->CloseRequested()) {
          fader->Stop();
          break;
        }
        StepFrame();
      }
      if (freeze) freeze->SetFreeze(true);
      StepFrame();
      shown.Assign(entry);
      if (window->CloseRequested()) break;
    }
  } else {
    while (!window->CloseRequested()) StepFrame();
    StepFrame();
  }

  if (freeze) {
    freeze->SetFreeze(false);
    freeze->SetOwnLayer(false);
  }
  if (root) root->AddChild(window, kWindowPriority);
  StepFrame();
  StepFrame();
  if (IKSceneFader* fader = Fader()) fader->Begin();
  StepFrame();
  window->Detach();
  guard.window.Release();
  if (scenario) ApplyPlanes(scenario.Get()->GetPageNode());
  if (frame) frame.Get()->SetVisible(frameVisible);
  if (aux) aux.Get()->SetVisible(auxVisible);
  RunCrossFade(kCloseFadeMs);
  return S_OK;
}
