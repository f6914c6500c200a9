#pragma once
// Closes an opened scene however its scope is left: a quit passing through a run must leave no
// scene in the tree.
#include "adv/scene/adv_scene.h"

class SceneCloser {
 public:
  explicit SceneCloser(AdvScene* scene) : scene_(scene) {}
  SceneCloser(const SceneCloser&) = delete;
  SceneCloser& operator=(const SceneCloser&) = delete;
  ~SceneCloser() {
    if (scene_ && scene_->IsOpen()) scene_->Close();
  }

 private:
  AdvScene* scene_;
};
