// The bonus-scenario screen on a copy of the sample game: which items the clear bits and read
// marks open and what each shows, the keys that leave a locked screen, a bonus scenario replayed
// from the screen with the rebuild after it, and the capture left for the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/cdb_values.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/app/game_scene.h"
#include "game/screens/extra_menu.h"
#include "game/screens/title_screen.h"
#include "game/shell/frame_helpers.h"
#include "tests/support/menu_test.h"

namespace {

constexpr char kClear[] = "/torivane/system/clear";

std::string ClickItem(int i) { return "click-layer pic/parts/memory/memory.lyr %extra " + std::to_string(i) + "\n"; }
const char kClickReturn[] = "click-layer pic/parts/memory/memory.lyr %btn_common 3\n";

TEST(MenuBonusAvailability, FollowsTheClearBitsAndTheReadMarkOfItemFour) {
  const struct {
    std::uint32_t clear, read, want;
  } cases[] = {
      {0, 0xFF, 0x00},     // nothing cleared: nothing open, read or not
      {0x2, 0, 0x02},      // lumiko alone: her item, not the pair with fenne
      {0x6, 0, 0x0E},      // lumiko and fenne: both, and the pair
      {0x8, 0, 0x10},      // bodan: the first part only
      {0x8, 0x10, 0x30},   // ... the second once the first was read
      {0x0, 0x10, 0x00},   // a read first part without the ending opens nothing
      {0x1, 0, 0x01},
      {0x10, 0, 0x40},
      {0x20, 0, 0x80},
      {0x3F, 0xFF, 0xFF},
      {0xFFFFFFC0, 0xFF, 0x00},  // bits beyond the six endings open nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(BonusAvailability(c.clear, c.read), c.want) << std::hex << "clear 0x" << c.clear << " read 0x" << c.read;
}

class MenuBonusTest : public MenuScreenTest {
 protected:
  void SetUp() override {
    MenuScreenTest::SetUp();
    if (HasFatalFailure()) return;
    // The standing characters of the bonus scenarios are enciphered as the program reads them.
    ASSERT_GE(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/secure.dll"), 0);
  }
  void SetClear(std::int32_t bits) { Global()->GetOrCreateLong(kClear)->Set(bits); }

  // Opens a screen on the current global data, hands it to check, and closes it again.
  template <class Check>
  void WithScreen(Check check) {
    ExtraMenu menu(MakeReplayScene);
    const ScreenRun run = RunScreen([&] {
      menu.Open(0);
      check(menu);
      menu.Close();
      FinishPendingFade();
    }, "");
    EXPECT_EQ(run.error, "");
  }

  // What item i shows: "-" disabled with no thumbnail, "cell N", "cg N", or "?" for anything else.
  static std::string Look(ExtraMenu& menu, int i) {
    ExtraItem* item = menu.Item(i);
    if (!item) return "?";
    if (!item->IsEnabled()) return item->ShownKind() == ExtraItem::Shown::kNone ? "-" : "?";
    switch (item->ShownKind()) {
      case ExtraItem::Shown::kDummy: return "cell " + std::to_string(item->ShownNumber());
      case ExtraItem::Shown::kCg: return "cg " + std::to_string(item->ShownNumber());
      default: return "?";
    }
  }
  static std::vector<std::string> Looks(ExtraMenu& menu) {
    std::vector<std::string> looks;
    for (int i = 0; i < kBonusItemCount; ++i) looks.push_back(Look(menu, i));
    return looks;
  }
};

TEST_F(MenuBonusTest, ItemsShowTheirPlaceholderTheirCgOrNothing) {
  using V = std::vector<std::string>;
  const V locked(8, "-");
  struct Case {
    const char* what;
    std::int32_t clear;
    void (*marks)(IKCDBNode*);
    V want;
  } cases[] = {
      {"nothing cleared", 0, nullptr, locked},
      {"lumiko", 0x2, nullptr, V{"-", "cell 1", "-", "-", "-", "-", "-", "-"}},
      {"lumiko and fenne", 0x6, nullptr, V{"-", "cell 1", "cell 2", "cell 3", "-", "-", "-", "-"}},
      {"bodan, first part unread", 0x8, nullptr, V{"-", "-", "-", "-", "cell 4", "-", "-", "-"}},
      {"bodan, first part read", 0x8,
       [](IKCDBNode* g) { g->GetOrCreateLong("/labels/m_bodan01")->Set(3); },
       V{"-", "-", "-", "-", "cg 541", "cell 5", "-", "-"}},
      {"a read mark stored as text", 0x8,
       [](IKCDBNode* g) {
         g->RemoveData("/labels/m_bodan01");
         g->GetOrCreateString("/labels/m_bodan01")->Set("1");
       },
       V{"-", "-", "-", "-", "cell 4", "-", "-", "-"}},
      {"a read mark of 0", 0x8,
       [](IKCDBNode* g) {
         g->RemoveData("/labels/m_bodan01");
         g->GetOrCreateLong("/labels/m_bodan01")->Set(0);
       },
       V{"-", "-", "-", "-", "cell 4", "-", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetClear(c.clear);
    if (c.marks) c.marks(Global());
    WithScreen([&](ExtraMenu& menu) { EXPECT_EQ(Looks(menu), c.want); });
    if (c.clear == 0) {
      EXPECT_EQ(Global()->GetNode("labels"), nullptr) << "looking up the marks created nothing";
    }
  }
  // The text mark was looked at, not replaced.
  IKCDBData* text = Global()->GetData("/labels/m_bodan01");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetType(), 1) << "the last case left a Long 0";
}

TEST_F(MenuBonusTest, ALockedScreenLeavesByCancelOrTheReturnButtonOnly) {
  SetClear(0);
  for (const std::string& leave : {std::string("key escape\n"), std::string(kClickReturn)}) {
    SCOPED_TRACE(leave);
    sound_.Clear();
    ExtraMenu menu(MakeReplayScene);
    const ScreenRun run = RunScreen([&] {
      menu.Open(0);
      menu.Run();
    }, "screen extra\n" + ClickItem(0) + "wait 300\n" + ClickItem(7) + "wait 300\n" + leave);
    EXPECT_EQ(run.error, "");
    EXPECT_FALSE(run.quit);
    EXPECT_EQ(sound_.Texts("music.Stop"), std::vector<std::string>{}) << "no item started a replay";
    EXPECT_EQ(sound_.Texts("music.Play"), std::vector<std::string>{"music.Play music/01_normal_1.wav 1 300 300 0"});
    FinishPendingFade();
  }
}

TEST_F(MenuBonusTest, AReplayOfBodansFirstPartOpensTheSecondAndLeavesTheCaptureToTheTitle) {
  SetClear(0x8);
  auto menu = std::make_unique<ExtraMenu>(MakeReplayScene);
  std::string pages;
  for (int i = 0; i < 6; ++i) pages += "wait 1500\nclick 100 560\n";
  const ScreenRun run = RunScreen([&] {
    menu->Open(0);
    menu->Run();
  }, "screen extra\n" + ClickItem(4) + pages + "screen extra\nmove 5 5\nwait 300\nshot bonus_after_replay\n" + kClickReturn);
  ASSERT_EQ(run.error, "");
  ASSERT_FALSE(run.quit);

  EXPECT_EQ(Look(*menu, 4), "cg 541") << "the replay marked the first part read";
  EXPECT_EQ(Look(*menu, 5), "cell 5");
  ExpectPng(ShotPath("bonus_after_replay"), "screens/bonus_after_replay");
  const std::vector<std::string> music = sound_.Texts("music.");
  const auto stop = std::find(music.begin(), music.end(), "music.Stop 700");
  ASSERT_NE(stop, music.end()) << "the menu music fades out for the replay";
  EXPECT_NE(std::find(stop, music.end(), "music.Play music/01_normal_1.wav 1 700 700 0"), music.end())
      << "and comes back with 700 ms fades";

  // Leaving keeps the picture captured and runs no fade; the screen's sprites go with the screen.
  IKSceneFader* fader = Display()->GetSceneFader();
  EXPECT_TRUE(fader->IsActive());
  menu.reset();
  // The title's golden has the bonus button locked.
  SetClear(0);
  std::int32_t code = -1;
  const ScreenRun title = RunScreen([&] { code = RunTitleScreen(6); },
                                    "move 5 5\nscreen title\nwait 100\nshot title_rest\n"
                                    "click-layer pic/parts/title/title.lyr %btn 5\n");
  EXPECT_EQ(title.error, "");
  EXPECT_EQ(code, 8);
  ExpectPng(ShotPath("title_rest"), "screens/title_rest");
  FinishPendingFade();
}

}  // namespace
