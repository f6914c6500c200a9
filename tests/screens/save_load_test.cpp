// The load mode of the save and load screen, from the title's load entry, over saves the game
// wrote: slots 3 and 7 of different chapters, two automatic "history" saves and one "autosave".
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "engine/runtime/app/app_manager.h"
#include "game/app/game_rules.h"
#include "game/screens/save_info_panel.h"
#include "game/screens/save_load_screen.h"
#include "game/screens/save_slot_button.h"
#include "game/shell/screen_mark.h"
#include "tests/screens/save_test.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSlot3Text[] = "学院の屋上。";
constexpr char kSlot7Text[] = "その夜、夢を見た。";

class ScreensSaveLoad : public SaveScreenTest {
 protected:
  void SetUp() override {
    SaveScreenTest::SetUp();
    if (HasFatalFailure()) return;
    SaveAt("4_01", kSlot7Text, {"save/data007.sav"}, {"history", "autosave"});
    SaveAt("1_01", kSlot3Text, {"save/data003.sav"}, {"history"});
    SetTime("save/data003.sav", 3, 1, 10, 0);
    SetTime("save/data007.sav", 4, 2, 11, 30);
    streams_ = StreamFiles();
    ASSERT_EQ(streams_.size(), 3u);
  }
  std::vector<std::string> streams_;
};

TEST_F(ScreensSaveLoad, ShowsTheNewestSlotAndLoadsItFromTheTitle) {
  answer_ = Answer::kYes;
  int focusedSlot = -1;
  std::vector<bool> enabled;
  std::string panelTitle;
  std::string resumedText;
  const KivoPoint slot7 = SlotCentre(6);
  onFrame = [&](int frame) {
    AnswerQuestions(frame);
    const int since = SinceMark(frame);
    if (LatestScreenMark().name == kLoadScreenMark && since == 40) {
      SaveSlotList* list = ShownList();
      ASSERT_NE(list, nullptr);
      SaveDataRecord* focused = list->GetFocusedRecord();
      focusedSlot = focused ? focused->slotNumber : 0;
      for (int i = 0; i < 10; ++i) enabled.push_back(list->IsItemEnabled(i));
      if (SaveInfoPanel* panel = Find<SaveInfoPanel>())
        panelTitle = panel->ShownNode() ? CdbString(panel->ShownNode(), "/chaptor/title", "") : "";
    }
    const char* text = CdbString(scenario_->GetPageNode(), "text/text", "");
    if (resumedText.empty() && !questions_.empty() && std::strstr(text, kSlot7Text)) {
      resumedText = text;
      KivoAppManager::GetCurrentApp()->Quit(0);
    }
  };
  const std::string script = "screen load\nwait 500\nshot load_page0\nclick " + std::to_string(slot7.x) + " " +
                             std::to_string(slot7.y) + "\n";
  const ScreenRun run = RunScreen([&] { gameApp_->RunTitleCode(kTitleLoad); }, script, 4000);
  EXPECT_TRUE(run.quit) << run.error;
  EXPECT_EQ(focusedSlot, 7);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, true, false, false, false, true, false, false, false}));
  EXPECT_EQ(panelTitle, "第四話　雨の温室");
  EXPECT_EQ(questions_, std::vector<std::string>{"ロードしてもよろしいですか？"});
  EXPECT_NE(resumedText, "") << "the run did not resume at slot 7's page";
  ExpectPng(ShotPath("load_page0"), "screens/save_load_page0");
}

}  // namespace
