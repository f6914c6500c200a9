/*
 * Drives a layer's cross-fade: current_ is the picture shown, next_ the one fading in, and Update
 * sets both opacities each frame by comparing clock_ with period_. SetLayerSprite first ends any
 * running transition, then swaps at once when ms is 0 or less, or attaches the new picture and
 * restarts the clock. FinishTransition detaches the old picture and promotes the new one at the
 * opacity captured when it was given. Attaching or detaching the layer ends a transition and
 * carries the shown picture along.
 */
#include "adv/scene/cross_fade_layer_sprite.h"

#include <algorithm>

#include "engine/graphics/core/easing.h"

namespace {

// Ease curves of the exchange: quadratic ease-out in, cosine ease-in out.
constexpr std::int32_t kInCurve = 1;
constexpr std::int32_t kOutCurve = 3;

// Truncates toward zero: Part(0.9, 1000) is 900.
std::int32_t Part(double factor, std::int32_t period) { return static_cast<std::int32_t>(factor * period); }

}  // namespace

CrossFadeLayerSprite::CrossFadeLayerSprite() { SetFlags(KIVO_JOB_DRAWABLE); }

CrossFadeLayerSprite::~CrossFadeLayerSprite() = default;

// Does nothing unless a timed transition is pending; setting the clock to period_ makes
// IsTransitioning false. With no next_ the layer ends empty.
HRESULT CrossFadeLayerSprite::FinishTransition() {
  if (!pending_) return S_OK;
  clock_.Set(period_, 0);
  if (current_) current_->Detach();
  current_.Release();
  if (next_) {
    current_ = next_;
    next_.Release();
    current_->SetOpacity(nextOpacity_);
  }
  period_ = 0;
  pending_ = false;
  return S_OK;
}

bool CrossFadeLayerSprite::IsTransitioning() { return clock_.Get() < period_; }

HRESULT CrossFadeLayerSprite::SetLayerSprite(IKSprite* sprite, std::int32_t ms) {
  FinishTransition();
  if (sprite == current_.Get()) return S_OK;
  period_ = ms;
  if (ms > 0) {
    clock_.Set(0, 0);
    if (sprite) {
      next_ = ref_ptr<IKSprite>(sprite);
      AddChild(sprite, 0);
    }
    pending_ = true;
  } else {
    FinishTransition();
    if (current_) current_->Detach();
    current_.Release();
    if (sprite) {
      current_ = ref_ptr<IKSprite>(sprite);
      AddChild(sprite, 0);
    }
  }
  // The opacities the sprites hold now become the fade-out start and the fade-in target that
  // Update eases between.
  currentOpacity_ = current_ ? current_->GetOpacity() : 0;
  nextOpacity_ = next_ ? next_->GetOpacity() : 0;
  return S_OK;
}

HRESULT CrossFadeLayerSprite::OnAttach() {
  FinishTransition();
  if (current_ && !current_->HasParent()) AddChild(current_.Get(), 0);
  return S_OK;
}

HRESULT CrossFadeLayerSprite::OnDetach() {
  FinishTransition();
  if (current_) current_->Detach();
  return S_OK;
}

// With a period of 1000, the new picture eases in while t is below 900, capped at its target. The
// old one holds until 300, fades out from 300 to 800, and stays at 0 until 1000, when
// FinishTransition drops it.
HRESULT CrossFadeLayerSprite::Update() {
  if (!IsTransitioning()) {
    FinishTransition();
    return S_OK;
  }
  const std::int32_t p = period_;
  const std::int32_t t = clock_.Get();
  if (next_ && t >= 0) {
    const std::int32_t in = Part(0.9, p);
    std::int32_t opacity = nextOpacity_;
    if (t < in) {
      const std::int32_t eased = Part(1.2, EaseInt(kInCurve, in, t, 0, nextOpacity_));
      opacity = std::min<std::int32_t>(nextOpacity_, eased);
    }
    next_->SetOpacity(static_cast<std::uint8_t>(std::max(opacity, 0)));
  }
  if (current_) {
    const std::int32_t wait = Part(0.3, p);
    const std::int32_t out = Part(0.5, p);
    if (t >= wait) {
      std::int32_t opacity = 0;
      if (t - wait < out)
        opacity = std::min<std::int32_t>(currentOpacity_, EaseInt(kOutCurve, out, t - wait, currentOpacity_, 0));
      current_->SetOpacity(static_cast<std::uint8_t>(std::max(opacity, 0)));
    }
  }
  return S_OK;
}
