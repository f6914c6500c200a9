/*
 * Engine paths in CP932 become native UTF-8 paths, each component that does not exist as written
 * being matched against its folder's entries with ASCII letters folded; once a component cannot be
 * found, the rest is kept as given. A write-mode OpenFile creates a temporary sibling with mkstemp
 * and records it in a locked table keyed by the FILE*; CloseFile flushes, fsyncs and renames it
 * over the target, while DiscardFile or any failure removes it. Reads, probes and listings accept
 * regular files only. Every write-mode file must end with CloseFile or DiscardFile, or its
 * temporary stays on disk and in the table.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/sjis.h"
#include "platform/text_codec.h"

namespace plat {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Components of a CP932 path; a trail byte is never a separator.
std::vector<std::string> SplitCp932(const char* path, bool* absolute) {
  std::vector<std::string> parts;
  std::string cur;
  *absolute = IsSeparator(path[0]);
  for (const char* p = path; *p;) {
    const std::size_t n = sjis::CharLen(p);
    if (n == 1 && IsSeparator(*p)) {
      // Empty components from doubled or trailing separators are dropped: "a//b/" gives {"a",
      // "b"}.
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.append(p, n);
    }
    p += n;
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// stat follows links, so a link to an existing target counts as existing.
bool Exists(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0;
}

bool SameFolded(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  // Lengths must agree first; the comparison is then byte by byte.
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (sjis::FoldAscii(a[i]) != sjis::FoldAscii(b[i])) return false;
  return true;
}

// The entry of folder whose name equals name with ASCII letters folded (UTF-8 multibyte
// sequences never hold ASCII bytes, so folding byte-wise is safe); the first in byte order wins.
bool FindFolded(const std::string& folder, const std::string& name, std::string* found) {
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return false;
  std::vector<std::string> hits;
  while (dirent* e = ::readdir(d)) {
    if (SameFolded(name, e->d_name)) hits.push_back(e->d_name);
  }
  ::closedir(d);
  if (hits.empty()) return false;
  *found = *std::min_element(hits.begin(), hits.end());
  return true;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string Resolve(const char* cp932Path, const std::string& base, bool* wildcard) {
  *wildcard = false;
  if (!cp932Path || !*cp932Path) return std::string();
  bool absolute = false;
  const std::vector<std::string> parts = SplitCp932(cp932Path, &absolute);
  // A relative path starts at base; an empty base leaves the result relative to the current
  // folder.
  std::string out = absolute ? "/" : base;
  bool walking = true;  // false once a folder is missing: the rest is kept as given
  for (const std::string& part : parts) {
    const std::string name = Cp932ToUtf8(part);
    // Any component holding * or ? marks the whole path as a wildcard.
    if (name.find_first_of("*?") != std::string::npos) *wildcard = true;
    std::string candidate = Join(out, name);
    // The exact name is tried first; the folder is scanned only when it does not exist. Example:
    // "Data\File.txt" where the disk has "data/file.txt": "Data" is missing, the scan finds
    // "data", then "file.txt" exists as written.
    if (walking && !Exists(candidate)) {
      std::string found;
      if (FindFolded(out, name, &found))
        candidate = Join(out, found);
      else
        walking = false;
    }
    out = candidate;
  }
  // A path of only separators resolves to "/" when absolute, else ".".
  if (out.empty()) out.assign(1, absolute ? '/' : '.');
  return out;
}

// Files open for replacement: the temporary path and the target.
struct Pending {
  std::string temp;
  std::string target;
};

std::mutex& PendingLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::map<std::FILE*, Pending>& PendingFiles() {
  static auto* m = new std::map<std::FILE*, Pending>;
  return *m;
}

std::FILE* OpenReplacing(const std::string& target, const char* mode) {
  // The temporary sits in the target's folder so the final rename stays on one file system, which
  // an atomic rename needs.
  std::string temp = target + ".tmpXXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return nullptr;
  // Keep the mode of a file being replaced; a new file gets the usual 0644.
  struct stat st;
  ::fchmod(fd, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  // A mode with '+' opens the temporary for reading and writing; every mode is opened in binary.
  std::FILE* f = ::fdopen(fd, std::strchr(mode, '+') ? "w+b" : "wb");
  if (!f) {
    ::close(fd);
    ::unlink(temp.c_str());
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(PendingLock());
  // The table is how CloseFile and DiscardFile tell a replacing file from a plain one.
  PendingFiles()[f] = Pending{temp, target};
  return f;
}

}  // namespace

std::string NativePath(const char* cp932Path, const std::string& base) {
  bool wildcard = false;
  // The wildcard flag is not needed here and is dropped.
  return Resolve(cp932Path, base, &wildcard);
}

PathKind ProbePath(const char* cp932Path) {
  bool wildcard = false;
  const std::string native = Resolve(cp932Path, std::string(), &wildcard);
  struct stat st;
  // A path with wildcards never names one entry, so it probes as Missing.
  if (native.empty() || wildcard || ::stat(native.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISDIR(st.st_mode)) return PathKind::Directory;
  // Devices, pipes and sockets are not game files: reading one could block or never end.
  return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Missing;
}

bool MakeFolder(const char* cp932Path) {
  if (!cp932Path || !*cp932Path) return false;
  const std::string native = NativePath(cp932Path);
  // An existing entry is accepted only if the stat below shows it is a folder; a file of that name
  // answers false.
  if (::mkdir(native.c_str(), 0755) != 0 && errno != EEXIST) return false;
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::FILE* OpenFile(const char* cp932Path, const char* mode) {
  if (!cp932Path || !*cp932Path || !mode) return nullptr;
  const std::string native = NativePath(cp932Path);
  // Any mode starting with 'w' replaces atomically; read and append modes go straight to fopen.
  if (mode[0] == 'w') {
    struct stat st;
    if (::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
    return OpenReplacing(native, mode);
  }
  // Only regular files: opening a pipe blocks, and folders open for reading on Linux.
  struct stat before;
  // Checked before fopen so a pipe is not opened, and again on the open descriptor below because
  // the path can change between the two calls.
  if (::stat(native.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) return nullptr;
  std::FILE* f = std::fopen(native.c_str(), mode);
  if (f) {
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
      std::fclose(f);
      return nullptr;
    }
  }
  return f;
}

bool CloseFile(std::FILE* file) {
  if (!file) return false;
  Pending pending;
  bool replacing = false;
  {
    std::lock_guard<std::mutex> guard(PendingLock());
    auto it = PendingFiles().find(file);
    if (it != PendingFiles().end()) {
      pending = it->second;
      PendingFiles().erase(it);
      replacing = true;
    }
  }
  // A file not in the table is closed plainly.
  if (!replacing) return std::fclose(file) == 0;
  // The error flag, flush and fsync must all pass so the data is on disk before the rename makes
  // it visible.
  bool ok = std::ferror(file) == 0 && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  // fclose is evaluated before ok, so the file is always closed even after an earlier failure.
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = ::rename(pending.temp.c_str(), pending.target.c_str()) == 0;
  // On any failure the temporary is removed and the target keeps its old contents.
  if (!ok) ::unlink(pending.temp.c_str());
  return ok;
}

void DiscardFile(std::FILE* file) {
  if (!file) return;
  std::string temp;
  {
    std::lock_guard<std::mutex> guard(PendingLock());
    auto it = PendingFiles().find(file);
    if (it != PendingFiles().end()) {
      temp = it->second.temp;
      PendingFiles().erase(it);
    }
  }
  std::fclose(file);
  // Only a replacing file has a temporary to remove; a plain file is just closed.
  if (!temp.empty()) ::unlink(temp.c_str());
}

namespace {

bool WriteAndClose(std::FILE* f, const void* data, std::size_t size) {
  if (!f) return false;
  // A short write sets the error flag, and CloseFile then keeps the old file.
  if (size > 0) std::fwrite(data, 1, size, f);
  // A null file (open failed) answers false without writing.
  return CloseFile(f);
}

}  // namespace

bool ReplaceFile(const char* cp932Path, const void* data, std::size_t size) {
  // A size of 0 replaces the file with an empty one.
  return WriteAndClose(OpenFile(cp932Path, "wb"), data, size);
}

ReadResult ReadNativeFile(const std::string& nativePath, std::size_t maxBytes, std::string* out) {
  out->clear();
  // O_NONBLOCK keeps opening a FIFO from blocking before fstat rejects it.
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // Only a missing file is Missing; permission and other errors are Error.
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Error;
  struct stat st;
  // Only regular files: a pipe or a device could block or never end.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return ReadResult::Error;
  }
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[8192];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A file that grows past maxBytes while being read is an Error, not a truncated read.
    if (n < 0 || data.size() + static_cast<std::size_t>(n) > maxBytes) ok = false;
    // n == 0 is end of file; ok is still true there.
    if (n <= 0 || !ok) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return ReadResult::Error;
  *out = std::move(data);
  return ReadResult::Ok;
}

bool ReplaceNativeFile(const std::string& nativePath, const void* data, std::size_t size) {
  if (nativePath.empty()) return false;
  struct stat st;
  if (::stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  return WriteAndClose(OpenReplacing(nativePath, "wb"), data, size);
}

namespace {

// lstat does not follow links, so linked files and folders are neither listed nor entered. An
// entry that cannot be examined makes the answer false, but the listing continues.
bool ListInto(const std::string& folder, const std::string& prefix, std::vector<std::string>* out) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return false;
  bool ok = true;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = Join(folder, name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {
      // Subfolders are walked even after a failure, so the list holds everything that could be
      // read.
      ok = ListInto(path, prefix + name + "/", out) && ok;
    } else if (S_ISREG(st.st_mode)) {
      out->push_back(prefix + name);
    }
  }
  ::closedir(d);
  return ok;
}

}  // namespace

bool ListFilesUnder(const std::string& nativeFolder, std::vector<std::string>* relativePaths) {
  relativePaths->clear();
  if (!ListInto(nativeFolder.empty() ? "." : nativeFolder, std::string(), relativePaths)) return false;
  // Sorted by bytes, so the order does not depend on readdir.
  std::sort(relativePaths->begin(), relativePaths->end());
  return true;
}

bool RenameNativePath(const std::string& from, const std::string& to) {
  // std::rename replaces an existing target and fails across file systems.
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace plat
