#pragma once
// CrossFadeLayerSprite: the sprite of a named layer of the scene. It shows one picture sprite as
// its child and, given another, fades the new one in over the old one. Main thread only.
//
// The new picture is eased in (quadratic ease-out) over 0.9 of the period, scaled by 1.2, so it
// is full at about 0.53 of the period; the old one waits 0.3 of the period and then eases out
// (cosine ease-in) over 0.5. The products are truncated toward zero.
#include <cstdint>

#include "engine/graphics/core/sprite.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"

class CrossFadeLayerSprite : public KivoSprite {
 public:
  CrossFadeLayerSprite();
  ~CrossFadeLayerSprite() override;

  // Finishes a running transition, then shows sprite (null: nothing) over ms milliseconds; 0
  // exchanges the pictures at once. The sprite already shown: nothing. Answers 0.
  virtual HRESULT SetLayerSprite(IKSprite* sprite, std::int32_t ms);
  // Ends a transition at once: only the new picture stays, at its own opacity. Answers 0.
  virtual HRESULT FinishTransition();
  virtual bool IsTransitioning();

  HRESULT OnAttach() override;
  HRESULT Update() override;
  HRESULT OnDetach() override;

  // Lent; null when none.
  IKSprite* Current() { return current_.Get(); }
  IKSprite* Next() { return next_.Get(); }

 private:
  ref_ptr<IKSprite> current_;
  ref_ptr<IKSprite> next_;
  std::uint8_t currentOpacity_ = 0;
  std::uint8_t nextOpacity_ = 0;
  KivoTimeCounter clock_;
  std::int32_t period_ = 0;
  bool pending_ = false;
};
