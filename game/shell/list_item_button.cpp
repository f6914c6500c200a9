/*
 * Shows a list item's picture in an inner sprite, centred in the item, and recomputes the
 * picture's opacity from the item's state names on each Update.
 */
#include "game/shell/list_item_button.h"

#include "engine/graphics/core/sprite_bg_create.h"

// Opacity by state: confirm with focus gives 255, confirm alone 215, focus with select 240, focus
// alone 180, select alone 200, and none of them 140.
std::uint8_t ListItemOpacity(IKSpriteParts* parts) {
  const bool focus = parts->HasState("focus"), confirm = parts->HasState("confirm"), select = parts->HasState("select");
  if (confirm) return focus ? 255 : 215;
  if (focus) return select ? 240 : 180;
  return select ? 200 : 140;
}

ListItemButton::ListItemButton() : inner_(CreateSpriteBg()) {
  if (inner_) AddChild(inner_.Get(), 0);
}

ListItemButton::~ListItemButton() {
  if (inner_) inner_->Detach();
}

HRESULT ListItemButton::Update() {
  if (!inner_) return S_OK;
  const std::int32_t* size = GetSize();
  const std::int32_t* inner = inner_->GetSize();
  // Centring example: an item of 100 x 40 with an inner sprite of 80 x 30 places the inner sprite
  // at (10, 5).
  inner_->SetPosition((size[0] - inner[0]) / 2, (size[1] - inner[1]) / 2, 0);
  inner_->SetOpacity(ListItemOpacity(this));
  return S_OK;
}

HRESULT ListItemButton::SetImage(IKBg* image) {
  image_.Assign(image);
  if (inner_) inner_->SetImage(image, static_cast<const KivoRect*>(nullptr));
  return S_OK;
}

IKBg* ListItemButton::GetImage() { return image_.Get(); }
