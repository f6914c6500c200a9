#pragma once
// SceneCommandCallback: a system action of a scene as a request handler. It holds the scene and
// calls the action through the scene's virtual member, so a derived scene's replacement runs.
#include <cstdint>

#include "adv/scenario/request_handler.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class AdvScene;

class SceneCommandCallback final : public KivoRefObject<IKRequestHandler> {
 public:
  using Action = std::int32_t (AdvScene::*)(const char* command, const char* param, IKScenario* scenario);

  SceneCommandCallback(AdvScene* scene, Action action);
  ~SceneCommandCallback() override;

  std::int32_t Invoke(const char* name, const char* arg, IKScenario* scenario) override;

 private:
  ref_ptr<AdvScene> scene_;
  Action action_;
};
