#include "adv/scene/history/history_item_sprite.h"

#include "engine/graphics/core/sprite_bg_create.h"
#include "game/shell/common_window.h"
#include "game/shell/frame_helpers.h"

HistoryItemSprite::HistoryItemSprite() {
  picture_ = LoadImage(kPicturePath, 5);
  frame_ = CreateSpriteBg();
  if (frame_) AddChild(frame_.Get(), 0);
}

HRESULT HistoryItemSprite::Update() {
  const std::int32_t* size = GetSize();
  if (!size || (size[0] == builtWidth_ && size[1] == builtHeight_)) return S_OK;
  builtWidth_ = size[0];
  builtHeight_ = size[1];
  if (!frame_) return S_OK;
  // Stretching fails for a missing picture or a size below the picture's margins: no frame then.
  const ref_ptr<IKBg> zoomed = MakeZoomedBg(picture_.Get(), nullptr, builtWidth_, builtHeight_);
  frame_->SetImage(zoomed.Get(), nullptr);
  frame_->SetVisible(zoomed ? 1 : 0);
  return S_OK;
}
