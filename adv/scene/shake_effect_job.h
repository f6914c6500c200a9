#pragma once
// ShakeEffectJob: the "shake" tag. It moves a layer of the scene, or the whole screen ("sc":
// the display's view rectangle), by a sine or an edged motion on each axis, optionally decaying,
// and puts it back when it detaches. A shake of a layer asks the page for the layer cross-fade
// ("page_setting/scene_fade/dynamic"), since a whole-screen fade would capture the moved layer.
#include <cstdint>
#include <string>

#include "adv/scene/adv_effect_job.h"
#include "engine/runtime/services/counter.h"

class ShakeEffectJob final : public AdvEffectJob {
 public:
  // What one axis does: amplitude in pixels, period and phase in ms.
  struct Axis {
    std::int32_t amplitude = 0;
    std::int32_t period = 0;
    std::int32_t phase = 0;
  };

  ShakeEffectJob() = default;
  ~ShakeEffectJob() override = default;

  // null detaches the job. The starting page's "shake" line ("sys/lifetime" 0) sets the motion
  // up and restarts the clock; every call with a page then marks a layer shake on it.
  HRESULT Setup(IKCDBNode* line, IKCDBNode* page) override;
  HRESULT Update() override;
  // The layer back at (0, 0, 0), or the screen's whole view back.
  HRESULT OnDetach() override;

  // The offset of one axis at time t (ms) with amplitude factor f: truncated toward zero.
  static std::int32_t Offset(const Axis& axis, std::int32_t edge, std::int64_t t, double f);
  // Up to three integers read as "%d,%d,%d" does: reading stops at the first that fails, the
  // rest stay 0. Long digit runs saturate.
  static void ScanInts(const char* text, std::int32_t* out, int count);

  std::int32_t Duration() const { return duration_; }
  std::int32_t Decay() const { return decay_; }
  const std::string& Target() const { return target_; }
  const Axis& X() const { return x_; }
  const Axis& Y() const { return y_; }
  std::int32_t Edge() const { return edge_; }

 private:
  void Apply(std::int32_t x, std::int32_t y);

  std::int32_t duration_ = 0;
  std::int32_t decay_ = 0;
  std::int32_t decayCurve_ = 0;
  std::string target_;
  Axis x_;
  Axis y_;
  std::int32_t edge_ = 0;
  KivoTimeCounter clock_;
};
