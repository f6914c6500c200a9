/*
 * Gallery item sprites made of a frame sprite and a picture sprite, both children of the button.
 * Setup loads the frame picture chosen by the subclass and places the picture sprite at the
 * frame's "%thumb" rectangle. Update maps the item's state names and availability to a frame cell
 * through ThumbFrameCell. SetImage keeps the picture and re-centres it in the "%thumb" rectangle
 * of thumb.lyr.
 */
#include "game/screens/thumb_button.h"

#include <algorithm>

#include "engine/graphics/core/sprite_bg_create.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"

ThumbButton::ThumbButton() : picture_(CreateSpriteBg()), frame_(CreateSpriteBg()) {}

ThumbButton::~ThumbButton() {
  if (picture_) picture_->Detach();
  if (frame_) frame_->Detach();
}

void ThumbButton::Setup(const char* framePicture, bool available) {
  available_ = available;
  ref_ptr<IKBg> frame = LoadImage(framePicture, 5);
  if (frame_) {
    if (frame) frame_->SetImage(frame.Get());
    AddChild(frame_.Get(), 0);
  }
  if (picture_) {
    const KivoRect r = LayerRect(frame.Get(), "%thumb");
    picture_->SetPosition(r.x0, r.y0, 0);
    picture_->SetSize(r.x1 - r.x0, r.y1 - r.y0);
    AddChild(picture_.Get(), 0);
  }
}

HRESULT ThumbButton::Update() {
  const bool focus = HasState("focus");
  const bool chosen = HasState("confirm") || HasState("select");
  const std::int32_t cell = ThumbFrameCell(focus, chosen, available_);
  // cell_ starts at -1, so the first Update always selects a cell; later ones only when it
  // changes.
  if (frame_ && cell != cell_) frame_->SelectCell(cell);
  cell_ = cell;
  return S_OK;
}

HRESULT ThumbButton::SetImage(IKBg* picture) {
  if (!picture) return S_OK;
  image_.Assign(picture);
  if (!picture_) return S_OK;
  picture_->SetImage(picture, static_cast<const KivoRect*>(nullptr));
  // Centring always measures thumb.lyr, even for a button framed by thumb_full.lyr.
  ref_ptr<IKBg> frame = LoadImage(kThumbPicture, 5);
  const KivoRect r = LayerRect(frame.Get(), "%thumb");
  std::int32_t w = 0, h = 0;
  picture->GetSize(&w, &h);
  // A 200-wide rectangle at x0 = 10 with a 160-wide picture gives x = 30; a picture wider than the
  // rectangle is pinned to its left edge.
  const std::int32_t x = r.x0 + std::max(0, ((r.x1 - r.x0) - w) / 2);
  const std::int32_t y = r.y0 + std::max(0, ((r.y1 - r.y0) - h) / 2);
  picture_->SetPosition(x, y, 0);
  return S_OK;
}

IKBg* ThumbButton::GetImage() { return image_.Get(); }

EventThumbButton::EventThumbButton(const EventRecord& record) { Setup(kThumbPicture, record.unlocked != 0); }

CgThumbButton::CgThumbButton(const CgGroup& group) : complete_(group.Complete()) {
  // Availability is "any CG of the group seen"; the full frame needs the group complete as well.
  const bool available = group.AnySeen();
  // An unseen group is never listed; it keeps the plain frame all the same.
  Setup(complete_ && available ? kThumbFullPicture : kThumbPicture, available);
}
