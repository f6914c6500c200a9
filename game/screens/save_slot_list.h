#pragma once
// SaveSlotList: one page of the save and load screen, a two-column selection list of save slots.
// A page of ten numbered slots or a save group's files; the files are read by the list's loader
// job one per frame, and each record read becomes a slot (SaveSlotButton) on the next frame. A
// record marked saved is read again and its slot rebuilt.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/cdb.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/screens/save_records.h"
#include "game/shell/select_list.h"

class SaveSlotList : public SelectList {
 public:
  // A page of numbered slots: slot numbers 10 x page + 1 on, in the order of the names.
  static ref_ptr<SaveSlotList> LoadPage(const std::vector<std::string>& fileNames, std::int32_t page);
  // The files of a save group, newest first, without numbers.
  static ref_ptr<SaveSlotList> LoadGroup(const char* group);
  ~SaveSlotList() override;

  // The list's own step, then RefreshItems.
  HRESULT Update() override;
  ref_ptr<IKSpriteParts> MakeItemSprite(std::int32_t index, const KivoSize& size) override;

  // Null when no item is focused (confirmed) or its record is unknown (lent).
  SaveDataRecord* GetFocusedRecord();
  SaveDataRecord* GetConfirmedRecord();
  // Focuses the newest save and scrolls to it; a slot not yet read is focused as it appears.
  void FocusNewest();
  // The display order of "saveload/data_index" in the global data, when it is a LongArray: each
  // element naming an item moves it to the end, in element order; other elements are passed
  // over. Slots that appear later are put in that order too.
  void ApplyDataIndex();
  // Turns records read since the last call (and records marked saved, read again now) into
  // items.
  void RefreshItems();

  // True: every slot is enabled; false: only slots whose file was read.
  void SetSaveMode(bool saveMode) { saveMode_ = saveMode; }
  bool SaveMode() const { return saveMode_; }
  SaveListLoader* Loader() { return loader_.Get(); }

 private:
  SaveSlotList();
  void Setup(ref_ptr<SaveListLoader> loader);
  SaveDataRecord* RecordOf(std::int32_t itemId);
  void PlaceByDataIndex();

  bool saveMode_ = true;
  ref_ptr<IKBg> itemPicture_;
  std::int32_t processed_ = 0;
  ref_ptr<SaveListLoader> loader_;
  std::int32_t pendingFocus_ = -1;
  std::vector<std::int32_t> dataIndex_;
};
