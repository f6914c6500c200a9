#pragma once
// KivoSceneFader: the display's whole-screen transitions. Begin puts an effector with a new
// EfSceneFaderPlugin on top of the job tree, which freezes the picture of the old scene; Start
// hands it a transition and a duration; the effector leaves the tree when the transition ends.
#include <cstdint>

#include "engine/interfaces/display.h"
#include "engine/interfaces/sprite_effector.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "modules/winpresent/scene_fader_plugin.h"

class KivoSceneFader final : public KivoRefObject<IKSceneFader> {
 public:
  // The display is not held: it forgets itself here (ForgetDisplay) before it goes.
  explicit KivoSceneFader(IKDisplay* display) : display_(display) {}
  ~KivoSceneFader() override = default;

  HRESULT Begin() override;
  // A negative duration counts as 0, so the transition still ends.
  HRESULT Start(IKFaderPlugin* transition, std::int32_t durationMs) override;
  HRESULT Stop() override;
  bool IsActive() override { return active_ != 0; }
  bool IsBusy() override;

  // After this the fader does nothing.
  void ForgetDisplay() { display_ = nullptr; }
  IKSpriteEffector* Effector() { return effector_.Get(); }
  EfSceneFaderPlugin* Plugin() { return plugin_.Get(); }

 private:
  IKRootJob* Root() { return display_ ? display_->GetRootJob() : nullptr; }

  std::uint8_t active_ = 0;
  IKDisplay* display_;
  ref_ptr<IKSpriteEffector> effector_;
  ref_ptr<EfSceneFaderPlugin> plugin_;
};
