/*
 * Turns save records, read over time by a loader job, into the slots of a two-column selection
 * list. Setup takes the cell size from the "%grid" layer of the save screen picture (or from the
 * slot picture's size), attaches the loader as a child job and does a first refresh. Update then
 * calls RefreshItems every frame; each new item gets its sprite from MakeItemSprite, which builds
 * a SaveSlotButton from the item's record. A focus asked for before its slot exists waits in
 * pendingFocus_, and the data index order is applied again whenever an item is added.
 */
#include "game/screens/save_slot_list.h"

#include <algorithm>

#include "adv/scenario/scenario.h"
#include "engine/graphics/image/bg_info.h"
#include "game/screens/save_slot_button.h"
#include "game/shell/frame_helpers.h"
#include "platform/dir_list.h"

namespace {

constexpr std::int32_t kImageMode = 5;
constexpr char kItemPicture[] = "pic/parts/save/data.lyr";
constexpr char kScreenPicture[] = "pic/parts/save/save.lyr";
constexpr char kDataIndexKey[] = "saveload/data_index";
constexpr std::int32_t kColumns = 2;
constexpr std::int32_t kSlotsPerPage = 10;
// A slot is smaller than its cell by these.
constexpr std::int32_t kCellGapX = 8;
constexpr std::int32_t kCellGapY = 3;

}  // namespace

SaveSlotList::SaveSlotList() : SelectList(nullptr, 1) {}

SaveSlotList::~SaveSlotList() {
  if (loader_) loader_->Detach();
}

ref_ptr<SaveSlotList> SaveSlotList::LoadPage(const std::vector<std::string>& fileNames, std::int32_t page) {
  std::vector<SaveDataRecord> records(fileNames.size());
  for (std::size_t i = 0; i < fileNames.size(); ++i) {
    records[i].fileName = fileNames[i];
    // Page 2 numbers its names 21, 22, … 30.
    records[i].slotNumber = kSlotsPerPage * page + 1 + static_cast<std::int32_t>(i);
  }
  ref_ptr<SaveSlotList> list(new SaveSlotList());
  list->Setup(ref_ptr<SaveListLoader>(new SaveListLoader(std::move(records))));
  return list;
}

ref_ptr<SaveSlotList> SaveSlotList::LoadGroup(const char* group) {
  ref_ptr<SaveSlotList> list(new SaveSlotList());
  list->Setup(ref_ptr<SaveListLoader>(new SaveListLoader(group)));
  return list;
}

void SaveSlotList::Setup(ref_ptr<SaveListLoader> loader) {
  SetReorderable(false);
  itemPicture_ = LoadImage(kItemPicture, kImageMode);
  KivoSize cell{0, 0};
  KivoRect grid{0, 0, 0, 0};
  ref_ptr<IKBg> screen = LoadImage(kScreenPicture, kImageMode);
  // A grid from x0 = 10 to x1 = 370 gives cells 360 wide; without the screen layer and the slot
  // picture the cell stays 0 by 0.
  if (screen && GetBgLayerRect(screen.Get(), "%grid", 0, &grid) >= 0) {
    cell = {grid.x1 - grid.x0, grid.y1 - grid.y0};
  } else if (itemPicture_) {
    itemPicture_->GetSize(&cell.cx, &cell.cy);
  }
  SetCellLayout(&cell, kColumns);
  // Slots draw their own state: the list's frames show nothing.
  BuildFrames(nullptr, nullptr, nullptr);
  loader_ = std::move(loader);
  // Attached as a child, the loader steps with the list; the destructor detaches it again.
  AddChild(loader_.Get(), 0);
  processed_ = 0;
  saveMode_ = true;
  // Picks up any records the loader already holds.
  RefreshItems();
}

HRESULT SaveSlotList::Update() {
  SelectList::Update();
  RefreshItems();
  return S_OK;
}

SaveDataRecord* SaveSlotList::RecordOf(std::int32_t itemId) {
  // The item id is used directly as the position in the loader's records, so ids at or beyond
  // Count have no record.
  if (!loader_ || itemId < 0 || itemId >= loader_->Count()) return nullptr;
  return &loader_->Records()[static_cast<std::size_t>(itemId)];
}

