// Choice display: an automatic save, the game's choice menu opened over the scene, the wait for a
// decision or a request, and the menu closed and taken away again.
#include "adv/scene/adv_scene.h"
#include "engine/runtime/object/exception.h"
#include "engine/runtime/app/app_manager.h"

namespace {

constexpr std::int32_t kMenuPriority = 110;

void StepWhileEffect(IAdvChoiceMenu* menu) {
  while (menu->IsEffectRunning()) StepFrame();
}

}  // namespace

std::int32_t AdvScene::ShowMenu(IKCDBNode* menuNode) {
  ref_ptr<IKScenario> scenario = scenario_;
  if (scenario) scenario->SaveToGroup("autosave");
  const ref_ptr<IAdvChoiceMenu> menu(GetAuxSprite());
  if (!menu) {
    // Nothing could ever decide: stopping the run beats waiting for ever.
    ReportScriptError("%s", "選択肢ウィンドウがありません");
    return 2;
  }
  std::int32_t result = 1;
  try {
    menu->Build(menuNode);
    if (sceneRoot_) sceneRoot_->AddChild(menu.Get(), kMenuPriority);
    menu->RequestEffect("open");
    StepWhileEffect(menu.Get());
    for (;;) {
      if (menu->IsDecided()) break;
      if (scenario && scenario->ProcessRequest() == 2) {
        result = 2;
        break;
      }
      StepFrame();
    }
    menu->RequestEffect("close");
    StepWhileEffect(menu.Get());
  } catch (const KivoAppQuitException&) {
    // The menu leaves the scene before the quit goes on; a second quit raised by the frame
    // stepped here is the same quit and is swallowed.
    menu->Detach();
    try {
      StepFrame();
    } catch (const KivoAppQuitException&) {
    }
    throw;
  }
  menu->Detach();
  StepFrame();
  return result;
}
