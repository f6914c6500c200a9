/*
 * Draws a focus frame as four strips cut from the picture that ZoomFrame stretches to this
 * sprite's size. Update asks the frame to resize and, when it answers true, recuts the top,
 * bottom, left and right strips, leaving the centre undrawn.
 */
#include "game/shell/focus_frame_sprite.h"

#include "engine/graphics/core/sprite_bg_create.h"

FocusFrameSprite::FocusFrameSprite(IKBg* picture) : frame_(new ZoomFrame(picture)) {
  for (auto& side : sides_) {
    side = CreateSpriteBg();
    if (side) AddChild(side.Get(), 0);
  }
}

FocusFrameSprite::~FocusFrameSprite() {
  for (auto& side : sides_)
    if (side) side->Detach();
}

HRESULT FocusFrameSprite::Update() {
  const std::int32_t* size = GetSize();
  // A false answer from Resize leaves the strips as they are.
  if (!frame_->Resize({size[0], size[1]})) return S_OK;
  IKBg* built = frame_->GetBuilt();
  std::int32_t a = 0, b = 0;
  if (built) built->GetSize(&a, &b);
  const std::int32_t* z = frame_->ZoomBorders();  // L, T, R, B
  const std::int32_t* s = frame_->SelectMargins();
  // The left and right strips run between the top and bottom borders, so the corners are drawn
  // once. For example, a 200 × 100 picture with borders 8, 6, 8, 6 gives top (0,0,200,6) and left
  // (0,6,8,94).
  const KivoRect rects[4] = {
      {0, 0, a, z[1]},                 // top
      {0, b - z[3], a, b},             // bottom
      {0, z[1], z[0], b - z[3]},       // left
      {a - z[2], z[1], a, b - z[3]},   // right
  };
  for (int i = 0; i < 4; ++i) {
    IKSpriteBg* side = sides_[i].Get();
    if (!side) continue;
    if (!built) {
      side->SetImage(nullptr);
      continue;
    }
    side->SetImage(built, &rects[i]);
    side->SetSourceRect(&rects[i]);
    // The strips are shifted up and left by the select margins, so the frame surrounds the list
    // rather than covering it.
    side->SetPosition(rects[i].x0 - s[0], rects[i].y0 - s[1], 0);
  }
  return S_OK;
}
