#pragma once
// The save files behind a page of the save and load screen: one SaveDataRecord per file, and the
// SaveListLoader job that reads them, one preview per frame and none while a scene fade runs, so
// a screen change never waits on the disk.
//
// A record's file is outside input: the preview read goes through the interpreter's bounded
// reader, and a file it cannot read keeps exists false (its slot then looks empty and cannot be
// loaded from).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/cdb.h"
#include "engine/runtime/jobs/job.h"
#include "engine/runtime/object/ref_ptr.h"

struct SaveDataRecord {
  virtual ~SaveDataRecord() = default;

  std::uint64_t FileTime() const { return (std::uint64_t{fileTimeHigh} << 32) | fileTimeLow; }
  void SetFileTime(std::uint64_t t) {
    fileTimeLow = static_cast<std::uint32_t>(t);
    fileTimeHigh = static_cast<std::uint32_t>(t >> 32);
  }

  bool loaded = false;  // the loader has tried to read the file
  ref_ptr<IKCDBNode> info;
  ref_ptr<IKBg> thumbnail;
  std::string fileName;
  std::uint32_t fileTimeLow = 0, fileTimeHigh = 0;  // last write, as a file time
  std::int32_t itemId = 0;
  std::int32_t slotNumber = 0;  // 1-50 for numbered slots, 0 in a group
  bool exists = false;          // found and read
  bool saved = false;           // saved into from the screen: read again
  // Counts the reads, so that a panel showing the record knows when it was read again.
  std::uint32_t reads = 0;
};

// Stable sort by file time, newest first: the high word before the low word, unsigned.
void SortNewestFirst(std::vector<SaveDataRecord>* records);
// The position of the newest record (the first after SortNewestFirst); -1 for none.
std::int32_t NewestRecord(const std::vector<SaveDataRecord>& records);

class SaveListLoader : public KivoJob {
 public:
  // A page: the records as given (names and slot numbers set).
  explicit SaveListLoader(std::vector<SaveDataRecord> records);
  // A group: the group's files from the interpreter's listing, newest first, no slot numbers.
  explicit SaveListLoader(const char* group);
  ~SaveListLoader() override = default;

  // One read per frame, none while the scene fader is busy.
  HRESULT Update() override;
  // Reads record i's preview again; false when i is out of range.
  virtual bool LoadRecord(std::int32_t i);

  std::vector<SaveDataRecord>& Records() { return records_; }
  std::int32_t Newest() const { return newest_; }
  std::int32_t Count() const { return count_; }
  std::int32_t Loaded() const { return loaded_; }

 private:
  void Fill(std::vector<SaveDataRecord> records);

  std::string folder_;
  std::vector<SaveDataRecord> records_;
  std::int32_t newest_ = -1;
  std::int32_t count_ = 0;
  std::int32_t loaded_ = 0;
};
