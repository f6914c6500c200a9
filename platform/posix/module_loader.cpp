#include "platform/module_loader.h"

#include <dlfcn.h>
#include <glob.h>

#include <algorithm>

#include "platform/debug_output.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace plat {
namespace {

bool EndsWithDll(const std::string& s) {
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".dll";
}

}  // namespace

std::string ResolveModulePath(const char* path) {
  // Convert first, then fix separators: CP932 trail bytes may be 0x5C.
  std::string p = Cp932ToUtf8(path ? path : "");
  std::replace(p.begin(), p.end(), '\\', '/');
  if (EndsWithDll(p)) p.replace(p.size() - 4, 4, ".so");
  if (!p.empty() && p[0] != '/') {
    while (p.rfind("./", 0) == 0) p.erase(0, 2);
    p = ExecutableDir() + "/" + p;
  }
  return p;
}

HMODULE LoadLibrary(const char* path) {
  const std::string native = ResolveModulePath(path);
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

bool IsLibraryLoaded(const char* path) {
  const std::string native = ResolveModulePath(path);
  void* h = dlopen(native.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  dlclose(h);
  return true;
}

std::vector<std::string> FindMatchingFiles(const char* pattern) {
  std::vector<std::string> names;
  const std::string native = ResolveModulePath(pattern);
  glob_t g{};
  if (glob(native.c_str(), 0, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) {
      std::string full = g.gl_pathv[i];
      const size_t slash = full.rfind('/');
      names.push_back(Utf8ToCp932(slash == std::string::npos ? full : full.substr(slash + 1)));
    }
  }
  globfree(&g);
  return names;
}

}  // namespace plat
