#pragma once
// Loading modules (shared libraries). Paths are CP932 engine paths; a name ending in ".dll" is the
// platform library "<name>.so". A relative path is taken from the program's own folder.
#include <string>
#include <vector>
#include "platform/export.h"
#include "platform/window_types.h"

namespace plat {

// Same file twice gives the same handle with its load count raised. Null when it cannot be loaded.
PLAT_API HMODULE LoadLibrary(const char* path);
PLAT_API void FreeLibrary(HMODULE module);
PLAT_API void* GetProcAddress(HMODULE module, const char* name);

// True while the library at path is loaded in this process (does not load it).
PLAT_API bool IsLibraryLoaded(const char* path);

// The file names (not paths) in the pattern's folder that match its wildcards (* and ?), in a stable order.
PLAT_API std::vector<std::string> FindMatchingFiles(const char* pattern);

// The path the platform opens for a module path: ".dll" mapped, relative paths anchored at the
// program's folder. UTF-8, for messages and tests.
PLAT_API std::string ResolveModulePath(const char* path);

// The folder (UTF-8, no trailing slash) of the loaded file that holds the code or data at
// address: a module finds its own folder this way. Empty when the address is in no loaded file.
PLAT_API std::string ModuleFolderOf(const void* address);

}  // namespace plat
