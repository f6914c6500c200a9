/*
 * Fills the sprite's area with one colour. UpdateDrawState copies the colour and the additive
 * setting into the drawn fields, and reports a redraw when either changed or the base did. Draw
 * then fills a rectangle when the transform is upright or a quadrilateral otherwise, adding
 * instead of blending when additive is set.
 */
#include "modules/winpresent/sprite_box.h"

#include "engine/interfaces/bg.h"
#include "modules/winpresent/sprite_draw.h"

KivoSpriteBox::KivoSpriteBox() { base_.SetFlags(KIVO_JOB_DRAWABLE | KIVO_JOB_DRAWN); }

HRESULT KivoSpriteBox::SetColor(std::uint32_t color) {
  color_ = color;
  return S_OK;
}

HRESULT KivoSpriteBox::GetColor(std::uint32_t* color) {
  if (color) *color = color_;
  return S_OK;
}

HRESULT KivoSpriteBox::SetAdditive(std::int32_t additive) {
  additive_ = additive;
  return S_OK;
}

bool KivoSpriteBox::UpdateDrawState(const SpriteDrawState* parent, IKDrawTarget* target) {
  const std::int32_t oldAdditive = drawnAdditive_;
  const std::uint32_t oldColor = drawnColor_;
  drawnAdditive_ = additive_;
  drawnColor_ = color_;
  const bool changed = base_.UpdateDrawState(parent, target);
  return changed || oldAdditive != drawnAdditive_ || oldColor != drawnColor_;
}

HRESULT KivoSpriteBox::Draw(IKBg* target, const SpriteDrawState* state, const KivoRect* rect) {
  if (!target || !state) return S_OK;
  KivoRect clip;
  if (!DrawClip(*state, rect ? rect : target->GetRect(), &clip)) return S_OK;
  // Stored bytes are R, G, B, A: 0x80FF0000 has B=0xFF and becomes rgb 0x0000FF.
  const std::uint32_t r = drawnColor_ & 0xFF, g = (drawnColor_ >> 8) & 0xFF, b = (drawnColor_ >> 16) & 0xFF;
  const std::uint32_t rgb = (r << 16) | (g << 8) | b;
  // opacity>>7 turns 255 into 256, so full opacity keeps the alpha: 255 and 128 give 128, and 128
  // and 255 give 32895>>8 = 128.
  const std::uint32_t opacity = FillOpacity(state->opacity, static_cast<std::uint8_t>(drawnColor_ >> 24));
  if (!state->hasMatrix || UprightCorners(*state)) {
    // An upright matrix fills the rectangle of its corners, as the background sprite draws, so a
    // box under a scaled or moved parent lands where its corners are.
    KivoRect fill;
    if (!state->hasMatrix) {
      // Without a matrix the rectangle is the position plus width and height.
      const std::int32_t x = TruncToInt(state->x), y = TruncToInt(state->y);
      fill = KivoRect{x, y, x + state->width, y + state->height};
    } else {
      // The TL and BR corners give the rectangle: (10,5) and (110,55) fill {10,5,110,55}.
      fill = KivoRect{TruncToInt(state->corners[0][0]), TruncToInt(state->corners[0][1]),
                      TruncToInt(state->corners[3][0]), TruncToInt(state->corners[3][1])};
    }
    if (drawnAdditive_)
      target->FillRectAdd(rgb, opacity, &fill, &clip);
    else
      target->FillRect(rgb, opacity, &fill, &clip);
    return S_OK;
  }
  KivoPoint quad[4];
  CornerQuad(*state, quad);
  if (drawnAdditive_)
    target->FillQuadAdd(quad, rgb, opacity, &clip);
  else
    target->FillQuad(quad, rgb, opacity, &clip);
  return S_OK;
}
