// The sample's first role page saved and loaded again: the role window and the speaker's role
// plate come back with the page and stay up into the choice after it; the choice's own automatic
// save, loaded, brings the choice back with the role window and saves itself again with the page
// as its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "adv/scenario/save_form.h"
#include "engine/data/open_file_stream.h"
#include "engine/runtime/app/app_manager.h"
#include "game/app/game_scene.h"
#include "game/shell/choice_menu.h"
#include "game/shell/text_frame.h"
#include "tests/support/menu_test.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

class MenuSampleLoad : public MenuScreenTest {
 protected:
  GameScene* Scene() { return dynamic_cast<GameScene*>(scenario_->GetView()); }
  TextFrame* Frame() { return Scene() ? Scene()->GetTextFrame() : nullptr; }

  // The role window open, still and drawn.
  bool RolesShown() {
    RoleWindow* roles = Frame() ? Frame()->Roles() : nullptr;
    if (!roles || roles->IsClosed() || roles->IsEffectRunning()) return false;
    const SpriteDrawState* s = roles->GetDrawState();
    return s && s->built && s->visible && s->opacity == 255;
  }
  // A page waiting with the role plate up and still.
  bool RolePageWaits() {
    TextFrame* frame = Frame();
    return frame && frame->IsWaitMarkOn() && RolesShown() && frame->RolePlate()->IsOpen() &&
           !frame->RolePlate()->IsEffectRunning() && !frame->RoleText()->Glyphs().empty();
  }
  bool ChoiceUp() {
    ChoiceMenu* menu = Scene() ? Scene()->GetChoiceMenu() : nullptr;
    return menu && menu->HasParent() && !menu->IsEffectRunning() && !menu->Items().empty();
  }

  // A run (from the stream, or a new game) until stop holds, every page read on once it waits and
  // stop has not held; false when stop never held.
  bool Play(IKStream* stream, const std::function<bool()>& stop) {
    bool done = false;
    onFrame = [&](int) {
      if (done || !Scene()) return;
      if (stop()) {
        done = true;
        KivoAppManager::GetCurrentApp()->Quit(0);
        return;
      }
      if (Frame() && Frame()->IsWaitMarkOn()) Scene()->RequestAdvance();
    };
    RunScreen([&] { gameApp_->RunAdvSession(stream); }, "wait 120000\n", 8000);
    onFrame = nullptr;
    return done;
  }

  static std::set<std::string> AutoSaves() { return FileNamesIn("savestream"); }
};

}  // namespace

TEST_F(MenuSampleLoad, RolePageAndItsChoiceKeepTheRoleWindowAfterALoad) {
  // Straight to the first page with a role plate; saved there as the quick save does.
  ASSERT_TRUE(Play(nullptr, [&] {
    if (!RolePageWaits()) return false;
    EXPECT_EQ(scenario_->SaveFile("save/quick.sav", nullptr), S_OK);
    return true;
  }));
  FinishPendingFade();

  // Loaded: the page comes back with the window and the plate, and the choice after it too.
  ref_ptr<IKStream> quick = OpenFileStream("save/quick.sav");
  ASSERT_TRUE(quick);
  bool pageShown = false;
  const std::set<std::string> before = AutoSaves();
  EXPECT_TRUE(Play(quick.Get(), [&] {
    pageShown = pageShown || RolePageWaits();
    return ChoiceUp() && RolesShown();
  })) << "the choice after the loaded page shows no role window";
  EXPECT_TRUE(pageShown) << "the loaded page shows no role window and plate";
  FinishPendingFade();

  // The choice's automatic save, loaded: the choice again, with the window, saving itself anew.
  std::set<std::string> made = AutoSaves();
  for (const std::string& name : before) made.erase(name);
  ASSERT_EQ(made.size(), 1u);
  ref_ptr<IKStream> autosave = OpenFileStream(made.begin()->c_str());
  ASSERT_TRUE(autosave);
  const std::set<std::string> beforeSecond = AutoSaves();
  EXPECT_TRUE(Play(autosave.Get(), [&] { return ChoiceUp() && RolesShown(); }))
      << "the loaded choice shows no role window";
  FinishPendingFade();
  std::set<std::string> again = AutoSaves();
  for (const std::string& name : beforeSecond) again.erase(name);
  ASSERT_EQ(again.size(), 1u);

  SaveHeader header;
  IKBg* image = nullptr;
  ASSERT_EQ(scenario_->ReadSavePreviewFile(again.begin()->c_str(), &header, &image, nullptr), S_OK);
  const ref_ptr<IKBg> thumbnail = ref_ptr<IKBg>::Adopt(image);
  ASSERT_TRUE(thumbnail) << "the automatic save has no picture";
  std::int32_t w = 0, h = 0;
  thumbnail->GetSize(&w, &h);
  std::int64_t lit = 0;
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) lit += (thumbnail->GetRowTable()[y][x] & 0xFFFFFF) != 0;
  EXPECT_GT(lit, static_cast<std::int64_t>(w) * h / 2) << "the picture is mostly black";
}
