#pragma once
// AdvInputJob: the scene's input job, a child of the scene root for as long as the scene is open.
// It turns the reader's keys into requests for the system actions; until those actions are
// built it is a plain job that only marks the scene's input place in the tree.
#include "engine/runtime/jobs/job.h"

class AdvScene;

class AdvInputJob : public KivoJob {
 public:
  // scene: the scene it serves (not counted: the scene holds this job).
  explicit AdvInputJob(AdvScene* scene) : scene_(scene) {}
  ~AdvInputJob() override = default;

  AdvScene* Scene() const { return scene_; }

 private:
  AdvScene* scene_;
};
