// config.cfg beside the program. The game writes back only the window keys at exit, so a player
// who deletes the file to reset the window is left with one that names no data: every build puts
// back what the game needs, and leaves a file that lacks nothing exactly as it is.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "tools/kivo-sample/sample_build.h"

namespace fs = std::filesystem;

namespace sample_gen {

namespace {

struct Entry {
  const char* section;
  const char* key;
  const char* value;
};

// What the game cannot start without: its data locations and the module folder.
constexpr Entry kNeeded[] = {
    {"archive", "pic", "data/pic.arc"},     {"archive", "scenario", "data/scenario"},
    {"archive", "se", "data/se.arc"},       {"archive", "voice", "data/voice.arc"},
    {"archive", "music", "data/music.arc"}, {"system", "module", "./module/"},
};

std::string DefaultConfig() {
  std::string text, section;
  for (const Entry& e : kNeeded) {
    if (section != e.section) text += "[" + (section = e.section) + "]\n";
    text += std::string(e.key) + "=" + e.value + "\n";
  }
  return text + "[setting]\nscreen=window\n";
}

}  // namespace

bool HealConfig(const std::string& bin, bool* changed) {
  if (changed) *changed = false;
  const fs::path path = fs::path(bin) / "config.cfg";
  std::string old;
  const plat::ReadResult read = plat::ReadNativeFile(path.string(), 4u << 20, &old);
  if (read == plat::ReadResult::Error) {
    std::fprintf(stderr, "kivo-sample: cannot read %s\n", path.string().c_str());
    return false;
  }
  if (read == plat::ReadResult::Missing) {
    const std::string text = DefaultConfig();
    if (!plat::ReplaceNativeFile(path.string(), text.data(), text.size())) {
      std::fprintf(stderr, "kivo-sample: cannot write %s\n", path.string().c_str());
      return false;
    }
    if (changed) *changed = true;
    return true;
  }
  // An empty value reads as no value at all: the game cannot tell the two apart.
  std::vector<const Entry*> missing;
  const std::string cp932 = plat::Utf8ToCp932(path.string());
  for (const Entry& e : kNeeded)
    if (plat::GetProfileString(e.section, e.key, "", cp932.c_str()).empty()) missing.push_back(&e);
  if (missing.empty()) return true;
  // The keys go into a copy through the game's own profile writer, so they land where the game
  // reads them; the copy then replaces the file in one rename. The copy takes the file's mode while
  // it is still empty: the writes keep it, and a private file is never readable by others on the way.
  const fs::path work = path.string() + ".new";
  const std::string workCp932 = plat::Utf8ToCp932(work.string());
  std::error_code modeError;
  const fs::perms mode = fs::status(path, modeError).permissions();
  bool ok = !modeError && plat::ReplaceNativeFile(work.string(), "", 0);
  if (ok) fs::permissions(work, mode, fs::perm_options::replace, modeError);
  ok = ok && !modeError && plat::ReplaceNativeFile(work.string(), old.data(), old.size());
  for (const Entry* e : missing) ok = ok && plat::WriteProfileString(e->section, e->key, e->value, workCp932.c_str());
  ok = ok && plat::RenameNativePath(work.string(), path.string());
  if (!ok) {
    std::error_code ec;
    fs::remove(work, ec);
    std::fprintf(stderr, "kivo-sample: cannot write %s\n", path.string().c_str());
    return false;
  }
  if (changed) *changed = true;
  return true;
}

}  // namespace sample_gen
