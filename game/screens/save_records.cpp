/*
 * Gathers the save files of a page or a group into SaveDataRecords and reads their previews
 * lazily, as a job. The group constructor lists the files through the interpreter and sorts them
 * newest first, while a page's records arrive ready-made. Fill then stamps each record's time from
 * disk, numbers the records, records the newest index and resets the read cursor. Update reads one
 * preview per frame, and LoadRecord, which does the read, can also be called directly to read a
 * record again.
 */
#include "game/screens/save_records.h"

#include <algorithm>

#include "adv/scenario/save_form.h"
#include "adv/scenario/scenario.h"
#include "engine/interfaces/display.h"
#include "engine/runtime/object/accessors.h"
#include "game/shell/frame_helpers.h"
#include "platform/dir_list.h"

namespace {

// Room for the records of a group, reserved once.
constexpr std::size_t kGroupReserve = 10000;

// No display or no fader counts as not busy, so reading goes ahead.
bool FaderBusy() {
  IKDisplay* display = GetDisplay();
  IKSceneFader* fader = display ? display->GetSceneFader() : nullptr;
  return fader && fader->IsBusy();
}

}  // namespace

void SortNewestFirst(std::vector<SaveDataRecord>* records) {
  // Compares the high words first and the low words only on a tie; equal times keep their listing
  // order.
  std::stable_sort(records->begin(), records->end(), [](const SaveDataRecord& a, const SaveDataRecord& b) {
    if (a.fileTimeHigh != b.fileTimeHigh) return a.fileTimeHigh > b.fileTimeHigh;
    return a.fileTimeLow > b.fileTimeLow;
  });
}

std::int32_t NewestRecord(const std::vector<SaveDataRecord>& records) {
  // The first record is taken, then only a strictly newer one replaces it; an empty vector gives
  // -1.
  std::int32_t newest = -1;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const SaveDataRecord& r = records[i];
    if (newest < 0) {
      newest = static_cast<std::int32_t>(i);
      continue;
    }
    const SaveDataRecord& best = records[static_cast<std::size_t>(newest)];
    // Strictly newer only: of equal times the first stays, as the stable sort keeps it first.
    if (r.fileTimeHigh > best.fileTimeHigh || (r.fileTimeHigh == best.fileTimeHigh && r.fileTimeLow > best.fileTimeLow))
      newest = static_cast<std::int32_t>(i);
  }
  return newest;
}

SaveListLoader::SaveListLoader(std::vector<SaveDataRecord> records) { Fill(std::move(records)); }

SaveListLoader::SaveListLoader(const char* group) {
  std::vector<SaveDataRecord> records;
  if (IKScenario* engine = GetAdvEngine()) {
    engine->SetSaveGroup(group ? group : "");
    records.reserve(kGroupReserve);
    SaveFileEntry entry;
    while (engine->ListSaveFiles(&entry)) {
      SaveDataRecord r;
      // The listing ends every path with a zero inside the record; never read past it.
      entry.path[SaveFileEntry::kPathSize - 1] = '\0';
      r.fileName = entry.path;
      // This listing time decides the sort, but Fill then overwrites it with the time it reads
      // from disk.
      r.SetFileTime(entry.lastWrite);
      r.slotNumber = 0;
      records.push_back(std::move(r));
    }
    engine->EndSaveListing();
  }
  SortNewestFirst(&records);
  Fill(std::move(records));
}

void SaveListLoader::Fill(std::vector<SaveDataRecord> records) {
  records_ = std::move(records);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    SaveDataRecord& r = records_[i];
    std::uint64_t t = 0;
    // A file that cannot be found gets time 0. Because Fill runs after sorting, this does not
    // change the order.
    r.SetFileTime(plat::FileTime((folder_ + r.fileName).c_str(), &t) ? t : 0);
    // itemId is the record's position after sorting.
    r.itemId = static_cast<std::int32_t>(i);
  }
  newest_ = NewestRecord(records_);
  count_ = static_cast<std::int32_t>(records_.size());
  // Update starts reading again from record 0.
  loaded_ = 0;
}

HRESULT SaveListLoader::Update() {
  // A busy fader leaves the cursor where it is, so that frame reads nothing.
  if (FaderBusy()) return S_OK;
  // The cursor stops at count_, because LoadRecord returns false past the end.
  if (LoadRecord(loaded_)) ++loaded_;
  return S_OK;
}

bool SaveListLoader::LoadRecord(std::int32_t i) {
  if (i < 0 || i >= count_) return false;
  SaveDataRecord& r = records_[static_cast<std::size_t>(i)];
  // loaded and reads are set even when the read fails, so a panel still sees the new read.
  r.loaded = true;
  ++r.reads;
  // The whole header record, as the reader fills it.
  SaveHeader header;
  IKBg* thumbnail = nullptr;
  IKCDBNode* info = nullptr;
  IKScenario* engine = GetAdvEngine();
  const HRESULT result =
      engine ? engine->ReadSavePreviewFile((folder_ + r.fileName).c_str(), &header, &thumbnail, &info) : E_FAIL;
  // Adopt takes over the references the reader returned; both stay null when nothing was read.
  r.thumbnail = ref_ptr<IKBg>::Adopt(thumbnail);
  r.info = ref_ptr<IKCDBNode>::Adopt(info);
  // exists follows the sign of the HRESULT, so any failure code leaves it false.
  r.exists = result >= 0;
  return true;
}
