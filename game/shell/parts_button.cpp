/*
 * Builds the look of a button from one picture. The constructor reads the button's area and one
 * frame rectangle per cell and adds the frame sprite as the only child. In zoom mode it also reads
 * the border widths and stretch flags from the first "%zoom" layer that lies inside the area. Each
 * Update maps the active state names to a frame-table entry and shows that frame. Cell mode and
 * PartsStateButton set a source rectangle. Zoom mode instead nine-slices the frame to the button's
 * current size, keeping the built image while the frame and size stay the same.
 */
#include "game/shell/parts_button.h"

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "engine/graphics/image/bg_stretch.h"

namespace {

// The button's area: layer "%parts" at the index, else cell 0 (0 x 0 without a picture).
KivoRect PartsRect(KivoBgInfo& info, std::int32_t partsIndex) {
  KivoRect r{0, 0, 0, 0};
  // A negative result means the layer is absent; r is reset so the cell rectangle starts from
  // zero.
  if (info.GetLayerRect("%parts", partsIndex, &r) < 0) {
    r = KivoRect{0, 0, 0, 0};
    info.GetCellRect(0, &r);
  }
  return r;
}

// One frame rectangle per cell: the area moved right by the cell's left edge.
std::vector<KivoRect> FrameRects(KivoBgInfo& info, const KivoRect& parts) {
  const std::int32_t cells = info.GetCellCount();
  std::vector<KivoRect> rects;
  rects.reserve(static_cast<std::size_t>(cells));
  for (std::int32_t i = 0; i < cells; ++i) {
    KivoRect cell{0, 0, 0, 0};
    info.GetCellRect(i, &cell);
    // Only x moves: area {4, 2, 60, 30} with a cell starting at x 120 gives {124, 2, 180, 30}.
    rects.push_back(KivoRect{parts.x0 + cell.x0, parts.y0, parts.x1 + cell.x0, parts.y1});
  }
  return rects;
}

// Inclusive: a rectangle equal to the outer one counts as inside.
bool Inside(const KivoRect& r, const KivoRect& outer) {
  return r.x0 >= outer.x0 && r.y0 >= outer.y0 && r.x1 <= outer.x1 && r.y1 <= outer.y1;
}

// The frame sprite showing frame 0, added as the child; the owner takes its size.
ref_ptr<IKSpriteBg> MakeFrameSprite(KivoSpriteParts* owner, IKBg* picture, const std::vector<KivoRect>& rects) {
  ref_ptr<IKSpriteBg> sprite = CreateSpriteBg();
  if (!sprite) return sprite;
  // Without a picture the sprite gets no image, and whatever size it reports becomes the owner's
  // size.
  if (picture) sprite->SetImage(picture, &rects[0]);
  const std::int32_t* size = sprite->GetSize();
  if (size) owner->SetSize(size[0], size[1]);
  owner->AddChild(sprite.Get(), 0);
  return sprite;
}

}  // namespace

FrameTable ApplyFrameDefaults(const FrameTable& table) {
  FrameTable t = table;
  // The order matters: entry 1 is filled before entries 5 and 3 copy it, so {7, -1, -1, -1, -1,
  // -1} becomes all 7s. A -1 in entry 0 is left as it is.
  constexpr int kOrder[5][2] = {{2, 0}, {4, 0}, {1, 0}, {5, 1}, {3, 1}};
  for (const auto& [entry, from] : kOrder)
    if (t[entry] == -1) t[entry] = t[from];
  return t;
}

std::int32_t SelectFrameEntry(IKSpriteParts* parts) {
  // "disable" is checked first, so focus has no effect on a disabled button.
  const bool focus = parts->HasState("focus");
  if (parts->HasState("disable")) return parts->HasState("on") ? 5 : 4;
  if (parts->HasState("on")) return focus ? 3 : 1;
  if (parts->HasState("off")) return focus ? 2 : 0;
  return -1;
}

