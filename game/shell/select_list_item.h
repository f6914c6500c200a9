#pragma once
// SelectListItem: an item of a selection list. Shows its picture centred, a frame for the
// confirmed ("confirm") or selected ("select") item, and a dark veil over a disabled one. The two
// frames belong to the list and are shared by all its items.
#include "engine/graphics/widgets/sprite_parts.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/interfaces/sprite_box.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/zoom_frame.h"

class SelectListItem : public KivoSpriteParts {
 public:
  // The veil's colour: black at half opacity (bytes R, G, B, A).
  static constexpr std::uint32_t kVeilColour = 0x7F000000;

  SelectListItem(const ref_ptr<ZoomFrame>& selectFrame, const ref_ptr<ZoomFrame>& confirmFrame);
  ~SelectListItem() override;

  // The look of the item's states, every frame.
  HRESULT Update() override;

  // null removes the content.
  virtual HRESULT SetImage(IKBg* picture);
  virtual IKBg* GetImage();  // lent

  IKSpriteBg* FrameSprite() { return frameSprite_.Get(); }  // lent
  IKSpriteBg* ContentSprite() { return content_.Get(); }    // lent; may be null
  IKSpriteBox* Veil() { return veil_.Get(); }               // lent; null until first needed

 private:
  ref_ptr<IKBg> picture_;
  ref_ptr<IKSpriteBg> content_;
  ref_ptr<IKSpriteBg> frameSprite_;
  ref_ptr<ZoomFrame> confirmFrame_, selectFrame_;
  ref_ptr<IKSpriteBox> veil_;
};
