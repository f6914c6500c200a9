#include "game/shell/tool_menu_tab.h"

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"

namespace {
constexpr std::int32_t kTabCell = 6;
}  // namespace

ToolMenuTab::ToolMenuTab(IKBg* picture) {
  Base().SetFlags(0x4001);
  picture_ = CreateSpriteBg();
  if (!picture_) return;
  KivoBgInfo info(picture);
  // Cell 6 of a shorter strip would be its last cell, a piece of the panels.
  if (picture && info.GetCellCount() > kTabCell) {
    picture_->SetImage(picture);
    picture_->SelectCell(kTabCell);
  }
  AddChild(picture_.Get(), 0);
}
