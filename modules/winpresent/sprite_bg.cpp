/*
 * Draws a held picture, or one rectangle of it, with the sprite's transform. The setters change
 * only image_, rect_ and additive_. UpdateDrawState copies them into the drawn fields once a frame
 * and answers whether a redraw is needed, and Draw reads only the drawn copies, so setter calls
 * take effect at the next update. Choosing a rectangle, cell or layer also sets the sprite's base
 * size. Draw blits straight when the transform keeps the sprite upright and through a
 * quadrilateral otherwise.
 */
#include "modules/winpresent/sprite_bg.h"

#include <algorithm>
#include <string>

#include "engine/runtime/services/strings.h"
#include "modules/winpresent/sprite_draw.h"

namespace {

bool SameRect(const KivoRect& a, const KivoRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Cell arithmetic on values read from picture files: kept inside the 32-bit range (the blit
// clips whatever lies outside the picture).
std::int32_t Clamp32(long long v) {
  // For example, width 2,000,000,000 at cell 3 gives 6,000,000,000, stored as 2,147,483,647.
  return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

KivoSpriteBg::KivoSpriteBg() { base_.SetFlags(KIVO_JOB_DRAWABLE | KIVO_JOB_DRAWN); }

KivoSpriteBg::~KivoSpriteBg() {
  info_.Release();
  image_.Release();
  drawnImage_.Release();
  source_.Release();
}

bool KivoSpriteBg::Hold(IKBg* image) {
  if (!image) {
    image_.Release();
    source_.Release();
    return false;
  }
  // The same picture again keeps the cached information node.
  if (image != image_.Get()) {
    image_.Assign(image);
    info_.Release();
  }
  return true;
}

HRESULT KivoSpriteBg::SetImage(IKBg* image, const char* layer, std::int32_t index) {
  // A null picture returns S_OK with the rectangle left as it was; GetImage then fails.
  return Hold(image) ? SelectLayer(layer, index) : S_OK;
}

HRESULT KivoSpriteBg::SetImage(IKBg* image, const KivoRect* rect) { return Hold(image) ? SetSourceRect(rect) : S_OK; }

HRESULT KivoSpriteBg::SetImage(IKBg* image) { return Hold(image) ? SelectCell(0) : S_OK; }

HRESULT KivoSpriteBg::GetImage(IKBg** image, KivoRect* rect) {
  if (!image_) return E_FAIL;
  if (image) {
    *image = image_.Get();
    // The AddRef gives the caller a reference of its own.
    image_->AddRef();
  }
  if (rect) *rect = rect_;
  return S_OK;
}

IKCDBNode* KivoSpriteBg::InfoNode() {
  if (!info_ && image_) info_.Assign(image_->GetInfoNode());
  return info_.Get();
}

HRESULT KivoSpriteBg::SetSourceRect(const KivoRect* rect) {
  if (!image_) return E_FAIL;
  // Null selects the whole picture; the base size follows the rectangle, so {10,20,110,70} gives
  // 100 x 50.
  rect_ = rect ? *rect : *image_->GetRect();
  base_.SetSize(rect_.x1 - rect_.x0, rect_.y1 - rect_.y0);
  return S_OK;
}

HRESULT KivoSpriteBg::SelectCell(std::int32_t index) {
  if (!image_) return E_FAIL;
  IKCDBNode* info = InfoNode();
  if (!info) return SetSourceRect(nullptr);
  IKCDBDataLong* width = info->GetOrCreateLong("LyrInfo/width");
  IKCDBDataLong* height = info->GetOrCreateLong("LyrInfo/height");
  IKCDBDataLong* num = info->GetOrCreateLong("LyrInfo/num");
  const std::int32_t count = num ? num->Get() : 0;
  // A missing count, or a count of 0 or 1, shows the whole picture.
  if (count <= 1) return SetSourceRect(nullptr);
  // A negative cell would select a rectangle left of the picture.
  const long long n = std::clamp<long long>(index, 0, count - 1);
  const long long w = width ? width->Get() : 0;
  // Cell n spans x from w*n to w*(n+1) at full height: w=64 and index 2 give {128,0,192,h}, and an
  // index past the end picks the last cell.
  const KivoRect cell = {Clamp32(w * n), 0, Clamp32(w * (n + 1)), height ? height->Get() : 0};
  return SetSourceRect(&cell);
}

HRESULT KivoSpriteBg::SelectLayer(const char* layer, std::int32_t index) {
  if (!image_) return E_FAIL;
  KivoRect r = {0, 0, 0, 0};
  if (IKCDBNode* info = InfoNode()) {
    const std::string path = FormatString("LayerInfo/%s/%d", layer ? layer : "", index);
    if (IKCDBNode* node = info->GetNode(path.c_str())) {
      if (IKCDBDataLongArray* values = node->GetOrCreateLongArray("rect"))
        r = KivoRect{values->Get(0), values->Get(1), values->Get(2), values->Get(3)};
    }
  }
  // A missing node or layer leaves the rectangle empty, so the sprite's size becomes 0 x 0.
  return SetSourceRect(&r);
}

HRESULT KivoSpriteBg::GetSourceRect(KivoRect* rect) {
  if (!image_) return E_FAIL;
  if (rect) *rect = rect_;
  return S_OK;
}

HRESULT KivoSpriteBg::SetImageSource(IKImage* source) {
  source_.Assign(source);
  return S_OK;
}

HRESULT KivoSpriteBg::SetHitFlag(std::uint8_t flag) {
  hitFlag_ = flag;
  return S_OK;
}

HRESULT KivoSpriteBg::SetAdditive(std::int32_t additive) {
  additive_ = additive;
  return S_OK;
}

bool KivoSpriteBg::UpdateDrawState(const SpriteDrawState* parent, IKDrawTarget* target) {
  const ref_ptr<IKBg> oldImage = drawnImage_;
  const KivoRect oldRect = drawnRect_;
  const std::int32_t oldAdditive = drawnAdditive_;
  drawnImage_ = image_;
  drawnRect_ = rect_;
  drawnAdditive_ = additive_;
  if (source_) source_->UpdateSprite(this);
  if (base_.UpdateDrawState(parent, target)) return true;
  if (oldAdditive != drawnAdditive_ || oldImage.Get() != drawnImage_.Get()) return true;
  // Reached only with the picture unchanged; with no picture in either frame nothing was drawn, so
  // no redraw is needed.
  if (!oldImage) return false;
  return !SameRect(oldRect, drawnRect_);
}

HRESULT KivoSpriteBg::Draw(IKBg* target, const SpriteDrawState* state, const KivoRect* rect) {
  if (!drawnImage_ || !target || !state) return S_OK;
  KivoRect clip;
  if (!DrawClip(*state, rect ? rect : target->GetRect(), &clip)) return S_OK;
  IKBg* src = drawnImage_.Get();
  // Upright transforms use a stretched blit from the TL to the BR corner: corners (10,5) and
  // (110,55) give x=10, y=5 and size 100 x 50.
  if (!state->hasMatrix || UprightCorners(*state)) {
    std::int32_t x, y;
    KivoSize size;
    if (!state->hasMatrix) {
      x = TruncToInt(state->x);
      y = TruncToInt(state->y);
      size = KivoSize{state->width, state->height};
    } else {
      x = TruncToInt(state->corners[0][0]);
      y = TruncToInt(state->corners[0][1]);
      size = KivoSize{TruncToInt(state->corners[3][0]) - x, TruncToInt(state->corners[3][1]) - y};
    }
    if (drawnAdditive_)
      target->BltAdd(src, x, y, state->opacity, &drawnRect_, &size, &clip);
    else
      target->Blt(src, x, y, state->opacity, &drawnRect_, &size, &clip);
    return S_OK;
  }
  const KivoRect& r = drawnRect_;
  // Source corners in CornerQuad's order TL, TR, BL, BR, so each maps to its transformed corner.
  const KivoPoint from[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}};
  KivoPoint to[4];
  CornerQuad(*state, to);
  if (drawnAdditive_)
    target->BltQuadAdd(src, from, to, state->opacity, &clip, 0);
  else
    target->BltQuad(src, from, to, state->opacity, &clip, 0);
  return S_OK;
}
