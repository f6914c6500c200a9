// A loaded game goes on as it was saved: the text frame's other look, the role window with its
// episode and steps, and the role plate come back with the page; a new game starts from the
// defaults; the automatic save taken at a choice right after loading that choice holds the page
// as the player sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "adv/scenario/save_form.h"
#include "engine/data/cdb_values.h"
#include "engine/data/open_file_stream.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/draw_target.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/app/game_scene.h"
#include "game/shell/choice_menu.h"
#include "game/shell/role_texts.h"
#include "game/shell/text_frame.h"
#include "tests/game/game_app_fixture.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

// The role window's picture: one opaque colour, placed at (520, 20) when open.
constexpr std::uint32_t kRoleColour = 0x20C040;
// A point of the picture that no text of the window covers, on the screen.
constexpr int kRoleX = 760, kRoleY = 310;

class LoadStateTest : public GameAppTest {
 protected:
  void SetUp() override {
    GameAppTest::SetUp();
    if (HasFatalFailure()) return;
    // Saves are enciphered through this module.
    ASSERT_GE(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/secure.dll"), 0);
    std::string layers = "layer %title 0 10 8 250 32\nlayer %hide 0 226 6 254 30\n";
    for (int i = 0; i < 7; ++i)
      layers += "layer %role " + std::to_string(i) + " 10 " + std::to_string(40 + 36 * i) + " 210 " +
                std::to_string(70 + 36 * i) + "\n";
    WriteLyr("pic/parts/frame/rolewin.lyr", std::vector<std::uint32_t>(260 * 300, 0xFF000000 | kRoleColour), 260,
             300, layers);
    // Episode 2 with ravela at step 2, the other look, two pages and a choice.
    WriteWholeFile(data_.path() / "scenario/main.csv",
                   "%line%,%seq%,%name%,%text%\r\n"
                   "1,@00_01,,\r\n"
                   "2,\"$role_show 2,nowait\",,\r\n"
                   "3,\"$role_change ravela,2\",,\r\n"
                   "4,$otherview_begin,,\r\n"
                   "5,,ラヴェラ,最初のページ。\r\n"
                   "6,,ラヴェラ,次のページ。\r\n"
                   "7,$menu_begin どうする？,,\r\n"
                   "↓,\"$menu_item 1,進む,next\",,\r\n"
                   "↓,$menu_end,,\r\n"
                   "8,*next,,\r\n"
                   "9,$exit,,\r\n");
    ASSERT_EQ(Start(), S_OK);
  }

  GameScene* Scene() { return Engine() ? dynamic_cast<GameScene*>(Engine()->GetView()) : nullptr; }
  TextFrame* Frame() { return Scene() ? Scene()->GetTextFrame() : nullptr; }
  IKCDBNode* Local() { return Engine()->GetLocalCDB(); }
  std::int32_t LocalLong(const char* path) { return CdbLong(Local(), path, -99); }

  // A page waiting for the reader with the role window open and still.
  bool PageWaitsWithRolesStill() {
    TextFrame* frame = Frame();
    if (!frame || !frame->IsWaitMarkOn()) return false;
    RoleWindow* roles = frame->Roles();
    return roles && !roles->IsClosed() && !roles->IsEffectRunning() && !frame->RolePlate()->IsEffectRunning();
  }

  // The screen's colour (0xRRGGBB) at a point.
  static std::uint32_t ScreenAt(int x, int y) {
    IKDrawTarget* target = GetDisplay() ? GetDisplay()->GetDrawTarget() : nullptr;
    IKBg* screen = target ? target->GetImage() : nullptr;
    return screen ? screen->GetRowTable()[y][x] & 0xFFFFFF : 0xDEAD;
  }

  // Runs a session until check answers true (then quits the run), or 3000 frames passed.
  bool RunSessionUntil(IKStream* stream, const std::function<bool()>& check) {
    bool done = false, quitting = false;
    RunModal([&] { app_->RunAdvSession(stream); },
             [&](int n) {
               if (quitting) return;
               if (n < 3000 && !check()) return;
               done = n < 3000;
               quitting = true;
               KivoAppManager::GetCurrentApp()->Quit(0);
             });
    return done;
  }

  static std::set<std::string> AutoSaves() { return FileNamesIn("savestream"); }
};

}  // namespace

