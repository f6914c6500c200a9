// The save screen's parts on their own: the slot date, the newest-first order, the display order
// from "saveload/data_index", the loader's pace, and what a slot shows of its record.
#include <gtest/gtest.h>

#include <filesystem>

#include "adv/scenario/scenario.h"
#include "engine/interfaces/display.h"
#include "game/screens/digit_sprite.h"
#include "game/screens/save_records.h"
#include "game/screens/save_slot_button.h"
#include "game/screens/save_slot_list.h"
#include "engine/runtime/app/app_manager.h"
#include "game/shell/frame_helpers.h"
#include "platform/dir_list.h"
#include "tests/screens/save_test.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Unit tests that build the save screen's parts directly in the tree, without running the screen.
class ScreensSaveUnits : public SaveScreenTest {
 protected:
  // A list of the ten numbered slots of page 0, in the tree, with every record read.
  ref_ptr<SaveSlotList> LoadedPage() {
    // Builds ten slot file names numbered 1 to 10 and loads them as page 0. The test below shows
    // that the loader reads one file per frame, so 12 frames are enough for all ten reads before
    // the count is checked.
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i) names.push_back("save/data00" + std::to_string(i) + ".sav");
    ref_ptr<SaveSlotList> list = SaveSlotList::LoadPage(names, 0);
    list->SetSize(560, 440);
    Root()->AddChild(list.Get(), 0);
    Frames(12);
    EXPECT_EQ(list->Loader()->Loaded(), 10);
    return list;
  }
  // Maps each display position to the record index shown there, so an untouched list gives 0 to 9.
  std::vector<std::int32_t> Order(SaveSlotList* list) {
    std::vector<std::int32_t> order;
    for (int p = 0; p < list->GetCount(); ++p) order.push_back(list->IndexAt(p));
    return order;
  }
};

// The expected strings show the format: day, hour and minute are padded to two digits, and a
// one-digit month is padded with a space. Because the fixture pins TZ to UTC, the local time shown
// equals the UTC time that was set.
TEST_F(ScreensSaveUnits, TheDateIsTheFilesLastWriteInLocalTime) {
  WriteWholeFile("save/data001.sav", "x");
  SetTime("save/data001.sav", 1, 5, 9, 7);
  std::uint64_t t = 0;
  ASSERT_TRUE(plat::FileTime("save/data001.sav", &t));
  EXPECT_EQ(FormatSaveDate(t), "1 月05日09時07分");
  SetTime("save/data001.sav", 12, 31, 23, 59);
  ASSERT_TRUE(plat::FileTime("save/data001.sav", &t));
  EXPECT_EQ(FormatSaveDate(t), "12月31日23時59分");
  // A folder of a slot's name, and nothing at all, have no time.
  fs::create_directory("save/data004.sav");
  EXPECT_FALSE(plat::FileTime("save/data004.sav", &t));
  EXPECT_EQ(t, 0u);
  EXPECT_FALSE(plat::FileTime("save/data005.sav", &t));
}

// Times compare as the high word first, then the low word, both unsigned, so a high word of
// 0x80000000 is newer than 0x7FFFFFFF. itemId records each record's original position. The third
// case has two equal times, and they must keep their order, so SortNewestFirst has to be stable.
// NewestRecord returns the position that sorts first, or -1 for an empty list.
TEST_F(ScreensSaveUnits, NewestFirstComparesTheHighWordFirstUnsignedAndKeepsTies) {
  struct Case {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> times;  // (high, low) by position
    std::vector<int> order;                                       // positions, newest first
  };
  const Case cases[] = {
      {{{0, 0xFFFFFFFF}, {1, 0}}, {1, 0}},                          // the high word decides
      {{{0x7FFFFFFF, 5}, {0x80000000, 0}}, {1, 0}},                  // unsigned, not signed
      {{{3, 9}, {3, 10}, {3, 9}}, {1, 0, 2}},                        // the low word; ties keep order
      {{{0, 0}, {0, 0}, {0, 0}}, {0, 1, 2}},                         // no files: the first stays first
  };
  for (const Case& c : cases) {
    std::vector<SaveDataRecord> records(c.times.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      records[i].fileTimeHigh = c.times[i].first;
      records[i].fileTimeLow = c.times[i].second;
      records[i].itemId = static_cast<std::int32_t>(i);
    }
    EXPECT_EQ(NewestRecord(records), c.order.front());
    SortNewestFirst(&records);
    std::vector<int> got;
    for (const SaveDataRecord& r : records) got.push_back(r.itemId);
    EXPECT_EQ(got, c.order);
  }
  EXPECT_EQ(NewestRecord({}), -1);
}

// On this page no slot has a file, so all times are equal. By the tie rule, the first slot,
// numbered 1, counts as the newest.
TEST_F(ScreensSaveUnits, AnEmptyPageFocusesItsFirstSlot) {
  ref_ptr<SaveSlotList> list = LoadedPage();
  list->FocusNewest();
  Frame();
  ASSERT_NE(list->GetFocusedRecord(), nullptr);
  EXPECT_EQ(list->GetFocusedRecord()->slotNumber, 1);
  list->Detach();
}

