// The freedesktop.org trash. The ".trashinfo" file is made first with O_EXCL, which reserves
// the name against other programs trashing at the same time; the file itself is then renamed
// into "files/". rename never crosses a device, so a file elsewhere uses its own device's
// "$topdir/.Trash-$uid", and when that cannot be made the file is left alone.
#include "platform/trash.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/debug_output.h"
#include "platform/dir_list.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace plat {
namespace {

void Log(const std::string& what, const std::string& nativePath) {
  // The debug output takes CP932.
  DebugWrite(Utf8ToCp932("[trash] " + what + ": " + nativePath + "\n").c_str());
}

bool MakeFolder(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) == 0) return true;
  struct stat st;
  return errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    if (!MakeFolder(path.substr(0, i), 0700)) return false;
  }
  return true;
}

std::string HomeTrash() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return std::string();
  return std::string(home) + "/.local/share/Trash";
}

// The mount point holding path: the highest folder above it on the same device.
std::string TopDir(const std::string& folder, dev_t device) {
  std::string top = folder;
  while (top.size() > 1) {
    const std::size_t cut = top.find_last_of('/');
    const std::string up = cut == 0 ? std::string("/") : top.substr(0, cut);
    struct stat st;
    if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
    top = up;
  }
  return top;
}

// "$topdir/.Trash-$uid", made with mode 0700 when missing; it must be our own real folder.
std::string DeviceTrash(const std::string& folder, dev_t device) {
  const std::string top = TopDir(folder, device);
  const std::string trash = (top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(::getuid());
  if (::mkdir(trash.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  struct stat st;
  if (::lstat(trash.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0 || st.st_dev != device)
    return std::string();
  return trash;
}

std::string PercentEncode(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string DeletionDate() {
  const LocalDateTime t = LocalTime();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The trash name for the i-th try: "name", then "name.2.sav" style suffixes before the extension.
std::string Candidate(const std::string& name, int i) {
  if (i == 0) return name;
  const std::size_t dot = name.find_last_of('.');
  const std::string suffix = "." + std::to_string(i + 1);
  if (dot == std::string::npos || dot == 0) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace

bool MoveToTrash(const char* cp932Path) {
  if (!cp932Path || !*cp932Path) return false;
  const std::string native = NativePath(cp932Path);
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    Log("not a file, left alone", native);
    return false;
  }
  // The absolute path of the file's folder, links resolved; the file's own name as it is.
  const std::size_t cut = native.find_last_of('/');
  const std::string folderPart = cut == std::string::npos ? std::string(".") : native.substr(0, cut == 0 ? 1 : cut);
  const std::string name = cut == std::string::npos ? native : native.substr(cut + 1);
  char resolved[PATH_MAX];
  if (name.empty() || !::realpath(folderPart.c_str(), resolved)) {
    Log("folder cannot be resolved, left alone", native);
    return false;
  }
  const std::string folder = resolved;
  const std::string absolute = (folder == "/" ? std::string() : folder) + "/" + name;

  std::string trash = HomeTrash();
  struct stat trashSt;
  if (!trash.empty() && MakeFolders(trash) && ::stat(trash.c_str(), &trashSt) == 0 && trashSt.st_dev != st.st_dev)
    trash = DeviceTrash(folder, st.st_dev);
  if (trash.empty() || !MakeFolder(trash + "/files", 0700) || !MakeFolder(trash + "/info", 0700)) {
    Log("no usable trash folder, left alone", native);
    return false;
  }

  const std::string info = "[Trash Info]\nPath=" + PercentEncode(absolute) + "\nDeletionDate=" + DeletionDate() + "\n";
  for (int i = 0; i < 1000; ++i) {
    const std::string entry = Candidate(name, i);
    const std::string infoPath = trash + "/info/" + entry + ".trashinfo";
    const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Log("trash information cannot be written, left alone", native);
      return false;
    }
    const bool written = WriteAll(fd, info) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    const std::string target = trash + "/files/" + entry;
    struct stat taken;
    if (written && closed && ::lstat(target.c_str(), &taken) != 0) {
      if (::rename(native.c_str(), target.c_str()) == 0) return true;
      const int why = errno;
      ::unlink(infoPath.c_str());
      Log(std::string("cannot be moved (") + std::strerror(why) + "), left alone", native);
      return false;
    }
    ::unlink(infoPath.c_str());
    if (!written || !closed) {
      Log("trash information cannot be written, left alone", native);
      return false;
    }
  }
  Log("no free name in the trash, left alone", native);
  return false;
}

}  // namespace plat
