#pragma once
// SeEffectJob: a sound effect of the tags "se" (with an id) and "se_loop", played through the
// sound module's effect manager with a fade-in from and a fade-out to -3000 (a faint start and
// tail rather than silence). The job is resident: when the scene lets it go it still finishes
// its fade-out and then detaches itself.
//
// The state lives in the tag of the job's clock, and every change restarts the clock at 0:
// 2 play, 3 fade in, 4 hold, 5 stop asked (one frame), 6 fade out, 0 done.
#include <cstdint>
#include <string>

#include "adv/scene/adv_effect_job.h"
#include "engine/runtime/services/counter.h"

class SeEffectJob final : public AdvEffectJob {
 public:
  enum : std::int32_t { kDone = 0, kPlay = 2, kFadeIn = 3, kHold = 4, kStopAsked = 5, kFadeOut = 6 };
  // The level fades start from and end at (hundredths of a dB).
  static constexpr std::int32_t kFloorLevel = -3000;

  SeEffectJob();
  ~SeEffectJob() override = default;

  // The starting page's line ("sys/lifetime" 0) sets the sound up and asks for play; a later
  // page's line changes nothing; null asks for the fade-out (or detaches a job that is done).
  HRESULT Setup(IKCDBNode* line, IKCDBNode* page) override;
  HRESULT OnAttach() override;
  HRESULT Update() override;
  // Stops the sound when it has a handle.
  HRESULT OnDetach() override;

  // A later "se_stop" changes the fade-out.
  void SetFadeOut(std::int32_t ms) { fadeOut_ = ms; }

  std::int32_t State() const { return clock_.GetState(); }
  std::int32_t Handle() const { return handle_; }
  std::int32_t CurrentLevel() const { return current_; }
  std::int32_t TargetLevel() const { return target_; }
  std::int32_t FadeIn() const { return fadeIn_; }
  std::int32_t FadeOut() const { return fadeOut_; }
  bool Looping() const { return loop_ != 0; }
  const std::string& File() const { return file_; }

 private:
  void SetState(std::int32_t state) { clock_.Set(0, state); }
  void SetLevel(std::int32_t level);

  std::string file_;
  std::int32_t target_ = 0;
  std::int32_t current_ = kFloorLevel;
  std::int32_t fadeIn_ = 0;
  std::int32_t fadeOut_ = 1000;
  std::uint8_t loop_ = 0;
  std::int32_t handle_ = -1;
  KivoTimeCounter clock_;
  std::uint8_t stopRequested_ = 0;
};
