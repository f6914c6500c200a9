/*
 * Gives the effector a layer target and a plug-in, and routes the root job's per-frame calls to
 * the plug-in. OnAttach creates a target the size of the root's target when none was set, then
 * attaches the plug-in. Update detaches the effector when the plug-in answers false. PrepareLayer
 * and FinishLayer fill and empty the layer's dirty rectangles according to the plug-in's flags,
 * and Draw hands the plug-in the target, the clip and the parent layer's picture. A default
 * plug-in that copies the picture beneath is installed at construction and stays until SetPlugin
 * replaces it.
 */
#include "modules/winpresent/sprite_effector.h"

#include "engine/interfaces/bg.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

namespace {

// The layer shows the picture beneath it, redrawn where the parent layer changed.
class EffectorDefaultPlugin final : public KivoRefObject<IKEffectorPlugin> {
 public:
  std::uint32_t GetFlags() override { return KIVO_EFFECT_FIRST_WHOLE | KIVO_EFFECT_ADD_PARENT | KIVO_EFFECT_DRAWN; }
  HRESULT Attach(IKSpriteEffector*) override { return S_OK; }
  HRESULT Detach() override { return S_OK; }
  bool Update(IKBg*) override { return true; }
  HRESULT Prepare() override { return S_OK; }
  HRESULT Draw(IKBg* target, const KivoRect* clip, IKBg* image) override {
    // Without a picture beneath (no parent layer) there is nothing to show.
    if (!target || !image) return S_OK;
    return target->Blt(image, 0, 0, 255, nullptr, nullptr, clip);
  }
};

}  // namespace

KivoSpriteEffector::KivoSpriteEffector() {
  base_.SetVisible(1);
  record_.built = 1;
  record_.visible = 1;
  plugin_ = ref_ptr<IKEffectorPlugin>(new EffectorDefaultPlugin());
}

std::uint32_t KivoSpriteEffector::GetFlags() {
  std::uint32_t flags = KIVO_JOB_DRAWABLE;
  if (ownLayer_) {
    flags = KIVO_JOB_OWN_LAYER | KIVO_JOB_LAYER | KIVO_JOB_DRAWABLE;
    if (plugin_ && (plugin_.Get()->GetFlags() & KIVO_EFFECT_DRAWN)) flags |= KIVO_JOB_DRAWN;
    // A pending skip withholds the freeze for this one read and is cleared on every read, own
    // layer or not.
    if (freeze_ && !skipFreezeOnce_) flags |= KIVO_JOB_FREEZE_BELOW;
  }
  skipFreezeOnce_ = 0;
  return flags;
}

HRESULT KivoSpriteEffector::OnAttach() {
  if (!ownTarget_) {
    ref_ptr<IKDrawTarget> target = KivoCreate<IKDrawTarget>(kivo_id::CLSID_KivoDrawTarget2D);
    if (target) {
      static constexpr std::int32_t kNone[2] = {0, 0};
      IKRootJob* root = GetRoot();
      const std::int32_t* size = root ? root->GetTargetSize() : nullptr;
      // With no root or no size, the target is made 0 x 0.
      target->SetSize(size ? size : kNone);
      SetLayerTarget(target.Get());
    }
  }
  if (plugin_) plugin_->Attach(this);
  // Restarting the count makes PrepareLayer treat the next frame as the first.
  drawnFrames_ = 0;
  return S_OK;
}

HRESULT KivoSpriteEffector::Update() {
  if (!plugin_) return S_OK;
  // Keeps the plug-in alive through a detach that might let go of it.
  ref_ptr<IKEffectorPlugin> plugin = plugin_;
  if (!plugin->Update(ParentImage())) Detach();
  return S_OK;
}

HRESULT KivoSpriteEffector::OnDetach() {
  if (plugin_) plugin_->Detach();
  return S_OK;
}

HRESULT KivoSpriteEffector::FinishDraw() {
  ++drawnFrames_;
  return S_OK;
}

HRESULT KivoSpriteEffector::PrepareDraw() {
  if (plugin_) plugin_->Prepare();
  return S_OK;
}

HRESULT KivoSpriteEffector::Draw(IKBg* image, const SpriteDrawState*, const KivoRect* rect) {
  if (!plugin_ || !image) return S_OK;
  return plugin_->Draw(image, rect, ParentImage());
}

HRESULT KivoSpriteEffector::SetPlugin(IKEffectorPlugin* plugin) {
  plugin_.Assign(plugin);
  return S_OK;
}

HRESULT KivoSpriteEffector::SetLayerTarget(IKDrawTarget* target) {
  ownTarget_.Assign(target);
  // Position resets to the origin and size comes from the target's picture; without a picture it
  // is 0 x 0.
  record_.drawTarget = target;
  record_.x = 0;
  record_.y = 0;
  record_.width = record_.height = 0;
  if (IKBg* image = target ? target->GetImage() : nullptr) image->GetSize(&record_.width, &record_.height);
  return S_OK;
}

HRESULT KivoSpriteEffector::SetOwnLayer(bool on) {
  ownLayer_ = on ? 1 : 0;
  return S_OK;
}

HRESULT KivoSpriteEffector::SetFreeze(bool on) {
  // Only an off-to-on change defers the freeze by one GetFlags read.
  if (on && !freeze_) skipFreezeOnce_ = 1;
  freeze_ = on ? 1 : 0;
  return S_OK;
}

HRESULT KivoSpriteEffector::SkipFreezeOnce() {
  skipFreezeOnce_ = 1;
  return S_OK;
}

HRESULT KivoSpriteEffector::SetParentTarget(IKDrawTarget* target) {
  parentTarget_.Assign(target);
  return S_OK;
}

HRESULT KivoSpriteEffector::PrepareLayer(IKMultiRects* parentDirty) {
  if (!plugin_) return S_OK;
  IKMultiRects* own = OwnDirty();
  if (!own) return S_OK;
  const std::uint32_t flags = plugin_.Get()->GetFlags();
  if (flags & KIVO_EFFECT_FIRST_WHOLE) {
    // With FIRST_WHOLE, frame 0 adds the null rectangle and frame 1 clears the set before the
    // parent's rectangles are added; later frames neither add nor clear here.
    if (drawnFrames_ == 0)
      own->AddRect(nullptr);
    else if (drawnFrames_ == 1)
      own->Clear();
  }
  if (flags & KIVO_EFFECT_DIRTY_ALWAYS) own->AddRect(nullptr);
  if ((flags & KIVO_EFFECT_ADD_PARENT) && parentDirty) own->AddRects(parentDirty);
  return S_OK;
}

HRESULT KivoSpriteEffector::FinishLayer() {
  const std::uint32_t flags = plugin_ ? plugin_.Get()->GetFlags() : 0;
  // KEEP_DIRTY carries the rectangles into the next frame; the fader's plug-in sets it while it
  // has no transition.
  if (flags & KIVO_EFFECT_KEEP_DIRTY) return S_OK;
  if (IKMultiRects* own = OwnDirty()) own->Clear();
  return S_OK;
}
