#pragma once
// SfRotateFade: the new scene turns in over the old one, from upside down at twice its size and
// transparent to upright, its own size and opaque.
#include <cstdint>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/fader_plugin.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class SfRotateFade final : public KivoRefObject<IKFaderPlugin> {
 public:
  SfRotateFade() = default;
  ~SfRotateFade() override = default;

  std::uint32_t GetFlags() override;
  HRESULT Begin(std::int32_t duration, IKBg* snapshot) override;
  HRESULT SetSecondImage(std::int32_t, IKBg*, IKBg*) override { return S_OK; }
  HRESULT Update(std::int32_t duration, std::int32_t time, IKBg* image) override;
  // The old scene stays until the object goes.
  HRESULT End() override { return S_OK; }
  HRESULT Draw(IKBg* target, const KivoRect* clip, IKBg* image) override;

  float Progress() const { return progress_; }
  // Where the new scene's corners go on a w x h screen (top-left, top-right, bottom-left,
  // bottom-right), and its opacity.
  static void Placement(float progress, std::int32_t w, std::int32_t h, KivoPoint* quad, std::uint32_t* opacity);

 private:
  ref_ptr<IKBg> old_;
  float progress_ = 0.0f;
};
