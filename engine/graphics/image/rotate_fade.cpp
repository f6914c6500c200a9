/*
 * Turns the new scene in over the old one. Begin holds the snapshot, Update turns the time into an
 * eased progress, and Draw puts the old scene down whole and then the new one as a quad placed by
 * Placement.
 */
#include "engine/graphics/image/rotate_fade.h"

#include "engine/graphics/image/panel_fade.h"
#include "engine/interfaces/sprite_effector.h"

std::uint32_t SfRotateFade::GetFlags() {
  return KIVO_EFFECT_DIRTY_ALWAYS | KIVO_EFFECT_KEEP_DIRTY | KIVO_EFFECT_DRAWN;
}

HRESULT SfRotateFade::Begin(std::int32_t, IKBg* snapshot) {
  old_.Assign(snapshot);
  return S_OK;
}

HRESULT SfRotateFade::Update(std::int32_t duration, std::int32_t time, IKBg*) {
  if (time >= duration) {
    progress_ = 1.0f;
  } else if (time < 0) {
    progress_ = 0.0f;
  } else {
    const double d = duration, rest = time - d;
    // This eases out: 1 - ((t - d) / d)^2 rises fast at first and settles at 1.
    progress_ = static_cast<float>(1.0 - rest * rest / (d * d));
  }
  return S_OK;
}

void SfRotateFade::Placement(float progress, std::int32_t w, std::int32_t h, KivoPoint* quad, std::uint32_t* opacity) {
  const auto o = static_cast<std::int32_t>(progress * 1000.0f);
  double angle = 0.0;
  float scale = 1.0f;
  if (o < 1000) {
    // The progress is eased again, in thousandths. For example, 0.5 gives o = 500 and u = 0.75,
    // which means a 45 degree turn, scale 1.25 and opacity 127.
    const double u = 1.0 - static_cast<double>(o - 1000) * (o - 1000) * 0.000001;
    angle = (1.0 - u) * 3.141592;
    scale = static_cast<float>(u + (1.0 - u) * 2.0);
  }
  const std::int32_t hw = w / 2, hh = h / 2;
  const KivoPoint corners[4] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
  for (int i = 0; i < 4; ++i) quad[i] = TurnCorner(corners[i].x, corners[i].y, angle, scale, hw, hh);
  const auto a = static_cast<std::int32_t>(progress * 255.0f);
  *opacity = static_cast<std::uint32_t>(a < 0 ? 0 : a > 255 ? 255 : a);
}

HRESULT SfRotateFade::Draw(IKBg* target, const KivoRect* clip, IKBg* image) {
  if (!target) return S_OK;
  std::int32_t w = 0, h = 0;
  target->GetSize(&w, &h);
  if (old_ && old_->GetPixels()) target->Blt(old_.Get(), 0, 0, 255, nullptr, nullptr, clip);
  if (!image || !image->GetPixels()) return S_OK;
  KivoPoint quad[4];
  std::uint32_t opacity = 0;
  Placement(progress_, w, h, quad, &opacity);
  // The source quad is the target's own w x h, taken from the top-left of image.
  const KivoPoint source[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  if (opacity > 0) target->BltQuad(image, source, quad, opacity, clip, 0);
  return S_OK;
}
