#pragma once
// SfCrossFade: the cross fade between the old scene (the snapshot given to Begin) and the new one,
// plain (one level for the whole screen) or through a rule map, whose grey values decide where the
// new scene shows first, with a soft edge `vagueness` rule values wide.
//
// The level runs from 255 (all old) to 0 (all new) by the easing curve; the rule fade turns it
// into a ramp of weights per rule value, rebuilt only when the level changes. A rule with a zero
// side, or one that could not be made, leaves the plain fade.
#include <cstdint>

#include "engine/interfaces/alpha_map.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/fader_plugin.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class SfCrossFade final : public KivoRefObject<IKFaderPlugin> {
 public:
  // The plain cross fade.
  explicit SfCrossFade(std::int32_t curve);
  // With a rule map (held, never changed: an inverted rule is a copy). vagueness is taken into
  // 1 ... 255; offset (two ints, or null for (0, 0)) is where tiling a smaller rule starts.
  SfCrossFade(IKAlphaMap* rule, std::int32_t vagueness, bool invert, const std::int32_t* offset, std::int32_t curve);
  // With the luminance of a picture as the rule.
  SfCrossFade(IKBg* ruleImage, std::int32_t vagueness, bool invert, const std::int32_t* offset, std::int32_t curve);
  ~SfCrossFade() override = default;

  static ref_ptr<SfCrossFade> SfCrossFadeWithRule(IKAlphaMap* rule, std::int32_t vagueness, bool invert,
                                                  const std::int32_t* offset, std::int32_t curve) {
    return ref_ptr<SfCrossFade>(new SfCrossFade(rule, vagueness, invert, offset, curve));
  }
  static ref_ptr<SfCrossFade> SfCrossFadeWithRuleImage(IKBg* ruleImage, std::int32_t vagueness, bool invert,
                                                       const std::int32_t* offset, std::int32_t curve) {
    return ref_ptr<SfCrossFade>(new SfCrossFade(ruleImage, vagueness, invert, offset, curve));
  }

  std::uint32_t GetFlags() override;
  HRESULT Begin(std::int32_t duration, IKBg* snapshot) override;
  HRESULT SetSecondImage(std::int32_t, IKBg*, IKBg*) override { return S_OK; }
  HRESULT Update(std::int32_t duration, std::int32_t time, IKBg* image) override;
  HRESULT End() override;
  HRESULT Draw(IKBg* target, const KivoRect* clip, IKBg* image) override;

  HRESULT PlainFade(IKBg* target, const KivoRect* clip, IKBg* image);
  HRESULT RuleFade(IKBg* target, const KivoRect* clip, IKBg* image);

  // Weights of the old scene per rule value at a level (255 old ... 0 new); v in 1 ... 255.
  static void BuildRamp(std::uint8_t level, std::int32_t vagueness, std::uint16_t* ramp);

  std::uint8_t Level() const { return level_; }
  const std::uint16_t* Ramp() const { return ramp_; }
  std::uint8_t Vagueness() const { return vagueness_; }
  std::int32_t Curve() const { return curve_; }
  bool Inverted() const { return invert_ != 0; }
  IKAlphaMap* SourceRule() { return sourceRule_.Get(); }
  IKAlphaMap* WorkingRule() { return workingRule_.Get(); }
  std::int32_t RampBuilds() const { return rampBuilds_; }

 private:
  // The clip within the target, when target, image and old scene share one size; false otherwise.
  bool MixArea(IKBg* target, const KivoRect* clip, IKBg* image, KivoRect* area);
  // Copies the part of image inside clip onto target (the new scene as it is).
  HRESULT ShowNew(IKBg* target, const KivoRect* clip, IKBg* image);

  std::int32_t curve_;
  std::uint8_t level_ = 0;
  ref_ptr<IKBg> old_;
  ref_ptr<IKAlphaMap> workingRule_;
  ref_ptr<IKAlphaMap> sourceRule_;
  std::int32_t offset_[2] = {0, 0};
  std::uint16_t ramp_[256] = {};
  std::uint8_t vagueness_ = 1;
  std::uint8_t invert_ = 0;
  std::int32_t rampBuilds_ = 0;
};
