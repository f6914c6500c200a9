/*
 * Drives whole-screen transitions through one effector and plug-in pair that Begin replaces each
 * time. Begin attaches the new pair to the root job at kFaderPriority, Start hands the plug-in its
 * transition, Stop detaches the effector, and IsBusy follows its attachment. Begin, Start and Stop
 * do nothing once the display is forgotten, because Root() and the display checks then fail.
 */
#include "modules/winpresent/scene_fader.h"

#include "engine/interfaces/draw_target.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/job.h"
#include "engine/runtime/object/interface_mng.h"

namespace {
constexpr std::int32_t kFaderPriority = 10000;

bool SameSize(IKDrawTarget* target, const std::int32_t* size) {
  IKBg* image = target ? target->GetImage() : nullptr;
  if (!image || !size) return false;
  std::int32_t w = 0, h = 0;
  image->GetSize(&w, &h);
  return w == size[0] && h == size[1];
}
}  // namespace

HRESULT KivoSceneFader::Begin() {
  IKRootJob* root = Root();
  if (!root) return S_OK;
  // A transition under way goes on.
  if (effector_ && effector_->IsAttached()) return S_OK;
  // Every page begins a transition: the last one's full-screen layer and snapshot pictures serve
  // again, so page after page allocates nothing the size of the screen.
  ref_ptr<IKDrawTarget> layer;
  // The old layer is reused only while its picture matches the root's target size; otherwise the
  // effector makes its own on attach.
  if (IKDrawTarget* last = effector_ ? effector_->GetLayerTarget() : nullptr; SameSize(last, root->GetTargetSize()))
    layer.Assign(last);
  ref_ptr<IKBg> snapshot;
  // Taken from the outgoing plug-in before it is replaced below.
  if (plugin_) snapshot = plugin_->TakeSpareSnapshot();
  effector_ = KivoCreate<IKSpriteEffector>(kivo_id::CLSID_KivoSpriteEffector);
  plugin_ = ref_ptr<EfSceneFaderPlugin>(new EfSceneFaderPlugin());
  if (!effector_) return S_OK;
  if (layer) {
    if (IKMultiRects* dirty = layer->GetDirtyRects()) dirty->Clear();
    effector_->SetLayerTarget(layer.Get());
  }
  plugin_->SetSpareSnapshot(snapshot.Get());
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
