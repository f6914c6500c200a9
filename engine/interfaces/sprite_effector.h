#pragma once
// The effector sprite: a sprite that gives everything drawn after it a layer of its own and
// composes that layer through a plug-in. The root job opens the layer (job flags 0x8 with the
// own-layer bit) and drives the layer operations. Operations in table order.
#include <cstdint>

#include "engine/interfaces/sprite.h"

struct IKBg;
struct IKSpriteEffector;

// Layer flags of an effector plug-in.
enum : std::uint32_t {
  KIVO_EFFECT_DRAWN = 0x0001,         // the effector takes part in the draw pass
  KIVO_EFFECT_DIRTY_ALWAYS = 0x1000,  // the whole layer is dirty before every frame
  KIVO_EFFECT_KEEP_DIRTY = 0x2000,    // the layer's dirty set survives its drawing
  KIVO_EFFECT_ADD_PARENT = 0x4000,    // the parent layer's dirty rectangles join the layer's
  KIVO_EFFECT_FIRST_WHOLE = 0x8000,   // whole layer in the first drawn frame, cleared in the second
};

// What an effector does with its layer. No destructor slot: a plug-in deletes itself at count 0.
struct IKEffectorPlugin : IUnknown {
  virtual std::uint32_t GetFlags() = 0;
  virtual HRESULT Attach(IKSpriteEffector* effector) = 0;
  virtual HRESULT Detach() = 0;
  // image: the picture beneath the effector (its parent target's image). False: finished.
  virtual bool Update(IKBg* image) = 0;
  virtual HRESULT Prepare() = 0;
  virtual HRESULT Draw(IKBg* target, const KivoRect* clip, IKBg* image) = 0;
};

struct IKSpriteEffector : IKSprite {
  virtual HRESULT SetPlugin(IKEffectorPlugin* plugin) = 0;
  virtual IKEffectorPlugin* GetPlugin() = 0;  // lent
  virtual bool IsAttached() = 0;
  virtual HRESULT SetLayerTarget(IKDrawTarget* target) = 0;
  virtual IKDrawTarget* GetLayerTarget() = 0;  // lent
  virtual HRESULT SetOwnLayer(bool on) = 0;
  virtual bool HasOwnLayer() = 0;
  virtual HRESULT SetFreeze(bool on) = 0;
  virtual bool IsFrozen() = 0;
  virtual HRESULT SkipFreezeOnce() = 0;
  // The target of the layer the effector sits in, given by the root job every frame.
  virtual HRESULT SetParentTarget(IKDrawTarget* target) = 0;
  virtual IKDrawTarget* GetParentTarget() = 0;  // lent
  // Before the layer's rectangles are computed: the layer below's dirty set, null when frozen.
  virtual HRESULT PrepareLayer(IKMultiRects* parentDirty) = 0;
  // After the layer is drawn.
  virtual HRESULT FinishLayer() = 0;
  ~IKSpriteEffector() override = default;
};
