#include "modules/winpresent/scene_fader.h"

#include "engine/interfaces/ids.h"
#include "engine/interfaces/job.h"
#include "engine/runtime/object/interface_mng.h"

namespace {
constexpr std::int32_t kFaderPriority = 10000;
}  // namespace

HRESULT KivoSceneFader::Begin() {
  IKRootJob* root = Root();
  if (!root) return S_OK;
  // A transition under way goes on.
  if (effector_ && effector_->IsAttached()) return S_OK;
  effector_ = KivoCreate<IKSpriteEffector>(kivo_id::CLSID_KivoSpriteEffector);
  plugin_ = ref_ptr<EfSceneFaderPlugin>(new EfSceneFaderPlugin());
  if (!effector_) return S_OK;
  effector_->SetPlugin(plugin_.Get());
  root->AddChild(effector_.Get(), kFaderPriority);
  active_ = 1;
  return S_OK;
}

HRESULT KivoSceneFader::Start(IKFaderPlugin* transition, std::int32_t durationMs) {
  active_ = 0;
  if (!Root() || !effector_ || !plugin_) return S_OK;
  plugin_->SetTransition(transition, durationMs < 0 ? 0 : durationMs);
  return S_OK;
}

HRESULT KivoSceneFader::Stop() {
  if (display_ && effector_) effector_->Detach();
  return S_OK;
}

bool KivoSceneFader::IsBusy() { return display_ && effector_ && effector_->IsAttached(); }
