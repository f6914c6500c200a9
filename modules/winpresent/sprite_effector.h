#pragma once
// KivoSpriteEffector: gives everything drawn after it in the job tree a layer of its own, which a
// plug-in composes from the picture beneath; it can freeze the layers beneath so that the screen
// keeps showing them while the tree under it is rebuilt (the scene fader, the history window).
#include <cstdint>

#include "engine/graphics/core/sprite_forward.h"
#include "engine/interfaces/draw_target.h"
#include "engine/interfaces/sprite_effector.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoSpriteEffector final : public KivoSpriteForward<IKSpriteEffector> {
 public:
  KivoSpriteEffector();
  ~KivoSpriteEffector() override = default;

  // Read by the root job once a frame; consumes a pending skip-freeze.
  std::uint32_t GetFlags() override;
  HRESULT OnAttach() override;
  HRESULT Update() override;
  HRESULT OnDetach() override;
  bool UpdateDrawState(const SpriteDrawState*, IKDrawTarget*) override { return false; }
  const SpriteDrawState* GetDrawState() override { return &record_; }
  const SpriteDrawState* GetPreviousDrawState() override { return &record_; }
  HRESULT FinishDraw() override;
  HRESULT PrepareDraw() override;
  HRESULT Draw(IKBg* image, const SpriteDrawState* state, const KivoRect* rect) override;

  HRESULT SetPlugin(IKEffectorPlugin* plugin) override;
  IKEffectorPlugin* GetPlugin() override { return plugin_.Get(); }
  bool IsAttached() override { return HasParent(); }
  HRESULT SetLayerTarget(IKDrawTarget* target) override;
  IKDrawTarget* GetLayerTarget() override { return ownTarget_.Get(); }
  HRESULT SetOwnLayer(bool on) override;
  bool HasOwnLayer() override { return ownLayer_ != 0; }
  HRESULT SetFreeze(bool on) override;
  bool IsFrozen() override { return freeze_ != 0; }
  HRESULT SkipFreezeOnce() override;
  HRESULT SetParentTarget(IKDrawTarget* target) override;
  IKDrawTarget* GetParentTarget() override { return parentTarget_.Get(); }
  HRESULT PrepareLayer(IKMultiRects* parentDirty) override;
  HRESULT FinishLayer() override;

  std::int32_t DrawnFrames() const { return drawnFrames_; }

 private:
  IKBg* ParentImage() { return parentTarget_ ? parentTarget_.Get()->GetImage() : nullptr; }
  IKMultiRects* OwnDirty() { return ownTarget_ ? ownTarget_.Get()->GetDirtyRects() : nullptr; }

  ref_ptr<IKDrawTarget> ownTarget_;
  ref_ptr<IKDrawTarget> parentTarget_;
  std::int32_t drawnFrames_ = 0;
  std::uint8_t ownLayer_ = 0;
  std::uint8_t freeze_ = 0;
  std::uint8_t skipFreezeOnce_ = 0;
  SpriteDrawState record_;
  ref_ptr<IKEffectorPlugin> plugin_;
};