void SaveSlotList::RefreshItems() {
  if (!loader_) return;
  const std::int32_t loaded = loader_->Loaded();
  for (std::int32_t i = 0; i < loaded; ++i) {
    SaveDataRecord& r = loader_->Records()[static_cast<std::size_t>(i)];
    // Records below processed_ already have items; only those marked saved are redone. With
    // processed_ 3 and 5 loaded, records 3 and 4 are handled, plus any earlier saved one.
    if (i < processed_ && !r.saved) continue;
    if (r.saved) {
      loader_->LoadRecord(i);
      // Cleared so the record is read once, not on every later frame.
      r.saved = false;
    }
    std::uint64_t lastWrite = 0;
    // On failure lastWrite stays 0 and the slot counts as having no file.
    if (!plat::FileTime(r.fileName.c_str(), &lastWrite)) r.exists = false;
    // The record keeps the time the slot shows, so that the newest slot stays right after a save.
    r.SetFileTime(lastWrite);
    // Taken before SetItem, which makes the id listed.
    const bool added = !Contains(r.itemId);
    SetItem(r.itemId, nullptr);
    // In load mode a slot without a file cannot be chosen.
    SetItemEnabled(r.itemId, saveMode_ ? true : r.exists);
    // processed_ only grows, marking the prefix of records already turned into items.
    if (i >= processed_) processed_ = i + 1;
    if (!added) continue;
    // A new item lands at the end, so the stored order is laid over it again.
    if (!dataIndex_.empty()) PlaceByDataIndex();
    if (r.itemId == pendingFocus_) {
      pendingFocus_ = -1;
      SetFocusItem(r.itemId);
      ScrollToItem(r.itemId, true);
    }
  }
}

ref_ptr<IKSpriteParts> SaveSlotList::MakeItemSprite(std::int32_t index, const KivoSize& size) {
  const SaveDataRecord* record = RecordOf(index);
  if (!record) return ref_ptr<IKSpriteParts>();
  ref_ptr<SaveSlotButton> slot(new SaveSlotButton(itemPicture_.Get(), *record, SelectFrameRef(), ConfirmFrameRef()));
  // A 360 by 100 cell gives a 352 by 97 slot.
  slot->SetSize(size.cx - kCellGapX, size.cy - kCellGapY);
  return ref_ptr<IKSpriteParts>(slot.Get());
}

SaveDataRecord* SaveSlotList::GetFocusedRecord() {
  std::int32_t index = -1;
  if (!GetFocus(&index)) return nullptr;
  return RecordOf(index);
}

SaveDataRecord* SaveSlotList::GetConfirmedRecord() {
  std::int32_t index = -1;
  if (!GetConfirmed(&index)) return nullptr;
  return RecordOf(index);
}

void SaveSlotList::FocusNewest() {
  pendingFocus_ = -1;
  // A negative Newest means no save; any earlier pending focus is dropped.
  if (!loader_ || loader_->Newest() < 0) return;
  const std::int32_t newest = loader_->Newest();
  if (!Contains(newest)) {
    pendingFocus_ = newest;
    return;
  }
  SetFocusItem(newest);
  ScrollToItem(newest, true);
}

void SaveSlotList::ApplyDataIndex() {
  IKScenario* engine = GetAdvEngine();
  IKCDBNode* global = engine ? engine->GetGlobalCDB() : nullptr;
  IKCDBData* data = global ? global->GetData(kDataIndexKey) : nullptr;
  // Anything but a LongArray leaves the previous order untouched.
  if (!data || data->GetType() != KIVO_CDB_LONG_ARRAY) return;
  auto* array = static_cast<IKCDBDataLongArray*>(data);
  const std::int32_t n = array->GetCount();
  dataIndex_.clear();
  for (std::int32_t k = 0; k < n; ++k) dataIndex_.push_back(array->Get(k));
  PlaceByDataIndex();
}

void SaveSlotList::PlaceByDataIndex() {
  // AddItem of an item already listed moves it to the end.
  for (std::size_t k = 0; k < dataIndex_.size(); ++k)
    if (Contains(dataIndex_[k])) AddItem(dataIndex_[k], nullptr, static_cast<std::int32_t>(k));
}
