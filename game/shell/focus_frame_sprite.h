#pragma once
// FocusFrameSprite: a frame around a whole list while it has the focus. Only the four sides of
// the stretched frame picture are drawn, as four strips; the centre, where the list is, is not.
#include <array>

#include "engine/graphics/core/sprite.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/zoom_frame.h"

class FocusFrameSprite : public KivoSprite {
 public:
  enum { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

  explicit FocusFrameSprite(IKBg* picture);
  ~FocusFrameSprite() override;

  // Rebuilds the four strips when the sprite's size changed.
  HRESULT Update() override;

  IKSpriteBg* Side(int i) { return sides_[i].Get(); }  // lent
  ZoomFrame* Frame() { return frame_.Get(); }

 private:
  ref_ptr<ZoomFrame> frame_;
  std::array<ref_ptr<IKSpriteBg>, 4> sides_;
};
