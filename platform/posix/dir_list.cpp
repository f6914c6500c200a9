/*
 * Local time and Windows-style file times (100-nanosecond counts since the Windows epoch) for the
 * save listing. LocalTime reads the system clock unless FixLocalTime has pinned a value; file
 * times are converted from and to Unix times. SaveDirCursor walks one folder with readdir and
 * yields only regular files ending in ".sav" whose names have an exact CP932 form, each with its
 * last-write file time. Open must succeed before Next is used, and the cursor closes the folder
 * when it is destroyed.
 */
#include "platform/dir_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <mutex>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace plat {
namespace {

constexpr std::int64_t kUnixToFileTimeSeconds = 11644473600LL;

std::mutex& FixedLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
// Both fixed-time values are read and written only under FixedLock.
bool g_fixed = false;
LocalDateTime g_fixedTime;

// tm counts years from 1900 and months from 0; dayOfWeek keeps tm's 0 = Sunday.
LocalDateTime FromTm(const tm& t, std::int32_t ms) {
  LocalDateTime out;
  out.year = t.tm_year + 1900;
  out.month = t.tm_mon + 1;
  out.day = t.tm_mday;
  out.hour = t.tm_hour;
  out.minute = t.tm_min;
  out.second = t.tm_sec;
  out.millisecond = ms;
  out.dayOfWeek = t.tm_wday;
  return out;
}

// The extension compares with ASCII letters folded: "GAME.SAV" matches, and so does a name that is
// exactly ".sav".
bool EndsWithSav(const char* name) {
  std::size_t n = 0;
  while (name[n]) ++n;
  if (n < 4) return false;
  const char* e = name + n - 4;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return e[0] == '.' && lower(e[1]) == 's' && lower(e[2]) == 'a' && lower(e[3]) == 'v';
}

// The CP932 form of a UTF-8 name, or false when some character has none (the converter marks
// those with "?", so a name that does not come back the same did not convert).
bool ExactCp932(const std::string& utf8, std::string* out) {
  *out = Utf8ToCp932(utf8);
  // A name survives the round trip only when every character has a CP932 form.
  return Cp932ToUtf8(*out) == utf8;
}

}  // namespace

LocalDateTime LocalTime() {
  {
    std::lock_guard<std::mutex> guard(FixedLock());
    // The pinned time is copied out while the lock is held.
    if (g_fixed) return g_fixedTime;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm t{};
  localtime_r(&now.tv_sec, &t);
  // Milliseconds are truncated from nanoseconds: 123,456,789 ns gives 123.
  return FromTm(t, static_cast<std::int32_t>(now.tv_nsec / 1000000));
}

void FixLocalTime(bool enable, const LocalDateTime& time) {
  std::lock_guard<std::mutex> guard(FixedLock());
  g_fixed = enable;
  g_fixedTime = time;
}

std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  // Times before the file-time epoch answer 0 rather than wrap; Unix time 0 with 500 ns gives
  // 11644473600 × 10^7 + 5.
  if (seconds < -kUnixToFileTimeSeconds) return 0;
  return static_cast<std::uint64_t>(seconds + kUnixToFileTimeSeconds) * 10000000ull +
         static_cast<std::uint64_t>(nanoseconds / 100);
}

bool FileTimeToLocalTime(std::uint64_t fileTime, LocalDateTime* out) {
  if (!out) return false;
  // The reverse conversion; milliseconds come from the sub-second remainder in 100 ns units: a
  // remainder of 5,000,000 gives 500 ms.
  const std::int64_t seconds = static_cast<std::int64_t>(fileTime / 10000000ull) - kUnixToFileTimeSeconds;
  const time_t t = static_cast<time_t>(seconds);
  tm parts{};
  if (!localtime_r(&t, &parts)) return false;
  *out = FromTm(parts, static_cast<std::int32_t>(fileTime % 10000000ull / 10000ull));
  return true;
}

bool FileTime(const char* cp932Path, std::uint64_t* lastWrite) {
  // Cleared first, so every false answer leaves 0 behind.
  if (lastWrite) *lastWrite = 0;
  if (!cp932Path || !*cp932Path) return false;
  const std::string native = NativePath(cp932Path);
  struct stat st;
  // Folders, devices and missing paths all answer false.
  if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (lastWrite) *lastWrite = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return true;
}

SaveDirCursor::SaveDirCursor(void* dir, std::string native) : dir_(dir), native_(std::move(native)) {}

SaveDirCursor::~SaveDirCursor() {
  if (dir_) ::closedir(static_cast<DIR*>(dir_));
}

std::unique_ptr<SaveDirCursor> SaveDirCursor::Open(const char* cp932Folder) {
  // A null or empty folder lists the current folder.
  std::string native = cp932Folder && *cp932Folder ? NativePath(cp932Folder) : std::string(".");
  DIR* d = ::opendir(native.c_str());
  if (!d) return nullptr;
  return std::unique_ptr<SaveDirCursor>(new SaveDirCursor(d, std::move(native)));
}

bool SaveDirCursor::Next(SaveDirEntry* out) {
  DIR* d = static_cast<DIR*>(dir_);
  while (dirent* e = ::readdir(d)) {
    // The cheap name test runs before any stat.
    if (!EndsWithSav(e->d_name)) continue;
    struct stat st;
    // Only regular files, and not through a link: a listing never reads a device or a pipe.
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string name;
    // Names with no exact CP932 form are skipped, since the engine could not name them back.
    if (!ExactCp932(e->d_name, &name)) continue;
    out->name = std::move(name);
    out->lastWrite = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return true;
  }
  return false;
}

}  // namespace plat
