/*
 * Maps module-loading calls onto the POSIX dynamic loader. A path ending in ".dll" is rewritten to
 * ".so" and passed with the executable's folder to NativePath. The resulting native path goes to
 * dlopen, and handles are used with dlsym and dlclose. The loaded-check and the file search go
 * through the same resolution, so each sees the same file name for a given input. Load failures go
 * to the debug output converted to CP932, and glob matches come back as CP932 file names.
 */
#include "platform/module_loader.h"

#include <dlfcn.h>
#include <glob.h>

#include <algorithm>

#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace plat {
namespace {

// ".dll" at the end of a CP932 path ('.' is never part of a double-byte character).
bool EndsWithDll(const std::string& s) {
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  // Bytes are lowered as unsigned char so that high bytes never reach tolower as negative values;
  // "A.DLL" gives ".dll" and matches.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".dll";
}

}  // namespace

std::string ResolveModulePath(const char* path) {
  // The suffix is mapped first, so that the case-insensitive lookup sees the real file name.
  std::string p = path ? path : "";
  // Four characters become three: "fx\Plugin.DLL" turns into "fx\Plugin.so" before path
  // resolution.
  if (EndsWithDll(p)) p.replace(p.size() - 4, 4, ".so");
  return NativePath(p.c_str(), ExecutableDir());
}

HMODULE LoadLibrary(const char* path) {
  const std::string native = ResolveModulePath(path);
  // RTLD_NOW binds every symbol at load, so a missing dependency fails here and is logged rather
  // than failing at a later call; RTLD_LOCAL keeps the module's symbols out of other modules'
  // lookups.
  void* h = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* err = dlerror();
    std::string msg = "[module] cannot load " + native + ": " + (err ? err : "?") + "\n";
    DebugWrite(Utf8ToCp932(msg).c_str());
  }
  return h;
}

void FreeLibrary(HMODULE module) {
  if (module) dlclose(module);
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  return dlsym(module, name);
}

std::string ModuleFolderOf(const void* address) {
  Dl_info info{};
  // An unknown address, or one that dladdr cannot map to a named file, gives an empty string.
  if (!address || dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return std::string();
  std::string file = info.dli_fname;
  const size_t slash = file.rfind('/');
  // A bare file name with no folder part means the current folder.
  if (slash == std::string::npos) return ".";
  // "/libx.so" gives "/" rather than an empty string; "/opt/a/libx.so" gives "/opt/a".
  return slash == 0 ? std::string("/") : file.substr(0, slash);
}

bool IsLibraryLoaded(const char* path) {
  const std::string native = ResolveModulePath(path);
  // RTLD_NOLOAD returns a handle only if the library is already mapped, and it raises the
  // reference count, so dlclose below is needed to balance it.
  void* h = dlopen(native.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  dlclose(h);
  return true;
}

std::vector<std::string> FindMatchingFiles(const char* pattern) {
  std::vector<std::string> names;
  const std::string native = ResolveModulePath(pattern);
  glob_t g{};
  // A pattern with no match or a glob error leaves the list empty.
  if (glob(native.c_str(), 0, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) {
      std::string full = g.gl_pathv[i];
      const size_t slash = full.rfind('/');
      // Only the last path component is returned, as it would appear in a directory listing.
      names.push_back(Utf8ToCp932(slash == std::string::npos ? full : full.substr(slash + 1)));
    }
  }
  globfree(&g);
  return names;
}

}  // namespace plat
