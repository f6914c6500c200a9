#pragma once
// Save-folder listings and the times the save screens show: a cursor over the ".sav" files of a
// folder with their last-write times as 64-bit file times (100 ns units since 1601-01-01 UTC,
// the form save listings store), and local broken-down time, which tests can fix like the
// fake clock.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/export.h"

namespace plat {

// Local time, broken down. Month 1-12, day 1-31, day of week 0 (Sunday)-6.
struct LocalDateTime {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  std::int32_t millisecond = 0;
  std::int32_t dayOfWeek = 0;
};

// The local time now, or the fixed time while one is set.
PLAT_API LocalDateTime LocalTime();
// Tests: while enabled, LocalTime answers the given time. Disable to go back to the real clock.
PLAT_API void FixLocalTime(bool enable, const LocalDateTime& time = LocalDateTime());

// (seconds + 11644473600) * 10^7 + nanoseconds / 100; 0 for times before 1601.
PLAT_API std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);
// The local broken-down time of a file time; false when it cannot be represented.
PLAT_API bool FileTimeToLocalTime(std::uint64_t fileTime, LocalDateTime* out);

// The last-write time of the regular file at the engine path, as a file time. False (out 0) when
// no regular file is there: a folder or a device of that name counts as missing.
PLAT_API bool FileTime(const char* cp932Path, std::uint64_t* lastWrite);

// One entry of a save-folder listing.
struct SaveDirEntry {
  std::string name;  // CP932 file name, no folder
  std::uint64_t lastWrite = 0;
};

// A cursor over the regular files of one folder whose names end ".sav" (ASCII case ignored).
// Names that do not convert to CP932 are passed over. The order is the file system's.
class PLAT_API SaveDirCursor final {
 public:
  ~SaveDirCursor();
  SaveDirCursor(const SaveDirCursor&) = delete;
  SaveDirCursor& operator=(const SaveDirCursor&) = delete;

  // Opens the folder (an engine CP932 path; empty for the current folder). Null when it cannot
  // be read.
  static std::unique_ptr<SaveDirCursor> Open(const char* cp932Folder);
  // The next entry; false at the end.
  bool Next(SaveDirEntry* out);

 private:
  SaveDirCursor(void* dir, std::string native);
  void* dir_;
  std::string native_;
};

}  // namespace plat