PartsButton::PartsButton(IKBg* picture, std::int32_t partsIndex, const FrameTable& frames, bool cellMode)
    : cellMode_(cellMode), frames_(ApplyFrameDefaults(frames)) {
  picture_.Assign(picture);
  KivoBgInfo info(picture);
  const KivoRect parts = PartsRect(info, partsIndex);
  if (!cellMode_) {
    KivoRect inner = parts;
    // Example: area {0, 0, 100, 40} with a zoom layer at {10, 8, 90, 32} gives borders 10, 8, 10,
    // 8; with no matching layer all borders stay 0.
    const std::int32_t zooms = info.GetLayerCount("%zoom");
    for (std::int32_t i = 0; i < zooms; ++i) {
      KivoRect r{0, 0, 0, 0};
      if (info.GetLayerRect("%zoom", i, &r) < 0 || !Inside(r, parts)) continue;
      inner = r;
      ParseZoomOption(info.GetLayerOption("%zoom", i), &stretch_[0], &stretch_[1]);
      break;
    }
    borders_[0] = inner.x0 - parts.x0;
    borders_[1] = inner.y0 - parts.y0;
    borders_[2] = parts.x1 - inner.x1;
    borders_[3] = parts.y1 - inner.y1;
  }
  frameRects_ = FrameRects(info, parts);
  frameSprite_ = MakeFrameSprite(this, picture, frameRects_);
}

HRESULT PartsButton::Update() {
  const std::int32_t entry = SelectFrameEntry(this);
  // Entry -1 keeps the frame already shown.
  if (entry >= 0) ShowFrame(frames_[static_cast<std::size_t>(entry)]);
  return S_OK;
}

void PartsButton::ShowFrame(std::int32_t k) {
  if (!frameSprite_ || !picture_ || k < 0) return;
  const std::int32_t last = static_cast<std::int32_t>(frameRects_.size()) - 1;
  // An index past the last cell shows the last cell, but current_ keeps the index that was asked
  // for.
  const std::int32_t shown = k > last ? last : k;
  if (cellMode_) {
    frameSprite_->SetSourceRect(&frameRects_[static_cast<std::size_t>(shown)]);
    current_ = k;
    return;
  }
  const std::int32_t* size = GetSize();
  const std::int32_t w = size ? size[0] : 0, h = size ? size[1] : 0;
  // Rebuilds only when the frame or the button's size has changed since the last build.
  if (k == current_ && zoomFrame_) {
    std::int32_t zw = 0, zh = 0;
    zoomFrame_->GetSize(&zw, &zh);
    if (zw == w && zh == h) return;
  }
  IKBg* made = nullptr;
  // The old image is dropped first, so a failed stretch leaves the sprite with no image.
  zoomFrame_.Release();
  if (StretchBgNineSlice(picture_.Get(), &frameRects_[static_cast<std::size_t>(shown)], w, h, borders_[0],
                         borders_[1], borders_[2], borders_[3], stretch_[0], stretch_[1], &made) >= 0 &&
      made)
    zoomFrame_ = ref_ptr<IKBg>::Adopt(made);
  frameSprite_->SetImage(zoomFrame_.Get(), nullptr);
  current_ = k;
}

PartsStateButton::PartsStateButton(IKBg* picture, std::int32_t partsIndex, const FrameTable& frames)
    : frames_(ApplyFrameDefaults(frames)) {
  picture_.Assign(picture);
  KivoBgInfo info(picture);
  frameRects_ = FrameRects(info, PartsRect(info, partsIndex));
  frameSprite_ = MakeFrameSprite(this, picture, frameRects_);
}

HRESULT PartsStateButton::Update() {
  const std::int32_t entry = SelectFrameEntry(this);
  if (entry < 0 || !frameSprite_ || !picture_) return S_OK;
  const std::int32_t k = frames_[static_cast<std::size_t>(entry)];
  // A -1 in the table keeps the current source rectangle.
  if (k < 0) return S_OK;
  const std::int32_t last = static_cast<std::int32_t>(frameRects_.size()) - 1;
  frameSprite_->SetSourceRect(&frameRects_[static_cast<std::size_t>(k > last ? last : k)]);
  return S_OK;
}

// The identity table: state entry k shows cell k.
SimplePartsButton::SimplePartsButton(IKBg* picture, std::int32_t partsIndex, bool cellMode)
    : PartsButton(picture, partsIndex, FrameTable{0, 1, 2, 3, 4, 5}, cellMode) {}
