/*
 * Keeps a sprite's three draw states. requested_ is what every setter writes and most getters
 * read, current_ is the state built for this frame, and previous_ is the one built before it.
 * UpdateDrawState saves current_ as previous_, copies requested_ into current_, combines it with
 * the parent's built state under the inherit flags, computes the transformed corners, and reports
 * whether anything drawn changed. HitTest, ScreenToLocal and ReleaseDrawArea read current_, so
 * they follow the last update, not setter calls made since. Returned pointers point into member
 * storage.
 */
#include "engine/graphics/core/sprite_base.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/core/sprite_geometry.h"
#include "engine/graphics/core/sprite_matrix.h"
#include "engine/interfaces/draw_target.h"

KivoSpriteBase::KivoSpriteBase() {
  current_.built = 1;
  previous_.built = 1;
}

HRESULT KivoSpriteBase::SetVisible(std::uint8_t visible) {
  requested_.visible = visible;
  return S_OK;
}

std::uint8_t KivoSpriteBase::IsVisible() { return requested_.visible; }

// Null gives E_FAIL and leaves the position unchanged.
HRESULT KivoSpriteBase::SetPosition(const float* xyz) {
  if (!xyz) return E_FAIL;
  requested_.x = xyz[0];
  requested_.y = xyz[1];
  requested_.z = xyz[2];
  return S_OK;
}

