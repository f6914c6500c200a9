/*
 * Recolours the pixels under the sprite through a 256-entry table. SetToneTable builds the table
 * and its by-sum copy, UpdateDrawState reports one change after each rebuild so that the area is
 * redrawn, and Draw remaps each pixel in the clipped rectangle.
 */
#include "adv/scene/tone_map_sprite.h"

#include <algorithm>

ToneMapSprite::ToneMapSprite(IKBg* picture) {
  SetFlags(KIVO_JOB_DRAWABLE | KIVO_JOB_DRAWN);
  SetToneTable(picture);
}

ToneMapSprite::~ToneMapSprite() = default;

HRESULT ToneMapSprite::SetToneTable(IKBg* picture) {
  // Grey ramp: entry 128 is 0x808080.
  for (std::uint32_t i = 0; i < 256; ++i) table_[i] = (i << 16) | (i << 8) | i;
  std::int32_t w = 0;
  std::int32_t h = 0;
  const std::uint32_t* pixels = picture ? picture->GetPixels() : nullptr;
  if (pixels && picture->GetSize(&w, &h) >= 0 && w > 0 && h > 0) {
    // Row by row: a picture narrower than 256 continues on its next rows.
    const std::int32_t pitch = picture->GetPitch() / 4;
    // For example, a 100x3 picture fills entries 0-199 from its first two rows and entries 200-255
    // from the first 56 pixels of its third row.
    const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(w) * h, 256);
    for (std::int64_t i = 0; i < count; ++i) {
      const std::int64_t y = i / w;
      const std::int64_t x = i % w;
      table_[static_cast<std::size_t>(i)] = pixels[y * pitch + x] & 0x00FFFFFFu;
    }
  }
  // The 766 entries cover sums 0..765; R, G and B of 10, 20 and 31 sum to 61 and map to entry 20.
  for (std::uint32_t sum = 0; sum < bySum_.size(); ++sum) bySum_[sum] = table_[sum / 3];
  tableChanged_ = true;
  return S_OK;
}

bool ToneMapSprite::UpdateDrawState(const SpriteDrawState* parent, IKDrawTarget* target) {
  const bool changed = KivoSprite::UpdateDrawState(parent, target);
  if (tableChanged_) {
    tableChanged_ = false;
    return true;
  }
  return changed;
}

HRESULT ToneMapSprite::Draw(IKBg* image, const SpriteDrawState* state, const KivoRect* rect) {
  if (!image || !state || !rect || state->hasMatrix) return S_OK;
  KivoRect r = *rect;
  if (state->hasClip) {
    r.x0 = std::max(r.x0, state->clip.x0);
    r.y0 = std::max(r.y0, state->clip.y0);
    r.x1 = std::min(r.x1, state->clip.x1);
    r.y1 = std::min(r.y1, state->clip.y1);
  }
  std::int32_t w = 0;
  std::int32_t h = 0;
  std::uint32_t* pixels = image->GetPixels();
  if (!pixels || image->GetSize(&w, &h) < 0) return S_OK;
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, w);
  r.y1 = std::min(r.y1, h);
  // A rectangle left empty after clipping to the image draws nothing.
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return S_OK;
  const std::int32_t pitch = image->GetPitch() / 4;
  for (std::int32_t y = r.y0; y < r.y1; ++y) {
    std::uint32_t* row = pixels + static_cast<std::int64_t>(y) * pitch;
    for (std::int32_t x = r.x0; x < r.x1; ++x) {
      const std::uint32_t p = row[x];
      // The entry replaces the whole pixel, so the pixel's top byte becomes 0.
      row[x] = bySum_[((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)];
    }
  }
  return S_OK;
}
