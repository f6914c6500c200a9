// Damaged and foreign files where the save and load screen looks: every such slot looks empty,
// is disabled in load mode and can be overwritten in save mode; a good save whose page text
// holds what no font draws shows it without harm.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "adv/scenario/save_form.h"
#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "engine/runtime/app/app_manager.h"
#include "game/app/game_scene.h"
#include "game/screens/save_info_panel.h"
#include "game/screens/save_load_screen.h"
#include "game/screens/save_slot_button.h"
#include "game/shell/screen_mark.h"
#include "tests/screens/save_test.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPageText[] = "学院の屋上。";

void PutU32(std::string* bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(v >> (8 * i));
}

// The header's checksum made right again after a change.
void Reseal(std::string* bytes) {
  PutU32(bytes, SaveHeader::kChecksumAt, save_form::Checksum(reinterpret_cast<const std::uint8_t*>(bytes->data())));
}

class ScreensSaveDamaged : public SaveScreenTest {
 protected:
  void SetUp() override {
    SaveScreenTest::SetUp();
    if (HasFatalFailure()) return;
    // Slot 9: a good save whose page text holds a character no font has, a lone lead byte and
    // 20 KB of tags.
    SaveAt("1_01", kPageText, {"save/data009.sav", "save/good.sav"}, {"history"}, [this] {
      std::string text = "\x81\x40\xEF\xFC\x84\xBF" "end";  // U+3000, an unassigned code, and one
      for (int i = 0; i < 2000; ++i) text += "<#FF0000>";
      text += "tail\x82";  // a lead byte with nothing after it
      scenario_->GetPageNode()->GetOrCreateString("text/text")->Set(text.c_str());
    });
    const std::string good = ReadWholeFile("save/good.sav");
    ASSERT_GT(good.size(), SaveHeader::kSize);
    fs::remove("save/good.sav");

    WriteWholeFile("save/data001.sav", "");
    WriteWholeFile("save/data002.sav", good.substr(0, 300));
    std::string magic = good;
    magic[0] = 'X';
    WriteWholeFile("save/data003.sav", magic);
    fs::create_directory("save/data004.sav");
    std::string other = good;
    std::memcpy(&other[SaveHeader::kNameAt], "another game", 13);
    Reseal(&other);
    WriteWholeFile("save/data005.sav", other);
    std::string huge = good;
    PutU32(&huge, SaveHeader::kWidthAt, 100000);
    PutU32(&huge, SaveHeader::kHeightAt, 100000);
    WriteWholeFile("save/data006.sav", huge);
    std::string info = good;
    PutU32(&info, SaveHeader::kInfoSizeAt, static_cast<std::uint32_t>(good.size()));
    WriteWholeFile("save/data007.sav", info);
    // Older than the good save, which the page then focuses.
    for (const char* f : {"save/data001.sav", "save/data002.sav", "save/data003.sav", "save/data005.sav",
                          "save/data006.sav", "save/data007.sav"})
      SetTime(f, 1, 10, 12, 0);
    SetTime("save/data009.sav", 2, 10, 12, 0);
    // A group save under a name with no CP932 form, beside the good one.
    const std::vector<std::string> streams = StreamFiles();
    ASSERT_EQ(streams.size(), 1u);
    WriteWholeFile(fs::path("savestream") / fs::path(std::string("ss\xff\xfe") + ".sav"),
                   ReadWholeFile(streams[0]));
  }

  // In the shown page: slot i's look and whether it is enabled.
  struct Slot {
    bool showsSave;
    bool enabled;
  };
  static std::vector<Slot> Slots(SaveSlotList* list) {
    std::vector<Slot> slots;
    for (int i = 0; i < 10; ++i) {
      auto* slot = dynamic_cast<SaveSlotButton*>(list->GetItemSprite(i));
      slots.push_back({slot && slot->ShowsSave(), list->IsItemEnabled(i)});
    }
    return slots;
  }
};

TEST_F(ScreensSaveDamaged, DamagedSlotsLookEmptyAndCannotBeLoaded) {
  std::vector<Slot> slots;
  int historyCount = -1;
  bool panelText = false, clipped = false;
  onFrame = [&](int frame) {
    const int since = SinceMark(frame);
    if (LatestScreenMark().name != kLoadScreenMark) return;
    SaveSlotList* list = ShownList();
    if (since == 60 && list) slots = Slots(list);
    if (since == 200 && list) historyCount = list->Loader()->Count();
    if (since == 90) {
      if (SaveInfoPanel* panel = Find<SaveInfoPanel>()) {
        panelText = panel->ShownNode() != nullptr;
        clipped = panel->PageText() && panel->PageText()->GetClipRect() != nullptr;
      }
    }
  };
  // Slot 9 is the only one to load: the newest, so it has the focus.
  const std::string script = "screen load\nwait 2000\nshot damaged_load\nclick-layer pic/parts/save/save.lyr %page 5\nwait 1500\nkey escape\n";
  bool result = false;
  const ScreenRun run = RunScreen([&] { result = OpenSaveLoadScreen(1); }, script, 2000);
  EXPECT_FALSE(run.quit) << run.error;
  EXPECT_TRUE(result);
  ASSERT_EQ(slots.size(), 10u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_FALSE(slots[i].showsSave) << "slot " << i + 1;
    EXPECT_FALSE(slots[i].enabled) << "slot " << i + 1;
  }
  EXPECT_TRUE(slots[8].showsSave);
  EXPECT_TRUE(slots[8].enabled);
  EXPECT_TRUE(panelText) << "the good save's panel";
  EXPECT_TRUE(clipped);
  EXPECT_EQ(historyCount, 1) << "the name without a CP932 form is passed over";
  // Empty slots where the files are damaged; the panel shows "？" for what no font has.
  ExpectPng(ShotPath("damaged_load"), "screens/save_damaged_load");
}

TEST_F(ScreensSaveDamaged, ADamagedSlotIsOverwrittenAfterTheOverwriteQuestion) {
  answers_ = {Answer::kYes};
  ref_ptr<GameScene> scene(new GameScene(0));
  int settled = 0;
  bool requested = false, screenSeen = false;
  std::vector<Slot> slots;
  onFrame = [&](int frame) {
    AnswerQuestions(frame);
    if (!requested) {
      requested = RequestSaveOnPage(kPageText, &settled);
      return;
    }
    SaveSlotList* list = ShownList();
    if (list) screenSeen = true;
    if (LatestScreenMark().name == kSaveScreenMark && SinceMark(frame) == 15 && list) slots = Slots(list);
    if (screenSeen && !list) KivoAppManager::GetCurrentApp()->Quit(0);
  };
  const KivoPoint slot1 = SlotCentre(0);
  const std::string script = "screen save\nwait 300\nclick " + std::to_string(slot1.x) + " " +
                             std::to_string(slot1.y) + "\nwait 2500\nkey escape\n";
  const ScreenRun run = RunFromPage(scene.Get(), "1_01", script, 4000);
  EXPECT_TRUE(run.quit) << run.error;
  ASSERT_EQ(slots.size(), 10u);
  for (const Slot& s : slots) EXPECT_TRUE(s.enabled) << "every slot can be saved into";
  EXPECT_EQ(questions_, std::vector<std::string>{"上書きセーブしてもよろしいですか？"});
  IKBg* thumbnail = nullptr;
  IKCDBNode* info = nullptr;
  EXPECT_EQ(scenario_->ReadSavePreviewFile("save/data001.sav", nullptr, &thumbnail, &info), S_OK);
  if (thumbnail) thumbnail->Release();
  if (info) info->Release();
}

}  // namespace
