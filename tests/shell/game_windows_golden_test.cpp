// The in-game windows drawn by the real modules from the sample game's pictures and fonts,
// compared with goldens a person has looked at.
#include <gtest/gtest.h>

#include "engine/data/cdb_node.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "game/shell/choice_menu.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/text_frame.h"
#include "tests/shell/game_windows_fixture.h"

namespace {

class GameWindowsGoldenTest : public GameWindowsTest {
 protected:
  void SetUp() override {
    GameWindowsTest::SetUp();
    if (HasFatalFailure()) return;
    // A background behind the windows, as in play.
    bg_ = CreateSpriteBg();
    ASSERT_TRUE(bg_);
    // The picture is placed at priority 0 on the scene root, below the windows added later.
    ref_ptr<IKBg> picture = LoadImage("pic/bg/bg001.lyr", 5);
    bg_->SetImage(picture.Get());
    AddToScene(bg_.Get(), 0);
    frame_ = ref_ptr<TextFrame>(new TextFrame());
    // The text frame is handed to the scene as its frame sprite, the place where the game's text
    // window lives.
    scene_->SetFrameSprite(frame_.Get());
    frame_->SetVisible(1);
    Frame();
  }
  void TearDown() override {
    // The background is detached from the scene root before the base TearDown closes the scene.
    if (bg_) bg_->Detach();
    bg_.Release();
    frame_.Release();
    GameWindowsTest::TearDown();
  }
  // A speaker and a two-line page ending in the heart, shown whole, waiting for the reader.
  void ShowPage() {
    frame_->SetName("ルミコ", "");
    frame_->SetText("きれいでしょう。ここはわたしの秘密の場所なの。\n星の川が、見渡すかぎり流れていく▼");
    frame_->RequestEffect("text_effect");
    // Skipping right after the request shows the whole page at once; the 30 frames let the name
    // plate and the wait mark settle before a golden is taken.
    frame_->SkipEffect();
    frame_->SetWaitMark(true);
    Frames(30);
  }

  ref_ptr<IKSpriteBg> bg_;
  ref_ptr<TextFrame> frame_;
};

TEST_F(GameWindowsGoldenTest, TextFrameWithNamePlateAndWaitCursor) {
  ShowPage();
  ExpectFrame("shell/text_frame_look0");
  // The look switches through the local database alone; two frames let the frame pick up type 1.
  SetLocal("/torivane/system/textframe/type", 1);
  Frames(2);
  ExpectFrame("shell/text_frame_look1");
}

TEST_F(GameWindowsGoldenTest, RoleWindowOpenAtEpisodeTwo) {
  // The role window needs the global switch, the episode and each role's step to be set before the
  // page is shown.
  Global()->GetOrCreateString("config/torivane/show_rolelist")->Set("enable");
  SetLocal("/torivane/system/rolewin/episode", 2);
  SetLocal("/torivane/system/rolewin/step/jorin", 1);
  SetLocal("/torivane/system/rolewin/step/ravela", 2);
  SetLocal("/torivane/system/rolewin/step/gisa", 3);
  SetLocal("/torivane/system/rolewin/enable", 1);
  ShowPage();
  // The golden is taken only after the role window's effect has stopped, with a limit of 100
  // frames.
  ASSERT_TRUE(RunUntil([&] { return !frame_->Roles()->IsEffectRunning(); }, 100));
  Frames(2);
  ExpectFrame("shell/role_window_episode2");
}

TEST_F(GameWindowsGoldenTest, ThreeChoicesOneDisabled) {
  frame_->SetName("", "");
  Frames(2);
  ref_ptr<IKCDBNode> node = CreateCDBNode();
  IKCDBDataLongArray* order = node->GetOrCreateLongArray("menu_info/order");
  // The order array and the items are written into a fresh node that is handed to Build.
  const struct { std::int32_t id; const char* text; std::int32_t show; } items[] = {
      {1, "星を数える", 1}, {2, "屋上に残る（まだ選べない）", 2}, {3, "寮へ帰る", 1}};
  std::int32_t n = 0;
  for (const auto& item : items) {
    // n runs 0, 1, 2 alongside the ids 1, 2, 3.
    order->Set(item.id, n++);
    const std::string base = "menu_item/" + std::to_string(item.id) + "/";
    node->GetOrCreateString((base + "text").c_str())->Set(item.text);
    node->GetOrCreateLong((base + "show").c_str())->Set(item.show);
    // Only id 1 is marked as the default.
    node->GetOrCreateLong((base + "default").c_str())->Set(item.id == 1 ? 1 : 0);
  }
  ref_ptr<ChoiceMenu> menu(new ChoiceMenu());
  ASSERT_EQ(menu->Build(node.Get()), S_OK);
  // Priority 200 puts the menu above the background at 0.
  AddToScene(menu.Get(), 200);
  menu->RequestEffect("open");
  ASSERT_TRUE(RunUntil([&] { return !menu->IsEffectRunning(); }, 200));
  Frames(2);
  ExpectFrame("shell/choice_three_one_disabled");
  // The menu is detached here because TearDown does not know about it.
  menu->Detach();
}

TEST_F(GameWindowsGoldenTest, AutoPlayPanel) {
  ShowPage();
  // Auto play is switched on through the system database, with the speed read from the global one;
  // three frames let the panel open.
  System()->GetOrCreateLong("avg/auto_play/state")->Set(1);
  Global()->GetOrCreateLong("config/avg/autoplay_speed")->Set(2);
  Frames(3);
  ASSERT_TRUE(frame_->AutoPanel()->IsOpen());
  ExpectFrame("shell/auto_play_panel");
}

}  // namespace