TEST_F(LoadStateTest, QuickLoadKeepsTheOtherLookAndTheRoleWindowAndANewGameStartsFromTheDefaults) {
  // ravela's role in episode 2 at step 2.
  const std::string role = RoleText(1 * 4 + 2 * 28 + 2);
  ASSERT_FALSE(role.empty());
  struct Seen {
    std::uint32_t rolePixel = 0;
    std::int32_t look = -1;
    bool plateOpen = false;
    std::size_t roleGlyphs = 0;
    std::string speakerRole;
  };
  auto look = [&](Seen* seen) {
    TextFrame* frame = Frame();
    seen->rolePixel = ScreenAt(kRoleX, kRoleY);
    seen->look = frame->Look();
    seen->plateOpen = frame->RolePlate()->IsOpen();
    seen->roleGlyphs = frame->RoleText()->Glyphs().size();
    seen->speakerRole = RoleWindow::RoleTextForSpeaker("ラヴェラ");
  };

  // Played straight: the page with everything up, saved as the quick save does.
  Seen straight;
  ASSERT_TRUE(RunSessionUntil(nullptr, [&] {
    if (!PageWaitsWithRolesStill()) return false;
    look(&straight);
    EXPECT_EQ(Engine()->SaveFile("save/quick.sav", nullptr), S_OK);
    return true;
  }));
  EXPECT_EQ(straight.rolePixel, kRoleColour);
  EXPECT_EQ(straight.look, 1);
  EXPECT_TRUE(straight.plateOpen);

  ref_ptr<IKStream> stream = OpenFileStream("save/quick.sav");
  ASSERT_TRUE(stream);
  Seen loaded;
  const bool shown = RunSessionUntil(stream.Get(), [&] {
    if (!PageWaitsWithRolesStill()) return false;
    look(&loaded);
    return true;
  });
  ASSERT_TRUE(shown) << "the loaded page never showed the role window";
  EXPECT_EQ(loaded.rolePixel, kRoleColour) << "the role window is drawn";
  EXPECT_EQ(loaded.look, 1) << "the other look";
  EXPECT_TRUE(loaded.plateOpen);
  EXPECT_EQ(loaded.roleGlyphs, straight.roleGlyphs);
  EXPECT_GT(loaded.roleGlyphs, 0u);
  EXPECT_EQ(loaded.speakerRole, role);
  EXPECT_EQ(LocalLong("/torivane/system/textframe/type"), 1);
  EXPECT_EQ(LocalLong("/torivane/system/rolewin/enable"), 1);
  EXPECT_EQ(LocalLong("/torivane/system/rolewin/episode"), 2);
  EXPECT_EQ(LocalLong("/torivane/system/rolewin/step/ravela"), 2);

  // A new game in the same interpreter: the defaults, before the script has run a row.
  bool defaults = false;
  RunSessionUntil(nullptr, [&] {
    if (!Frame()) return false;
    defaults = LocalLong("/torivane/system/textframe/type") == 0 && LocalLong("/torivane/system/rolewin/enable") == 0 &&
               LocalLong("/torivane/system/rolewin/episode") == 0 &&
               std::string(CdbString(Local(), "/torivane/system/chaptor/title", "?")).empty();
    return true;
  });
  EXPECT_TRUE(defaults);
}

TEST_F(LoadStateTest, ChoiceAutoSaveRightAfterLoadingItsOwnAutoSaveHoldsThePage) {
  // Played straight to the choice, which saves itself automatically as it opens; each page is
  // read on as soon as it waits.
  auto choiceUp = [&] {
    if (Frame() && Frame()->IsWaitMarkOn()) Scene()->RequestAdvance();
    ChoiceMenu* menu = Scene() ? Scene()->GetChoiceMenu() : nullptr;
    return menu && menu->HasParent() && !menu->IsEffectRunning();
  };
  ASSERT_TRUE(RunSessionUntil(nullptr, choiceUp));
  const std::set<std::string> first = AutoSaves();
  ASSERT_EQ(first.size(), 1u);

  // That save loaded: the choice comes back and saves itself again.
  ref_ptr<IKStream> stream = OpenFileStream(first.begin()->c_str());
  ASSERT_TRUE(stream);
  std::uint32_t screenRole = 0;
  ASSERT_TRUE(RunSessionUntil(stream.Get(), [&] {
    if (!choiceUp()) return false;
    screenRole = ScreenAt(kRoleX, kRoleY);
    return true;
  }));
  std::set<std::string> second = AutoSaves();
  for (const std::string& name : first) second.erase(name);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(screenRole, kRoleColour) << "the loaded choice shows the role window";

  SaveHeader header;
  IKBg* image = nullptr;
  ASSERT_EQ(Engine()->ReadSavePreviewFile(second.begin()->c_str(), &header, &image, nullptr), S_OK);
  const ref_ptr<IKBg> thumbnail = ref_ptr<IKBg>::Adopt(image);
  ASSERT_TRUE(thumbnail) << "the save has no picture";
  std::int32_t w = 0, h = 0;
  thumbnail->GetSize(&w, &h);
  ASSERT_EQ(w, 136);
  ASSERT_EQ(h, 102);
  // The role window's corner of the page, shrunk with the screen.
  EXPECT_EQ(thumbnail->GetRowTable()[kRoleY * h / 600][kRoleX * w / 800] & 0xFFFFFF, kRoleColour);
}
