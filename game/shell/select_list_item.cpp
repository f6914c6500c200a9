/*
 * Draws one list item from up to three child sprites: the content picture at layer 0, a veil box
 * at layer 10 made the first time the item is disabled, and the frame sprite at layer 20. The
 * frame sprite's image comes from whichever shared ZoomFrame the item's state picks. Since items
 * share those frames, each Update resizes the chosen frame to this item before taking its built
 * image.
 */
#include "game/shell/select_list_item.h"

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

SelectListItem::SelectListItem(const ref_ptr<ZoomFrame>& selectFrame, const ref_ptr<ZoomFrame>& confirmFrame)
    : frameSprite_(CreateSpriteBg()), confirmFrame_(confirmFrame), selectFrame_(selectFrame) {
  if (frameSprite_) AddChild(frameSprite_.Get(), 20);
}

SelectListItem::~SelectListItem() {
  if (content_) content_->Detach();
  if (frameSprite_) frameSprite_->Detach();
  if (veil_) veil_->Detach();
}

HRESULT SelectListItem::SetImage(IKBg* picture) {
  if (!picture) {
    if (content_) content_->Detach();
    // content_ is null afterwards, so the next picture creates a new sprite.
    content_.Release();
    picture_.Release();
    return S_OK;
  }
  picture_.Assign(picture);
  // A later picture replaces the shown one too, so that the item never shows a picture it no
  // longer holds.
  if (!content_) {
    content_ = CreateSpriteBg();
    // If the sprite cannot be created, the picture is still held and GetImage returns it, though
    // nothing is shown.
    if (!content_) return S_OK;
    AddChild(content_.Get(), 0);
  }
  content_->SetImage(picture);
  return S_OK;
}

IKBg* SelectListItem::GetImage() { return picture_.Get(); }

HRESULT SelectListItem::Update() {
  const std::int32_t* size = GetSize();
  ZoomFrame* frame = nullptr;
  // A disabled item gets the veil and still shows a confirm or select frame, but without the focus
  // opacity below.
  if (HasState("disable")) {
    if (!veil_) {
      veil_ = KivoCreate<IKSpriteBox>(kivo_id::CLSID_KivoSpriteBox);
      if (veil_) {
        veil_->SetColor(kVeilColour);
        AddChild(veil_.Get(), 10);
      }
    }
    if (veil_) {
      veil_->SetSize(size[0], size[1]);
      veil_->SetVisible(1);
    }
    // confirm takes priority over select here and in the enabled branch.
    if (HasState("confirm"))
      frame = confirmFrame_.Get();
    else if (HasState("select"))
      frame = selectFrame_.Get();
  } else {
    if (veil_) veil_->SetVisible(0);
    if (HasState("confirm")) {
      frame = confirmFrame_.Get();
    } else if (HasState("select")) {
      frame = selectFrame_.Get();
      if (HasState("focus") && frameSprite_) frameSprite_->SetOpacity(255);
    }
  }
  if (frameSprite_) {
    if (frame) {
      frame->Resize({size[0], size[1]});
      frameSprite_->SetImage(frame->GetBuilt());
      // The frame sprite is shifted up and left by the frame's first two select margins, so the
      // frame surrounds the item instead of starting at its corner.
      frameSprite_->SetPosition(-frame->SelectMargins()[0], -frame->SelectMargins()[1], 0);
      frameSprite_->SetVisible(1);
    } else {
      frameSprite_->SetVisible(0);
    }
  }
  if (content_) {
    const std::int32_t* inner = content_->GetSize();
    // Integer division centres the picture: a 100 x 40 item with a 61 x 20 picture places it at
    // (19, 10); a larger picture gets negative offsets.
    content_->SetPosition((size[0] - inner[0]) / 2, (size[1] - inner[1]) / 2, 0);
  }
  return S_OK;
}
