/*
 * Drives one sound effect through a state machine kept in the clock's tag. Setup records the file,
 * volume and fades and enters play, Update advances the states frame by frame, and OnDetach stops
 * the sound. A null Setup line only requests a stop, so the fade-out still runs before the job
 * detaches itself.
 */
#include "adv/scene/se_effect_job.h"

#include "adv/scenario/number_text.h"
#include "engine/graphics/core/easing.h"
#include "engine/runtime/object/accessors.h"

namespace {

// The fades' curve: sine ease-in.
constexpr std::int32_t kFadeCurve = 3;

// Reads the leading integer of a parameter's text.
std::int32_t Number(IKCDBNode* line, const char* key, const char* fallback) {
  return scenario_text::LeadingInt(AdvEffectJob::Param(line, key, fallback).c_str());
}

}  // namespace

SeEffectJob::SeEffectJob() { SetResident(); }

HRESULT SeEffectJob::Setup(IKCDBNode* line, IKCDBNode*) {
  if (!line) {
    // The stop request is left for Update, which acts on it in the fade-in or hold state; a
    // finished job has nothing left to fade.
    if (State() != kDone)
      stopRequested_ = 1;
    else
      Detach();
    return S_OK;
  }
  if (LineLong(line, "sys/lifetime") != 0) return S_OK;
  file_ = "se/" + Param(line, "file", "");
  target_ = Number(line, "vol", "0");
  fadeIn_ = Number(line, "fadein", "0");
  fadeOut_ = Number(line, "fadeout", "700");
  loop_ = LineCommand(line) == "se_loop" ? 1 : 0;
  SetState(kPlay);
  return S_OK;
}

HRESULT SeEffectJob::OnAttach() {
  handle_ = -1;
  // A stop asked before the first frame is kept: cleared here, a looping sound would play on
  // with nothing left to stop it.
  return AdvEffectJob::OnAttach();
}

void SeEffectJob::SetLevel(std::int32_t level) {
  current_ = level;
  // The module never reuses a handle, and -1 names no sound.
  if (handle_ == -1) return;
  if (IKSeMng* se = GetSeMng()) se->SetSoundLevel(handle_, level);
}

HRESULT SeEffectJob::Update() {
  switch (State()) {
    case kPlay: {
      if (IKSeMng* se = GetSeMng()) {
        std::int32_t handle = -1;
        // The handle is kept only when Play succeeds; otherwise it stays -1 and level changes
        // reach no sound.
        if (se->Play(file_.c_str(), loop_, &handle) >= 0) handle_ = handle;
      }
      SetLevel(kFloorLevel);
      SetState(kFadeIn);
      break;
    }
    case kFadeIn: {
      if (stopRequested_) {
        SetState(kStopAsked);
        break;
      }
      const std::int32_t t = clock_.Get();
      // With fadein 0, the first fade-in frame jumps straight to the target level.
      if (t < fadeIn_) {
        SetLevel(EaseInt(kFadeCurve, fadeIn_, t, kFloorLevel, target_));
      } else {
        SetLevel(target_);
        SetState(kHold);
      }
      break;
    }
    case kHold:
      if (stopRequested_) SetState(kStopAsked);
      break;
    case kStopAsked:
      // This extra state restarts the clock, so the fade-out's time starts from 0.
      SetState(kFadeOut);
      break;
    case kFadeOut: {
      const std::int32_t t = clock_.Get();
      if (t < fadeOut_) {
        // current_ keeps the level the fade-out started from.
        const std::int32_t level = EaseInt(kFadeCurve, fadeOut_, t, current_, kFloorLevel);
        if (handle_ != -1)
          if (IKSeMng* se = GetSeMng()) se->SetSoundLevel(handle_, level);
      } else {
        SetLevel(kFloorLevel);
        SetState(kDone);
        Detach();
      }
      break;
    }
    default:
      break;
  }
  return S_OK;
}

HRESULT SeEffectJob::OnDetach() {
  if (handle_ != -1)
    if (IKSeMng* se = GetSeMng()) se->Stop(handle_);
  handle_ = -1;
  return AdvEffectJob::OnDetach();
}
