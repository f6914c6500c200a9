#pragma once
// ToolMenuTab: the small handle beside the tool menu's first panel, cell 6 of the tool-menu
// picture. The menu moves it and gives it the panel's opacity and visibility every frame. A
// picture with fewer than seven cells has no handle: the tab stays empty.
#include "engine/graphics/core/sprite.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"

class ToolMenuTab final : public KivoSprite {
 public:
  explicit ToolMenuTab(IKBg* picture);
  ~ToolMenuTab() override = default;

  IKSpriteBg* Picture() const { return picture_.Get(); }

 private:
  ref_ptr<IKSpriteBg> picture_;
};