// The Long array is filled with the case's ids in order. The items it names move to the end in
// that order, and the other items keep their relative order. The second case shows that ids
// outside the page (99 and -1) are ignored and that a repeated 3 is moved only once.
TEST_F(ScreensSaveUnits, DataIndexMovesTheItemsItNamesToTheEnd) {
  const struct {
    std::vector<std::int32_t> index;
    std::vector<std::int32_t> order;
  } cases[] = {
      {{3, 1}, {0, 2, 4, 5, 6, 7, 8, 9, 3, 1}},
      {{99, -1, 3, 3}, {0, 1, 2, 4, 5, 6, 7, 8, 9, 3}},
  };
  for (const auto& c : cases) {
    // The array is removed first so that each case starts empty and none of the previous case's
    // values remain.
    Global()->RemoveData("saveload/data_index");
    IKCDBDataLongArray* array = Global()->GetOrCreateLongArray("saveload/data_index");
    for (std::size_t k = 0; k < c.index.size(); ++k) array->Set(c.index[k], static_cast<std::int32_t>(k));
    ref_ptr<SaveSlotList> list = LoadedPage();
    list->ApplyDataIndex();
    EXPECT_EQ(Order(list.Get()), c.order);
    list->Detach();
  }
  // Another type under the name is not an order.
  Global()->RemoveData("saveload/data_index");
  // A String holding the same ids is not read as an order, so the default order stays.
  Global()->GetOrCreateString("saveload/data_index")->Set("3,1");
  ref_ptr<SaveSlotList> list = LoadedPage();
  list->ApplyDataIndex();
  EXPECT_EQ(Order(list.Get()), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  list->Detach();
}

// Two frames after joining the tree, two records have been read. The hook then samples the fader's
// busy flag and the read count before each frame. Across consecutive samples that are both busy,
// the count must not change; across samples that are both idle, it must rise by exactly one. Pairs
// that straddle a fade edge are not checked. Requiring at least 8 busy pairs and 2 idle pairs
// makes sure both checks actually ran.
TEST_F(ScreensSaveUnits, TheLoaderReadsOneFilePerFrameAndNoneDuringAFade) {
  ref_ptr<SaveListLoader> loader(new SaveListLoader(std::vector<SaveDataRecord>(60)));
  Root()->AddChild(loader.Get(), 0);
  Frames(2);
  EXPECT_EQ(loader->Loaded(), 2);
  IKSceneFader* fader = Display()->GetSceneFader();
  ASSERT_NE(fader, nullptr);
  // (fader busy, records read) before each frame of a screen change.
  std::vector<std::pair<bool, std::int32_t>> seen;
  onFrame = [&](int) { seen.emplace_back(fader->IsBusy(), loader->Loaded()); };
  RunScreen(
      [&] {
        for (int i = 0; i < 3; ++i) StepFrame();
        BeginSceneFade();
        RunCrossFade(200);
        for (int i = 0; i < 3; ++i) StepFrame();
      },
      "", 100);
  onFrame = nullptr;
  // One last sample after the run closes the final pair.
  seen.emplace_back(fader->IsBusy(), loader->Loaded());
  int busy = 0, idle = 0;
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
    if (seen[i].first && seen[i + 1].first) {
      ++busy;
      EXPECT_EQ(seen[i + 1].second, seen[i].second) << "a read during the fade, frame " << i;
    } else if (!seen[i].first && !seen[i + 1].first) {
      ++idle;
      EXPECT_EQ(seen[i + 1].second, seen[i].second + 1) << "frame " << i;
    }
  }
  EXPECT_GE(busy, 8);
  EXPECT_GE(idle, 2);
  loader->Detach();
}

// A slot whose file does not exist shows no save. Its number is drawn one digit per cell, least
// significant first, so 50 gives cells 0 then 5. A slot numbered 0 has no number sprite at all.
TEST_F(ScreensSaveUnits, NumberedSlotsShowTheirNumberAndGroupSlotsNone) {
  ref_ptr<IKBg> picture = LoadImage("pic/parts/save/data.lyr", 5);
  const struct {
    std::int32_t slot;
    std::vector<std::int32_t> cells;  // least significant first; empty: no number
  } cases[] = {{50, {0, 5}}, {7, {7}}, {0, {}}};
  for (const auto& c : cases) {
    SaveDataRecord record;
    record.fileName = "save/none.sav";
    record.slotNumber = c.slot;
    ref_ptr<SaveSlotButton> slot(new SaveSlotButton(picture.Get(), record, ref_ptr<ZoomFrame>(), ref_ptr<ZoomFrame>()));
    Root()->AddChild(slot.Get(), 0);
    Frame();
    EXPECT_FALSE(slot->ShowsSave());
    if (c.cells.empty()) {
      EXPECT_EQ(slot->Number(), nullptr) << c.slot;
    } else {
      ASSERT_NE(slot->Number(), nullptr) << c.slot;
      ASSERT_EQ(slot->Number()->GetDigitCount(), static_cast<std::int32_t>(c.cells.size())) << c.slot;
      for (std::size_t i = 0; i < c.cells.size(); ++i)
        EXPECT_EQ(static_cast<DigitSprite*>(slot->Number()->GetDigitObject(static_cast<std::int32_t>(i)))->GetCell(),
                  c.cells[i])
            << c.slot;
    }
    slot->Detach();
  }
}

}  // namespace
