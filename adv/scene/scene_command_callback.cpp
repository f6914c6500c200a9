/*
 * Invoke forwards a request to the held scene's action through a member pointer, so the call
 * dispatches virtually. A missing scene or action answers 1.
 */
#include "adv/scene/scene_command_callback.h"

#include "adv/scene/adv_scene.h"

SceneCommandCallback::SceneCommandCallback(AdvScene* scene, Action action) : scene_(scene), action_(action) {}

SceneCommandCallback::~SceneCommandCallback() = default;

std::int32_t SceneCommandCallback::Invoke(const char* name, const char* arg, IKScenario* scenario) {
  AdvScene* scene = scene_.Get();
  if (!scene || !action_) return 1;
  return (scene->*action_)(name, arg, scenario);
}
