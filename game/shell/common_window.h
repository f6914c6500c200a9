#pragma once
// CommonWindow: the base of every window, dialog and panel of the game. A UI sprite with one
// named, timed effect: RequestEffect("open") starts it on the next frame, every frame hands the
// milliseconds since that frame to UpdateEffect, and the window's step calls ResetEffect when it
// is done. Idle frames hand 0; windows use them for their input. Callers wait by stepping frames
// while IsEffectRunning answers true.
//
// CommonWindowOf<I> implements a sub-interface I of IKUISprite (the presenter's window
// interfaces declare RequestEffect, IsEffectRunning and SkipEffect with these signatures), so a
// window answers its interface without forwarding by hand. CommonWindow is the plain one.
#include <cstdint>
#include <string>

#include "engine/graphics/core/ui_sprite.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/job.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"
#include "engine/runtime/services/output.h"

// EaseInt's curves between two bytes, with its end rules (equal ends give the start, time at or
// past the duration the end, negative time the start), truncated.
std::uint8_t EaseByte(std::int32_t curve, std::int32_t duration, std::int32_t time, std::uint8_t start,
                      std::uint8_t end);

// Job flags every window starts with.
inline constexpr std::uint32_t kCommonWindowFlags = 0x5001;

template <class I = IKUISprite>
class CommonWindowOf : public KivoUISpriteOf<I> {
 public:
  CommonWindowOf() { this->base_.SetFlags(kCommonWindowFlags); }
  ~CommonWindowOf() override = default;

  // Per frame while attached: the effect step with the time since the effect's first frame (0
  // on that frame and on idle frames).
  HRESULT Update() override {
    if (IsEffectRunning()) {
      if (counter_.GetState() == 0) counter_.Set(0, 1);
    } else {
      counter_.Set(0, 0);
    }
    UpdateEffect(counter_.Get());
    return S_OK;
  }

  // A request while an effect runs is a caller's mistake: reported, then honoured, with the time
  // running on from the first effect's start. 0.
  virtual HRESULT RequestEffect(const char* name) {
    if (IsEffectRunning()) ReportError("%s", "エフェクトの終了を待つ必要があります");
    effect_ = name ? name : "";
    skip_ = false;
    return S_OK;
  }
  // Read-only; empty while idle.
  virtual const char* GetEffectName() { return effect_.c_str(); }
  virtual bool IsEffectRunning() { return !effect_.empty(); }
  virtual void SkipEffect() { skip_ = true; }
  // The base knows no effect: any ends at once.
  virtual void UpdateEffect(std::int32_t /*elapsedMs*/) { ResetEffect(); }

  // Back to idle: no name, no skip request, the counter at 0 and not started.
  void ResetEffect() {
    skip_ = false;
    effect_.clear();
    counter_.Set(0, 0);
  }
  bool IsSkipRequested() const { return skip_; }
  // A closing step that holds the window for holdMs, fades it out over fadeMs, then ends.
  void StepHoldThenFade(std::int32_t t, std::int32_t holdMs, std::int32_t fadeMs) {
    if (t >= holdMs + fadeMs) {
      this->SetOpacity(0);
      ResetEffect();
    } else if (t >= holdMs) {
      this->SetOpacity(EaseByte(1, fadeMs, t - holdMs, 255, 0));
    }
  }

 private:
  bool skip_ = false;
  std::string effect_;
  KivoTimeCounter counter_;
};

class CommonWindow : public CommonWindowOf<IKUISprite> {
 public:
  CommonWindow() = default;
  ~CommonWindow() override = default;
};


// A new picture by class id, Create(width, height, alphaMode, useDib); empty when the class is
// missing or Create fails.
ref_ptr<IKBg> CreateBg(std::int32_t width, std::int32_t height, std::int32_t alphaMode, std::int32_t useDib);

// The picture (or the rectangle cell of it; null: the whole picture) stretched to width x height
// by its "%zoom" layer; empty on any failure, a missing picture included.
ref_ptr<IKBg> MakeZoomedBg(IKBg* image, const KivoRect* cell, std::int32_t width, std::int32_t height);
