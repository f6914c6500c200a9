#pragma once
// The effector sprite: a sprite that gives everything drawn after it a layer of its own and
// composes that layer through a plug-in.
//
// Contract
// - Main thread only. With the own-layer switch on, the effector's flags carry KIVO_JOB_LAYER and
//   KIVO_JOB_OWN_LAYER (plus KIVO_JOB_DRAWN when its plug-in asks for the draw pass, and
//   KIVO_JOB_FREEZE_BELOW while frozen); without it, plain KIVO_JOB_DRAWABLE, never drawn. Every
//   flag query consumes a pending skip-freeze.
// - The root job opens the layer when it collects the effector: it hands over the target of the
//   layer the effector sits in (SetParentTarget), and every drawable job collected after it in the
//   frame draws into the effector's layer target. Before the layer's rectangles it calls
//   PrepareLayer, after the layer is drawn FinishLayer.
// - The effector's own record never reports a change (UpdateDrawState answers false): its layer's
//   dirty rectangles come from PrepareLayer alone. Every frame its Update calls the plug-in's
//   Update with the parent target's image, with or without the own layer; a false answer
//   detaches the effector in that frame.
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

// What an effector does with its layer, called by its effector only. No destructor slot: a
// plug-in deletes itself at count 0. Pointers passed in are lent for the call, the effector for
// as long as it is attached.
struct IKEffectorPlugin : IUnknown {
  virtual std::uint32_t GetFlags() = 0;  // KIVO_EFFECT_* bits, read every frame
  // From the effector's OnAttach and OnDetach.
  virtual HRESULT Attach(IKSpriteEffector* effector) = 0;
  virtual HRESULT Detach() = 0;
  // Once a frame. image: the picture beneath the effector (its parent target's image). False:
  // finished, the effector leaves the tree.
  virtual bool Update(IKBg* image) = 0;
  // From the effector's PrepareDraw and Draw: one Draw per dirty rectangle (clip) of the layer,
  // into the layer's image (target).
  virtual HRESULT Prepare() = 0;
  virtual HRESULT Draw(IKBg* target, const KivoRect* clip, IKBg* image) = 0;
};

// Targets and the plug-in are held (a reference added) and lent back; setters answer S_OK.
struct IKSpriteEffector : IKSprite {
  virtual HRESULT SetPlugin(IKEffectorPlugin* plugin) = 0;  // replaces; null allowed
  virtual IKEffectorPlugin* GetPlugin() = 0;
  virtual bool IsAttached() = 0;  // has a parent
  // The layer's own target (made and sized to the root's target at the first attachment when
  // none is set); the effector's drawing record covers its image.
  virtual HRESULT SetLayerTarget(IKDrawTarget* target) = 0;
  virtual IKDrawTarget* GetLayerTarget() = 0;
  virtual HRESULT SetOwnLayer(bool on) = 0;
  virtual bool HasOwnLayer() = 0;
  // Freezing the layers beneath; switching it on also skips the freeze for one flag query.
  virtual HRESULT SetFreeze(bool on) = 0;
  virtual bool IsFrozen() = 0;
  virtual HRESULT SkipFreezeOnce() = 0;
  // The target of the layer the effector sits in, given by the root job every frame.
  virtual HRESULT SetParentTarget(IKDrawTarget* target) = 0;
  virtual IKDrawTarget* GetParentTarget() = 0;
  // Before the layer's rectangles are computed, with the layer below's dirty set (null when that
  // layer is frozen): marks the layer's own dirty set as the plug-in's flags say.
  virtual HRESULT PrepareLayer(IKMultiRects* parentDirty) = 0;
  // After the layer is drawn: clears the layer's dirty set unless KIVO_EFFECT_KEEP_DIRTY.
  virtual HRESULT FinishLayer() = 0;
  ~IKSpriteEffector() override = default;
};
