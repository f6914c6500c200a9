// The sample's in-game windows shown together: a new game played to its first choice with the
// role list up, automatic reading switched on while the choice waits, and the plates of the last
// speaker still up. The rectangles are read from the running sprites (their drawn states) once
// everything has settled, and no text may lie under another window's text, or under the tool
// menu's tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/runtime/app/app_manager.h"
#include "game/app/game_scene.h"
#include "game/shell/choice_menu.h"
#include "game/shell/choice_menu_item.h"
#include "game/shell/text_frame.h"
#include "game/shell/tool_menu.h"
#include "game/shell/tool_menu_tab.h"
#include "tests/support/menu_test.h"

namespace {

struct Named {
  std::string name;
  KivoRect rect;
};

bool Overlap(const KivoRect& a, const KivoRect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

std::string Text(const KivoRect& r) {
  return "(" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) + ", " +
         std::to_string(r.y1) + ")";
}

// Where the sprite was drawn in the last frame; false while it is not shown.
bool Drawn(IKSprite* sprite, KivoRect* out) {
  const SpriteDrawState* s = sprite ? sprite->GetDrawState() : nullptr;
  if (!s || !s->built || !s->visible || s->opacity == 0 || s->width <= 0 || s->height <= 0) return false;
  const auto x = static_cast<std::int32_t>(s->x), y = static_cast<std::int32_t>(s->y);
  *out = {x, y, x + s->width, y + s->height};
  return true;
}

// The tab's picture sprite spans a whole cell of the tool-menu strip; the tab itself is the
// part of that cell that is not transparent.
bool DrawnTab(ToolMenuTab* tab, KivoRect* out) {
  IKSpriteBg* picture = tab ? tab->Picture() : nullptr;
  KivoRect at;
  if (!picture || !Drawn(picture, &at)) return false;
  IKBg* image = nullptr;
  KivoRect source{0, 0, 0, 0};
  if (picture->GetImage(&image, &source) < 0 || !image) return false;
  const ref_ptr<IKBg> held = ref_ptr<IKBg>::Adopt(image);
  const std::uint32_t* const* rows = image->GetRowTable();
  KivoRect box{source.x1, source.y1, source.x0, source.y0};
  for (std::int32_t y = source.y0; y < source.y1; ++y)
    for (std::int32_t x = source.x0; x < source.x1; ++x) {
      if ((rows[y][x] >> 24) == 0) continue;
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
    }
  if (box.x0 >= box.x1) return false;
  *out = {at.x0 + box.x0 - source.x0, at.y0 + box.y0 - source.y0, at.x0 + box.x1 - source.x0,
          at.y0 + box.y1 - source.y0};
  return true;
}

class MenuSampleLayout : public MenuScreenTest {
 protected:
  // Every rectangle that has to stay clear, once the choice, the role list, the auto-play panel
  // and both plates are all shown and still; empty until then.
  std::vector<Named> Collect() {
    auto* scene = dynamic_cast<GameScene*>(scenario_->GetView());
    TextFrame* frame = scene ? scene->GetTextFrame() : nullptr;
    ChoiceMenu* menu = scene ? scene->GetChoiceMenu() : nullptr;
    if (!frame || !menu || !menu->HasParent() || menu->IsEffectRunning() || menu->Items().empty()) return {};
    RoleWindow* roles = frame->Roles();
    AutoPlayPanel* panel = frame->AutoPanel();
    if (roles->IsClosed() || roles->IsEffectRunning() || !panel->IsOpen()) return {};
    if (!frame->NamePlate()->IsOpen() || !frame->RolePlate()->IsOpen()) return {};
    if (frame->NamePlate()->IsEffectRunning() || frame->RolePlate()->IsEffectRunning()) return {};

    std::vector<Named> out;
    KivoRect r;
    auto take = [&](const std::string& name, IKSprite* sprite) {
      if (Drawn(sprite, &r))
        out.push_back({name, r});
      else
        missing_ = name;
    };
    for (std::size_t k = 0; k < menu->Items().size(); ++k) {
      auto* face = dynamic_cast<ChoiceMenuItem*>(menu->Items()[k].button->GetParts());
      if (!face) return {};
      if (menu->Items()[k].button->GetDrawState()->opacity < 255) return {};  // still fading in
      take("choice " + std::to_string(k), face->Text());
    }
    take("role title", roles->Title());
    for (std::int32_t i = 0; i < RoleWindow::kCharacters; ++i)
      take("role " + std::to_string(i), roles->RoleTextSprite(i));
    // The panel holds no text of its own: all of it stays clear.
    KivoRect whole{0, 0, 0, 0};
    for (IKSprite* part : {static_cast<IKSprite*>(panel->Slider()), static_cast<IKSprite*>(panel->NextButton()),
                           static_cast<IKSprite*>(panel->StopButton())}) {
      if (!Drawn(part, &r)) return {};
      whole = whole.x1 > whole.x0 ? KivoRect{std::min(whole.x0, r.x0), std::min(whole.y0, r.y0),
                                             std::max(whole.x1, r.x1), std::max(whole.y1, r.y1)}
                                  : r;
    }
    out.push_back({"auto-play panel", whole});
    take("name plate", frame->NamePlate()->Picture());
    take("role plate", frame->RolePlate()->Picture());
    ToolMenu* tools = nullptr;
    for (IKJob* job : RootJobs())
      if (auto* t = dynamic_cast<ToolMenu*>(job)) tools = t;
    if (tools && DrawnTab(tools->Tab(), &r))
      out.push_back({"tool tab", r});
    else
      missing_ = "tool tab";
    return out;
  }
  std::string missing_;
};

TEST_F(MenuSampleLayout, ChoiceRoleListAutoPlayAndPlatesLeaveEveryTextUncovered) {
  // The first choice of the sample comes after eighteen pages; the key "P" switches automatic
  // reading on while it waits.
  std::string script;
  for (int i = 0; i < 18; ++i) script += "wait 1500\nclick 100 560\n";
  script += "wait 2500\nkey P\nwait 30000\n";
  // Taken on the second still frame in a row, so that the drawn states belong to the state seen.
  std::vector<Named> seen;
  int still = 0;
  onFrame = [&](int) {
    if (still == 2) return;
    missing_.clear();
    seen = Collect();
    still = !seen.empty() && missing_.empty() ? still + 1 : 0;
    if (still == 2) KivoAppManager::GetCurrentApp()->Quit(0);
  };
  const ScreenRun run = RunScreen([&] { gameApp_->RunAdvSession(nullptr); }, script, 6000);
  ASSERT_EQ(still, 2) << "the choice, the role list, the auto-play panel and the plates never showed together ("
                      << run.error << (missing_.empty() ? "" : "; not drawn: " + missing_) << ")";
  // Five choices in the sample's first menu (the hidden one leaves no row).
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Named& n) { return n.name.rfind("choice", 0) == 0; }), 5);
  for (std::size_t a = 0; a < seen.size(); ++a)
    for (std::size_t b = a + 1; b < seen.size(); ++b)
      EXPECT_FALSE(Overlap(seen[a].rect, seen[b].rect))
          << seen[a].name << " " << Text(seen[a].rect) << " covers " << seen[b].name << " " << Text(seen[b].rect);
}

}  // namespace
