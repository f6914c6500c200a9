#pragma once
// INI profile files. Paths, sections, keys and values are CP932. Sections and keys compare with
// ASCII letters folded (never inside a double-byte character); surrounding blanks are ignored;
// the first matching key wins; one pair of surrounding quotes is taken off a value.
// A write keeps every other line (comments included) and the file's line ends (CR LF for a new
// file), and replaces the file atomically: a failed write leaves the old file as it was.
#include <cstddef>
#include <string>

#include "platform/export.h"

namespace plat {

// The value, or def when the file, section or key is missing. At most bufferSize - 1 bytes come
// back (cut at a character boundary).
PLAT_API std::string GetProfileString(const char* section, const char* key, const char* def, const char* path,
                                      std::size_t bufferSize = 1024);

// Rewrites the first occurrence of the key, or adds it at the end of its section, or adds the
// section at the end of the file; creates the file. False when the file cannot be read or
// written, when a name or value would break the file's lines, or when the section name ends in a
// lone Shift-JIS lead byte (it would join the closing "]" and never read back) or the key begins
// with ";" (it would be written as a comment).
PLAT_API bool WriteProfileString(const char* section, const char* key, const char* value, const char* path);

// Where a configuration file of this bare name is: beside the program, else in the current folder
// (never along a search path). The full path found (CP932), or empty when neither has it.
PLAT_API std::string FindConfigFile(const char* name);

}  // namespace plat
