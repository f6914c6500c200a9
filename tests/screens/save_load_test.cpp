// The load mode of the save and load screen, from the title's load entry, over saves the game
// wrote: slots 3 and 7 of different chapters, two automatic "history" saves and one "autosave".
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "engine/runtime/app/app_manager.h"
#include "game/app/game_rules.h"
#include "game/app/game_scene.h"
#include "game/screens/save_info_panel.h"
#include "game/screens/save_load_screen.h"
#include "game/screens/save_slot_button.h"
#include "game/shell/screen_mark.h"
#include "tests/screens/save_test.h"
#include "tests/support/test_files.h"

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
    // Names are made from the time and a digit: their order is the order they were written.
    const std::vector<std::string> first = StreamFiles();
    ASSERT_EQ(first.size(), 2u);
    olderHistory_ = first[0];
    SaveAt("1_01", kSlot3Text, {"save/data003.sav"}, {"history"});
    for (const std::string& f : StreamFiles())
      if (f != first[0] && f != first[1]) newerHistory_ = f;
    ASSERT_NE(newerHistory_, "");
    SetTime("save/data003.sav", 3, 1, 10, 0);
    SetTime("save/data007.sav", 4, 2, 11, 30);
    // The newer by time is listed first, whatever the names say.
    SetTime(olderHistory_, 2, 5, 8, 0);
    SetTime(newerHistory_, 2, 6, 8, 0);
  }
  std::string olderHistory_, newerHistory_;

  // Plays from slot 7's page, asks for the load screen by the game's command once the page has
  // settled, plays the clicks there and answers yes to the question.
  ScreenRun LoadFromTheGame(const std::string& clicks) {
    answers_ = {Answer::kYes};
    ref_ptr<GameScene> scene(new GameScene(0));
    int settled = 0;
    bool requested = false;
    onFrame = [&](int frame) {
      AnswerQuestions(frame);
      if (!requested && std::strstr(CdbString(scenario_->GetPageNode(), "text/text", ""), kSlot7Text) &&
          ++settled == 100) {
        scenario_->Request("load", "");
        requested = true;
      }
    };
    const ScreenRun run = RunFromPage(scene.Get(), "4_01", "screen load\nwait 1000\n" + clicks, 3000);
    onFrame = nullptr;  // it refers to this call's locals
    return run;
  }
};

TEST_F(ScreensSaveLoad, ShowsTheNewestSlotAndLoadsItFromTheTitle) {
  answers_ = {Answer::kYes};
  int focusedSlot = -1;
  std::vector<bool> enabled;
  std::string panelTitle;
  std::string resumedText;
  std::vector<std::string> historyOrder;
  bool historyNumbered = false;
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
    if (SaveSlotList* list = ShownList(); list && list->Loader()->Count() == 2 && list->Loader()->Loaded() == 2 &&
                                          historyOrder.empty()) {
      for (int p = 0; p < list->GetCount(); ++p) {
        const SaveDataRecord& r = list->Loader()->Records()[static_cast<std::size_t>(list->IndexAt(p))];
        historyOrder.push_back(fs::path(r.fileName.substr(r.fileName.find_last_of("\\/") + 1)).string());
        historyNumbered = historyNumbered || r.slotNumber != 0;
        if (auto* slot = dynamic_cast<SaveSlotButton*>(list->GetItemSprite(list->IndexAt(p))))
          historyNumbered = historyNumbered || slot->Number() != nullptr;
      }
    }
    const char* text = CdbString(scenario_->GetPageNode(), "text/text", "");
    if (resumedText.empty() && !questions_.empty() && std::strstr(text, kSlot7Text)) {
      resumedText = text;
      KivoAppManager::GetCurrentApp()->Quit(0);
    }
  };
  const std::string script =
      "screen load\nwait 1000\nshot load_page0\nclick-layer pic/parts/save/save.lyr %page 5\nwait 1000\n"
      "click-layer pic/parts/save/save.lyr %page 0\nwait 1000\nclick " +
      std::to_string(slot7.x) + " " + std::to_string(slot7.y) + "\n";
  const ScreenRun run = RunScreen([&] { gameApp_->RunTitleCode(kTitleLoad); }, script, 4000);
  EXPECT_TRUE(run.quit) << run.error;
  EXPECT_EQ(focusedSlot, 7);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, true, false, false, false, true, false, false, false}));
  EXPECT_EQ(panelTitle, "第四話　雨の温室");
  EXPECT_EQ(questions_, std::vector<std::string>{"ロードしてもよろしいですか？"});
  EXPECT_EQ(historyOrder, (std::vector<std::string>{fs::path(newerHistory_).filename().string(),
                                                     fs::path(olderHistory_).filename().string()}));
  EXPECT_FALSE(historyNumbered) << "slots of a group carry no number";
  EXPECT_NE(resumedText, "") << "the run did not resume at slot 7's page";
  ExpectPng(ShotPath("load_page0"), "screens/save_load_page0");
}

TEST_F(ScreensSaveLoad, TheGamesLoadCommandStopsTheRunWithTheLoadPending) {
  const KivoPoint slot3 = SlotCentre(2);
  const ScreenRun run = LoadFromTheGame("click " + std::to_string(slot3.x) + " " + std::to_string(slot3.y) + "\n");
  // The command answered 2: the run ended by itself, the load left for the main loop.
  EXPECT_FALSE(run.quit) << run.error;
  EXPECT_EQ(questions_, std::vector<std::string>{"ロードしてもよろしいですか？"});
  ASSERT_TRUE(scenario_->HasPendingLoad());
  IKStream* pending = nullptr;
  ASSERT_EQ(scenario_->GetPendingLoad(&pending), S_OK);
  const ref_ptr<IKStream> stream = ref_ptr<IKStream>::Adopt(pending);
  scenario_->ClearPendingLoad();
  // The stream is slot 3's file, and it restores.
  const std::string file = ReadWholeFile("save/data003.sav");
  std::string bytes(stream->GetSize(), '\0');
  stream->Seek(0);
  ASSERT_EQ(stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())), file.size());
  EXPECT_EQ(bytes, file);
  stream->Seek(0);
  scenario_->Reset(nullptr);
  EXPECT_EQ(scenario_->RestoreState(stream.Get()), S_OK);
}

// A quick click as a real pointer makes it: the move in one frame, then press and release together
// in a later one. The first click asks at once.
TEST_F(ScreensSaveLoad, AClickWhosePressAndReleaseShareAFrameLoadsTheSlot) {
  const KivoPoint slot3 = SlotCentre(2);
  const std::string move = "move " + std::to_string(slot3.x) + " " + std::to_string(slot3.y) + "\n";
  const ScreenRun run = LoadFromTheGame(move + "wait 100\npress\nrelease\n");
  EXPECT_FALSE(run.quit) << run.error;
  EXPECT_EQ(questions_, std::vector<std::string>{"ロードしてもよろしいですか？"});
  EXPECT_TRUE(scenario_->HasPendingLoad());
  scenario_->ClearPendingLoad();
}

}  // namespace
