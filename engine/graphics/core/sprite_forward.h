#pragma once
// The forwarding every sprite class shares: an IKSprite (or a sub-interface I) whose job and
// sprite operations go to an embedded KivoSpriteBase. Classes derive from KivoSpriteForward<I>
// and override the hooks (OnAttach, Update, OnDetach, ThreadBody, PrepareDraw, Draw) and any
// operation they answer themselves.
#include "engine/graphics/core/sprite_base.h"
#include "engine/interfaces/sprite.h"
#include "engine/runtime/jobs/job_forward.h"
#include "engine/runtime/services/output.h"
#include "engine/runtime/object/ref_count.h"

template <class I = IKSprite>
class KivoSpriteForward : public KivoJobTreeForward<KivoRefObject<I>, KivoSpriteForward<I>> {
 public:
  KivoSpriteForward() {
    base_.SetOwner(this);
    // Every sprite starts out as a drawable job. Derived classes such as the UI sprites add
    // further flags in their own constructors.
    base_.SetFlags(KIVO_JOB_DRAWABLE);
  }
  // Destructors are implicitly noexcept, so an exception escaping QuitThread would end the
  // program. It is caught here and only reported through SystemError.
  ~KivoSpriteForward() override {
    // A suspended routine is unwound while the sprite is still whole.
    try {
      base_.QuitThread();
    } catch (...) {
      SystemError("%s", "KivoSprite::~KivoSprite マイクロスレッドの終了中に例外が発生しました");
    }
  }

  // ref_ is named through this-> because it lives in a dependent base class. At zero the object
  // deletes itself and still returns n, which is a local. Any other count is passed to
  // base_.OwnerReleased.
  std::int32_t Release() override {
    const std::int32_t n = this->ref_.Release();
    if (n == 0)
      delete this;
    else
      base_.OwnerReleased(n);
    return n;
  }

  IKRootJob* GetRoot() override { return base_.GetRoot(); }
  // A sprite with nothing to do on attach, update, detach or in its thread body succeeds without
  // doing any work.
  HRESULT OnAttach() override { return S_OK; }
  HRESULT Update() override { return S_OK; }
  HRESULT OnDetach() override { return S_OK; }
  HRESULT ThreadBody() override { return S_OK; }
  HRESULT SetParent(IKJob* parent, std::int32_t priority) override { return base_.SetParent(parent, priority); }
  void SetRoot(IKRootJob* root) override { base_.SetRoot(root); }
  void ClearRoot() override { base_.ClearRoot(); }

  HRESULT SetVisible(std::uint8_t v) override { return base_.SetVisible(v); }
  std::uint8_t IsVisible() override { return base_.IsVisible(); }
  HRESULT SetPosition(const float* xyz) override { return base_.SetPosition(xyz); }
  HRESULT SetPosition(std::int32_t x, std::int32_t y, std::int32_t z) override { return base_.SetPosition(x, y, z); }
  const float* GetPosition() override { return base_.GetPosition(); }
  HRESULT SetOrigin(const float* xyz) override { return base_.SetOrigin(xyz); }
  const float* GetOrigin() override { return base_.GetOrigin(); }
  HRESULT SetSize(std::int32_t w, std::int32_t h) override { return base_.SetSize(w, h); }
  HRESULT SetSize(const std::int32_t* size) override { return base_.SetSize(size); }
  const std::int32_t* GetSize() override { return base_.GetSize(); }
  HRESULT SetOpacity(std::uint8_t o) override { return base_.SetOpacity(o); }
  std::uint8_t GetOpacity() override { return base_.GetOpacity(); }
  HRESULT SetMatrix(const float* m) override { return base_.SetMatrix(m); }
  const float* GetMatrix() override { return base_.GetMatrix(); }
  HRESULT SetClipRect(const KivoRect* clip) override { return base_.SetClipRect(clip); }
  const KivoRect* GetClipRect() override { return base_.GetClipRect(); }
  HRESULT SetInheritFlags(std::int32_t flags) override { return base_.SetInheritFlags(flags); }
  std::int32_t GetInheritFlags() override { return base_.GetInheritFlags(); }
  HRESULT SetDirty() override { return base_.SetDirty(); }
  HRESULT SetAnchor(const float* xyz) override { return base_.SetAnchor(xyz); }
  HRESULT SetAnchor(float x, float y, float z) override { return base_.SetAnchor(x, y, z); }
  HRESULT SetAnchorFlags(std::uint32_t flags) override { return base_.SetAnchorFlags(flags); }
  const float* GetAnchor() override { return base_.GetAnchor(); }
  float* ScreenToLocal(float* out, const float* in) override { return base_.ScreenToLocal(out, in); }
  bool HitTest(const std::int32_t* point) override { return base_.HitTest(point); }
  bool UpdateDrawState(const SpriteDrawState* parent, IKDrawTarget* target) override {
    return base_.UpdateDrawState(parent, target);
  }
  const SpriteDrawState* GetDrawState() override { return base_.GetDrawState(); }
  const SpriteDrawState* GetPreviousDrawState() override { return base_.GetPreviousDrawState(); }
  HRESULT ReleaseDrawArea(bool reset) override { return base_.ReleaseDrawArea(reset); }
  HRESULT FinishDraw() override { return base_.FinishDraw(); }
  // Both drawing hooks default to no-ops. A class that draws overrides Draw, which receives the
  // background, a drawing state and a rectangle.
  HRESULT PrepareDraw() override { return S_OK; }
  HRESULT Draw(IKBg*, const SpriteDrawState*, const KivoRect*) override { return S_OK; }

  // Both accessors return the same embedded object, typed either as the sprite base or as its job
  // base.
  KivoSpriteBase& Base() { return base_; }
  KivoJobBase& JobBase() { return base_; }
  std::int32_t RefCount() const { return this->ref_.Get(); }

 protected:
  // It is protected so that subclasses can set flags and uiState on it directly, as the UI sprites
  // do.
  KivoSpriteBase base_;
};
