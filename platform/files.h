#pragma once
// File access for engine paths. Engine paths are CP932: they are split into components at "/" or
// "\" walking CP932 characters (a trail byte 0x5C is not a separator), each component converted to
// UTF-8, and joined with "/". A component missing on disk is matched case-insensitively (ASCII
// letters only); a leading separator means the file-system root; relative paths start at the
// current folder. Files larger than 4 GiB are not supported by the engine's streams.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/export.h"

namespace plat {

// The native (UTF-8) path for an engine path; relative paths are taken from base when it is not
// empty (a native folder), else from the current folder. Components that do not exist are kept
// as given. Empty for an empty path.
PLAT_API std::string NativePath(const char* cp932Path, const std::string& base = std::string());

enum class PathKind { Missing, File, Directory };

// What the path names. A component holding "*" or "?" counts as missing.
PLAT_API PathKind ProbePath(const char* cp932Path);

// Makes the folder (one level; its parent must exist). True when it exists as a folder afterwards.
PLAT_API bool MakeFolder(const char* cp932Path);

// Opens a C file. Modes beginning with "w" write through a temporary file in the same folder
// that CloseFile flushes, syncs and renames over the target, so a failed or interrupted write
// leaves the old file as it was. Other modes open the file itself. Null when it cannot be opened.
PLAT_API std::FILE* OpenFile(const char* cp932Path, const char* mode);

// Closes a file from OpenFile. For a replacing write, true only when every write, the flush and
// the rename succeeded; on failure the temporary file is removed and the target is untouched.
PLAT_API bool CloseFile(std::FILE* file);

// Closes a file from OpenFile without keeping what was written: a replacing write is dropped
// (the temporary file is removed, the target untouched). For a writer that failed part way.
PLAT_API void DiscardFile(std::FILE* file);

// Writes the whole of data to the path by atomic replacement.
PLAT_API bool ReplaceFile(const char* cp932Path, const void* data, std::size_t size);

// Native (UTF-8) paths, as a tool is given them or the platform makes them: used as they stand,
// with no case matching. Every file the game or a tool writes goes through one of the replacing
// writes here or OpenFile.
enum class ReadResult { Ok, Missing, Error };
// The whole of a regular file. Missing when nothing is there; Error for anything else that is
// not a readable regular file, a read error, or more than maxBytes bytes (out then holds nothing).
PLAT_API ReadResult ReadNativeFile(const std::string& nativePath, std::size_t maxBytes, std::string* out);
// Writes the whole of data by atomic replacement (the file's mode is kept; a new file gets 0644).
PLAT_API bool ReplaceNativeFile(const std::string& nativePath, const void* data, std::size_t size);
// The regular files under a folder, every level down, as paths relative to it with "/" between,
// in byte order. Links are not followed. False when the folder or one below it cannot be read.
PLAT_API bool ListFilesUnder(const std::string& nativeFolder, std::vector<std::string>* relativePaths);
// Renames a file or a whole folder in one step (same file system); an existing empty target
// folder or file is replaced. False when the rename failed, nothing moved then.
PLAT_API bool RenameNativePath(const std::string& from, const std::string& to);

}  // namespace plat
