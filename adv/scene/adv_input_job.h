#pragma once
// AdvInputJob: the scene's input job, a child of the scene root for as long as the scene is open.
// Once a frame it turns the reader's keys into requests for the system actions (the interpreter
// takes them when a wait lets it), cancels skipping to the next menu on any key, and lowers the
// music by 10 dB while a voice speaks.
//
// Main thread only. The music level is also set every frame by the interpreter's system job,
// which runs earlier in the frame; the sound module applies the last level set in a frame, so
// the lowered level is the one heard.
#include <cstdint>

#include "engine/runtime/jobs/job.h"
#include "engine/runtime/services/counter.h"

class AdvScene;

class AdvInputJob : public KivoJob {
 public:
  // Ducking states, kept in the tag of the ducking clock.
  enum : std::int32_t { kMusicFull = 0, kMusicLow = 1, kMusicLowering = 2, kMusicRising = 3 };
  static constexpr std::int32_t kDuckLevel = 1000;
  static constexpr std::int32_t kDuckMs = 700;

  // scene: the scene it serves (not counted: the scene holds this job).
  explicit AdvInputJob(AdvScene* scene) : scene_(scene) {}
  ~AdvInputJob() override = default;

  HRESULT Update() override;

  AdvScene* Scene() const { return scene_; }
  std::int32_t DuckState() const { return duck_.GetState(); }

 private:
  void PostRequests();
  void DuckMusic();

  AdvScene* scene_;
  KivoTimeCounter duck_;
  std::int32_t savedLevel_ = 0;
};
