#pragma once
// File access for engine paths. Engine paths are CP932: they are split into components at "/" or
// "\" walking CP932 characters (a trail byte 0x5C is not a separator), each component converted to
// UTF-8, and joined with "/". A component missing on disk is matched case-insensitively (ASCII
// letters only); a leading separator means the file-system root; relative paths start at the
// current folder. Files larger than 4 GiB are not supported by the engine's streams.
#include <cstdio>
#include <string>

#include "platform/export.h"

namespace plat {

// The native (UTF-8) path for an engine path; relative paths are taken from base when it is not
// empty (a native folder), else from the current folder. Components that do not exist are kept
// as given. Empty for an empty path.
PLAT_API std::string NativePath(const char* cp932Path, const std::string& base = std::string());

enum class PathKind { Missing, File, Directory };

// What the path names. A component holding "*" or "?" counts as missing.
PLAT_API PathKind ProbePath(const char* cp932Path);

// Opens a C file. Modes beginning with "w" write through a temporary file in the same folder
// that CloseFile flushes, syncs and renames over the target, so a failed or interrupted write
// leaves the old file as it was. Other modes open the file itself. Null when it cannot be opened.
PLAT_API std::FILE* OpenFile(const char* cp932Path, const char* mode);

// Closes a file from OpenFile. For a replacing write, true only when every write, the flush and
// the rename succeeded; on failure the temporary file is removed and the target is untouched.
PLAT_API bool CloseFile(std::FILE* file);

// Writes the whole of data to the path by atomic replacement.
PLAT_API bool ReplaceFile(const char* cp932Path, const void* data, std::size_t size);

}  // namespace plat
