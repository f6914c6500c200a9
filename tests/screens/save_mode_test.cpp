// The save mode of the save and load screen, opened by the game's "save" command during a run:
// the questions, the files written, one automatic history save per visit (a visit after the
// screen was left makes another), the slot and the panel redrawn after a save, and leaving by
// Escape.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "engine/runtime/app/app_manager.h"
#include "game/app/game_scene.h"
#include "game/screens/save_info_panel.h"
#include "game/screens/save_load_screen.h"
#include "game/screens/save_slot_button.h"
#include "game/shell/screen_mark.h"
#include "game/shell/yes_no_dialog.h"
#include "platform/dir_list.h"
#include "tests/screens/save_test.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPageText[] = "学院の屋上。";
constexpr char kChapter[] = "第一話　はじまりの夜";

class ScreensSaveMode : public SaveScreenTest {};

std::string Click(KivoPoint p) { return "click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

TEST_F(ScreensSaveMode, SavesAskWriteOneHistorySavePerVisitAndRedrawTheSlot) {
  answers_ = {Answer::kYes, Answer::kNo, Answer::kYes, Answer::kYes};
  ref_ptr<GameScene> scene(new GameScene(0));
  int settled = 0;
  bool requested = false, inScreen = false, askAgain = false;
  int visitsLeft = 0;
  // Read after the first save, before the focus moves on.
  std::size_t historyAfterFirst = 0, historyAfterSecond = 0, historyAfterReopen = 0;
  std::string slotDate, slotTitle, panelTitle;
  bool stayedOpen = false;
  std::int32_t confirmedAfterNo = 0;
  onFrame = [&](int frame) {
    AnswerQuestions(frame);
    if (!requested) {
      requested = RequestSaveOnPage(kPageText, &settled);
      return;
    }
    // Asked for again once the first visit's command is over.
    if (askAgain && !scenario_->IsRequestRunning()) {
      askAgain = false;
      scenario_->Request("save", "");
    }
    SaveSlotList* list = ShownList();
    if (list) inScreen = true;
    if (inScreen && !list) {
      // Left: the first time the screen is asked for again, the second time the run ends.
      inScreen = false;
      if (++visitsLeft == 1)
        askAgain = true;
      else
        KivoAppManager::GetCurrentApp()->Quit(0);
      return;
    }
    const int since = SinceMark(frame);
    if (LatestScreenMark().name != kSaveScreenMark) return;
    if (visitsLeft == 1) {
      // The second visit: slot 3 at 20 (yes), Escape at 160.
      if (since == 150) historyAfterReopen = StreamFiles().size();
      return;
    }
    // The script: slot 1 at 20 (yes), slot 1 again at 160 (no), slot 2 at 300 (yes), Escape at 440.
    if (since == 150 && list) {
      historyAfterFirst = StreamFiles().size();
      if (auto* slot = dynamic_cast<SaveSlotButton*>(list->GetItemSprite(0))) {
        slotDate = slot->Date();
        slotTitle = slot->ChapterTitle();
      }
      if (SaveInfoPanel* panel = Find<SaveInfoPanel>())
        panelTitle = panel->ShownNode() ? CdbString(panel->ShownNode(), "/chaptor/title", "") : "";
    }
    if (since == 280 && list) {
      stayedOpen = true;
      std::int32_t c = -1;
      confirmedAfterNo = list->GetConfirmed(&c) ? c : -1;
    }
    if (since == 430) historyAfterSecond = StreamFiles().size();
  };
  const std::string script = "screen save\nwait 300\n" + Click(SlotCentre(0)) + "wait 2200\n" + Click(SlotCentre(0)) +
                             "wait 2200\n" + Click(SlotCentre(1)) + "wait 2200\nkey escape\n" + "screen save\nwait 300\n" +
                             Click(SlotCentre(2)) + "wait 2200\nkey escape\n";
  const ScreenRun run = RunFromPage(scene.Get(), "1_01", script, 9000);
  EXPECT_TRUE(run.quit) << run.error;
  EXPECT_EQ(visitsLeft, 2) << "Escape did not leave the screen";

  EXPECT_EQ(questions_, (std::vector<std::string>{"セーブしてもよろしいですか？", "上書きセーブしてもよろしいですか？",
                                                  "セーブしてもよろしいですか？", "セーブしてもよろしいですか？"}));
  EXPECT_TRUE(fs::is_regular_file("save/data001.sav"));
  EXPECT_TRUE(fs::is_regular_file("save/data002.sav"));
  EXPECT_TRUE(fs::is_regular_file("save/data003.sav"));
  EXPECT_EQ(historyAfterFirst, 1u) << "one history save after the first save";
  EXPECT_EQ(historyAfterSecond, 1u) << "none after the second";
  EXPECT_EQ(historyAfterReopen, 2u) << "the screen opened again writes a history save of its own";
  std::uint64_t written = 0;
  ASSERT_TRUE(plat::FileTime("save/data001.sav", &written));
  EXPECT_EQ(slotDate, FormatSaveDate(written));
  EXPECT_EQ(slotTitle, kChapter);
  EXPECT_EQ(panelTitle, kChapter) << "the panel shows the new save with the focus where it was";
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(confirmedAfterNo, -1);
  EXPECT_EQ(scenario_->GetPendingRequest(), nullptr);
}

TEST_F(ScreensSaveMode, EscapeAnswersTrueAndRewritesTheGlobalData) {
  fs::remove("save/data0000.sav");
  bool result = false;
  const ScreenRun run = RunScreen([&] { result = OpenSaveLoadScreen(0); }, "screen save\nwait 300\nkey escape\n", 600);
  EXPECT_FALSE(run.quit) << run.error;
  EXPECT_TRUE(result);
  EXPECT_TRUE(fs::is_regular_file("save/data0000.sav"));
  EXPECT_TRUE(StreamFiles().empty());
  // Nothing of the screen is left.
  EXPECT_EQ(Find<SaveSlotList>(), nullptr);
  EXPECT_EQ(Find<SaveInfoPanel>(), nullptr);
}

TEST_F(ScreensSaveMode, AQuitDuringTheQuestionLeavesNothingBehind) {
  bool asked = false;
  onFrame = [&](int) { asked = asked || Find<YesNoDialog>() != nullptr; };
  const std::string script = "screen save\nwait 300\n" + Click(SlotCentre(0)) + "wait 400\nclose\n";
  const ScreenRun run = RunScreen([&] { OpenSaveLoadScreen(0); }, script, 600);
  EXPECT_TRUE(run.quit) << run.error;
  EXPECT_TRUE(asked);
  // Jobs taken out leave the tree at the next frame.
  Frame();
  EXPECT_EQ(Find<YesNoDialog>(), nullptr);
  EXPECT_EQ(Find<SaveSlotList>(), nullptr);
  EXPECT_EQ(Find<SaveInfoPanel>(), nullptr);
  EXPECT_EQ(Find<SaveSlotButton>(), nullptr);
  for (const auto& e : fs::directory_iterator("save"))
    EXPECT_NE(e.path().filename().string().rfind("data001", 0), 0u) << e.path();
}

}  // namespace