HRESULT KivoSpriteBase::SetPosition(std::int32_t x, std::int32_t y, std::int32_t z) {
  const float p[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  return SetPosition(p);
}

const float* KivoSpriteBase::GetPosition() { return &requested_.x; }

HRESULT KivoSpriteBase::SetOrigin(const float* xyz) {
  if (!xyz) return E_FAIL;
  requested_.originX = xyz[0];
  requested_.originY = xyz[1];
  requested_.originZ = xyz[2];
  return S_OK;
}

const float* KivoSpriteBase::GetOrigin() { return &requested_.originX; }

HRESULT KivoSpriteBase::SetSize(std::int32_t width, std::int32_t height) {
  requested_.width = width;
  requested_.height = height;
  return S_OK;
}

HRESULT KivoSpriteBase::SetSize(const std::int32_t* size) { return size ? SetSize(size[0], size[1]) : E_FAIL; }
const std::int32_t* KivoSpriteBase::GetSize() { return &requested_.width; }

HRESULT KivoSpriteBase::SetOpacity(std::uint8_t opacity) {
  requested_.opacity = opacity;
  return S_OK;
}

std::uint8_t KivoSpriteBase::GetOpacity() { return requested_.opacity; }

// Null turns the matrix off but keeps the last stored values.
HRESULT KivoSpriteBase::SetMatrix(const float* matrix) {
  if (matrix) std::memcpy(requested_.matrix, matrix, sizeof requested_.matrix);
  requested_.hasMatrix = matrix ? 1 : 0;
  return S_OK;
}

const float* KivoSpriteBase::GetMatrix() { return requested_.hasMatrix ? requested_.matrix : nullptr; }

// Null turns clipping off but keeps the last stored rectangle.
HRESULT KivoSpriteBase::SetClipRect(const KivoRect* clip) {
  if (clip) requested_.clip = *clip;
  requested_.hasClip = clip ? 1 : 0;
  return S_OK;
}

const KivoRect* KivoSpriteBase::GetClipRect() { return requested_.hasClip ? &requested_.clip : nullptr; }

HRESULT KivoSpriteBase::SetInheritFlags(std::int32_t flags) {
  inheritFlags_ = flags;
  return S_OK;
}

std::int32_t KivoSpriteBase::GetInheritFlags() { return inheritFlags_; }

HRESULT KivoSpriteBase::SetDirty() {
  requested_.dirty = 1;
  return S_OK;
}

HRESULT KivoSpriteBase::SetAnchor(const float* xyz) { return xyz ? SetAnchor(xyz[0], xyz[1], xyz[2]) : E_FAIL; }

// Setting the values clears the anchor flags, so these values are used until flags are set again.
HRESULT KivoSpriteBase::SetAnchor(float x, float y, float z) {
  requested_.anchorX = x;
  requested_.anchorY = y;
  requested_.anchorZ = z;
  requested_.anchorFlags = 0;
  return S_OK;
}

HRESULT KivoSpriteBase::SetAnchorFlags(std::uint32_t flags) {
  requested_.anchorFlags = flags;
  return S_OK;
}

// The flags choose each axis: 0x01, 0x02 and 0x04 give 0, half the width or the width, and 0x10,
// 0x20 and 0x40 do the same with the height, the lowest set bit winning. With none set, the stored
// value is used. Width 100 with flag 0x02 gives 50. The result lives in anchor_ and is overwritten
// by the next call.
const float* KivoSpriteBase::GetAnchor() {
  const std::uint32_t f = requested_.anchorFlags;
  const float w = static_cast<float>(requested_.width), h = static_cast<float>(requested_.height);
  anchor_[0] = (f & 0x01) ? 0.0f : (f & 0x02) ? w * 0.5f : (f & 0x04) ? w : requested_.anchorX;
  anchor_[1] = (f & 0x10) ? 0.0f : (f & 0x20) ? h * 0.5f : (f & 0x40) ? h : requested_.anchorY;
  anchor_[2] = requested_.anchorZ;
  return anchor_;
}

bool KivoSpriteBase::UpdateDrawState(const SpriteDrawState* parent, IKDrawTarget* target) {
  // current_ is saved first so the final comparison sees the last frame. dirty is cleared only in
  // requested_, so current_ carries it through this one update.
  previous_ = current_;
  current_ = requested_;
  requested_.dirty = 0;
  current_.drawTarget = target;
  // Without a parent every flag counts as off, so parent is only read when f is non-zero.
  const std::int32_t f = parent ? inheritFlags_ : 0;
  if (f & KIVO_INHERIT_VISIBLE) current_.visible = (current_.visible && parent->visible) ? 1 : 0;

  // The inheritance below depends on the sprite's own visibility; it still runs when only the
  // parent hides it.
  if (requested_.visible) {
    if (f & KIVO_INHERIT_OPACITY) {
      const std::int32_t a = requested_.opacity;
      // Adding a >> 7 maps 255 to 256, so full own opacity passes the parent's through: 255 under
      // 128 gives (256*128)>>8 = 128, and 128 under 255 gives (129*255)>>8 = 128.
      current_.opacity = static_cast<std::uint8_t>(((a + (a >> 7)) * parent->opacity) >> 8);
    }
    float t[16];
    if (f & (KIVO_INHERIT_POSITION | KIVO_INHERIT_TRANSFORM)) {
      // With neither matrix, position is a plain offset; z stays the sprite's own.
      if (!parent->hasMatrix && !requested_.hasMatrix) {
        // Plain offsets; depth is not inherited.
        if (f & KIVO_INHERIT_POSITION) {
          current_.x += parent->x;
          current_.y += parent->y;
        }
      } else {
        // The local matrix (own matrix times own translation, or the translation alone) is
        // multiplied with the parent's matrix, or with a translation to the parent's position. The
        // result is always a matrix.
        float p[16], l[16];
        if (parent->hasMatrix)
          std::memcpy(p, parent->matrix, sizeof p);
        else
          MatrixTranslation(p, parent->x, parent->y, parent->z);
        MatrixTranslation(t, requested_.x, requested_.y, requested_.z);
        if (requested_.hasMatrix)
          MultiplyMatrix4(l, requested_.matrix, t);
        else
          std::memcpy(l, t, sizeof l);
        MultiplyMatrix4(current_.matrix, l, p);
        current_.hasMatrix = 1;
      }
    } else if (requested_.hasMatrix) {
      MatrixTranslation(t, requested_.x, requested_.y, requested_.z);
      MultiplyMatrix4(current_.matrix, requested_.matrix, t);
    }

    // An own clip is relative to the parent's top-left corner.
    std::int32_t cx = 0, cy = 0;
    // A clip of 0,0,10,10 under a parent at 100,50 becomes 100,50,110,60.
    if (parent) {
      cx = TruncToInt(parent->hasMatrix ? parent->corners[0][0] : parent->x);
      cy = TruncToInt(parent->hasMatrix ? parent->corners[0][1] : parent->y);
    }
    const KivoRect own = {requested_.clip.x0 + cx, requested_.clip.y0 + cy, requested_.clip.x1 + cx,
                          requested_.clip.y1 + cy};
    // Under an inherited clip the result is the overlap of both clips, or an all-zero rectangle
    // when they miss each other, or else the parent's clip alone. Either way the sprite ends up
    // clipped.
    if ((f & KIVO_INHERIT_CLIP) && parent->hasClip) {
      if (requested_.hasClip) {
        if (!IntersectRect(&current_.clip, own, parent->clip)) current_.clip = {0, 0, 0, 0};
      } else {
        current_.clip = parent->clip;
      }
      current_.hasClip = 1;
    } else if (requested_.hasClip) {
      current_.clip = own;
    }
  }

  if (parent && current_.uiState == 0) current_.uiState = parent->uiState;
  // Corners are the rectangle 0..width by 0..height, shifted back by the origin, put through the
  // matrix in the order top-left, top-right, bottom-left, bottom-right. HitTest's edge order
  // depends on this order.
  if (current_.hasMatrix) {
    const float ox = current_.originX, oy = current_.originY, oz = current_.originZ;
    const float w = static_cast<float>(current_.width), h = static_cast<float>(current_.height);
    const float pts[4][3] = {{-ox, -oy, -oz}, {w - ox, -oy, -oz}, {-ox, h - oy, -oz}, {w - ox, h - oy, -oz}};
    for (int i = 0; i < 4; ++i) TransformPoint(current_.corners[i], current_.matrix, pts[i]);
  }
  current_.built = 1;
  // True means the sprite needs redrawing.
  return !SameDrawState(current_, previous_);
}

bool KivoSpriteBase::SameDrawState(const SpriteDrawState& a, const SpriteDrawState& b) {
  // Two hidden states are equal whatever else differs, and a dirty state never equals anything. z,
  // originZ, the anchor and uiState are not compared, so changing only those reports no change.
  if (!a.visible && !b.visible) return true;
  if (a.dirty) return false;
  if (a.drawTarget != b.drawTarget || a.visible != b.visible || a.x != b.x || a.y != b.y ||
      a.originX != b.originX || a.originY != b.originY || a.opacity != b.opacity || a.width != b.width ||
      a.height != b.height || a.hasClip != b.hasClip || a.hasMatrix != b.hasMatrix)
    return false;
  if (a.hasClip == 1 && (a.clip.x0 != b.clip.x0 || a.clip.y0 != b.clip.y0 || a.clip.x1 != b.clip.x1 ||
                         a.clip.y1 != b.clip.y1))
    return false;
  // Matrices compare as bit patterns, so -0 and 0 differ and a NaN equals itself.
  if (a.hasMatrix == 1 && std::memcmp(a.matrix, b.matrix, sizeof a.matrix) != 0) return false;
  return true;
}

bool KivoSpriteBase::HitTest(const std::int32_t* point) {
  if (!point) return false;
  const SpriteDrawState& s = current_;
  const std::int32_t px = point[0], py = point[1];
  // The clip excludes its right and bottom edges.
  if (s.hasClip && !(s.clip.x0 <= px && px < s.clip.x1 && s.clip.y0 <= py && py < s.clip.y1)) return false;
  if (s.hasMatrix) {
    // Edges TL-TR, TR-BR, BR-BL, BL-TL: inside when no two cross products have opposite signs,
    // so a point on an edge is inside.
    static const int kEdges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    bool neg = false, pos = false;
    for (const auto& e : kEdges) {
      const float* a = s.corners[e[0]];
      const float* b = s.corners[e[1]];
      const double ax = a[0] - px, ay = a[1] - py, bx = b[0] - px, by = b[1] - py;
      // The sign shows which side of the edge the point lies on.
      const double cross = ax * by - ay * bx;
      neg |= cross < 0;
      pos |= cross > 0;
    }
    return !(neg && pos);
  }
  // 64-bit sums keep position plus size from overflowing; the right and bottom edges are excluded.
  const std::int64_t x = TruncToInt(s.x), y = TruncToInt(s.y);
  return x <= px && px < x + s.width && y <= py && py < y + s.height;
}

// Inverts the built matrix, or subtracts the built position. If out or in is null, out is returned
// untouched.
float* KivoSpriteBase::ScreenToLocal(float* out, const float* in) {
  if (!out || !in) return out;
  if (current_.hasMatrix) {
    float inv[16];
    InvertMatrix4(inv, current_.matrix);
    TransformPoint(out, inv, in);
  } else {
    out[0] = in[0] - current_.x;
    out[1] = in[1] - current_.y;
    out[2] = in[2] - current_.z;
  }
  return out;
}

const SpriteDrawState* KivoSpriteBase::GetDrawState() { return &current_; }
const SpriteDrawState* KivoSpriteBase::GetPreviousDrawState() { return &previous_; }

// Adds the area where the sprite was last built to its target's dirty rectangles, so that area is
// redrawn. This happens only when the sprite is visible and GetRoot gives a root. With reset, both
// built states are wiped afterwards.
HRESULT KivoSpriteBase::ReleaseDrawArea(bool reset) {
  if (!current_.visible || !GetRoot()) return S_OK;
  if (current_.drawTarget) {
    if (IKMultiRects* dirty = current_.drawTarget->GetDirtyRects()) dirty->AddRecord(&current_);
  }
  if (reset) {
    current_.Reset();
    previous_.Reset();
  }
  return S_OK;
}

HRESULT KivoSpriteBase::FinishDraw() { return S_OK; }
