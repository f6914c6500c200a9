// Automatic saves and the save listing. Automatic saves are named by the local time and a digit
// ("ssYYYYMMDDhhmmssD.sav") so that byte order is age order; a group keeps at most its limit of
// them, the oldest going to the user's trash. Only an explicit limit prunes: a group without one
// is left alone, so a missing setting can never empty the folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scenario/save_form.h"
#include "engine/data/file_stream.h"
#include "engine/runtime/object/accessors.h"
#include "platform/clock.h"
#include "platform/dir_list.h"
#include "platform/files.h"
#include "platform/sjis.h"
#include "platform/trash.h"

namespace {

void Note(const std::string& what) {
  if (IKOutputHandler* out = GetOutputHandler()) out->Output(("KivoScenario: " + what + "\n").c_str());
}

// The limit text reads as a number when it has a digit after optional blanks and one sign.
bool IsNumber(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '+' || *text == '-') ++text;
  return *text >= '0' && *text <= '9';
}

// A name the listing made: no folder part, so a path built from it stays in the save folder.
bool IsPlainName(const std::string& name) {
  for (const char* p = name.c_str(); *p; p = sjis::Next(p))
    if (sjis::CharLen(p) == 1 && (*p == '/' || *p == '\\')) return false;
  return !name.empty() && name != "." && name != "..";
}

}  // namespace

HRESULT KivoScenario::SaveToGroup(const char* group) {
  if (saveFolder_.empty()) return S_OK;
  if (!group) {
    SystemError("%s", "KivoScenario::SaveToGroup: グループがありません");
    return E_FAIL;
  }
  IKCDBNode* global = GetGlobalCDB();
  if (!global) return E_FAIL;
  const std::string limitText =
      global->GetOrCreateString(("/config/system/max_save/" + std::string(group)).c_str())->Get();
  const bool infinite = limitText == "infinite";
  // No limit, or one that is not a number, means no automatic saves for this group.
  if (!infinite && !IsNumber(limitText.c_str())) return S_OK;
  const long limit = infinite ? 1 : std::atol(limitText.c_str());
  if (limit < 0) return S_OK;

  HRESULT result = S_OK;
  if (limit >= 1) {
    const plat::LocalDateTime t = plat::LocalTime();
    std::string path;
    for (int digit = 0; digit <= 9 && path.empty(); ++digit) {
      char name[64];
      std::snprintf(name, sizeof name, "ss%04d%02d%02d%02d%02d%02d%01d.sav", t.year, t.month, t.day, t.hour,
                    t.minute, t.second, digit);
      const std::string candidate = saveFolder_ + name;
      if (plat::ProbePath(candidate.c_str()) == plat::PathKind::Missing) path = candidate;
    }
    // Ten saves in this second already: nothing more to do now.
    if (path.empty()) return S_OK;
    if (FAILED(SaveFile(path.c_str(), group))) {
      Note("自動セーブを書けませんでした (" + path + ")");
      result = E_FAIL;
    }
  }
  if (infinite) return result;

  SetSaveGroup(group);
  std::vector<std::string> paths;
  SaveFileEntry entry;
  while (ListSaveFiles(&entry)) paths.emplace_back(entry.path);
  EndSaveListing();
  std::sort(paths.begin(), paths.end());
  const auto keep = static_cast<std::size_t>(limit);
  for (std::size_t i = 0; i + keep < paths.size(); ++i)
    if (!plat::MoveToTrash(paths[i].c_str())) Note("古い自動セーブをごみ箱に移せませんでした (" + paths[i] + ")");
  return result;
}

HRESULT KivoScenario::SetSaveGroup(const char* group) {
  if (!saveFolder_.empty()) saveGroup_ = group ? group : "";
  return S_OK;
}

bool KivoScenario::ListSaveFiles(SaveFileEntry* entry) {
  if (!entry) {
    SystemError("%s", "KivoScenario::ListSaveFiles: 出力先がありません");
    return false;
  }
  if (!saveSearch_) {
    saveSearch_ = plat::SaveDirCursor::Open(saveFolder_.c_str());
    if (!saveSearch_) return false;
  }
  plat::SaveDirEntry found;
  while (saveSearch_->Next(&found)) {
    if (!IsPlainName(found.name)) continue;
    const std::string path = saveFolder_ + found.name;
    // A path that does not fit the record is passed over, never cut to another file's name.
    if (path.size() >= SaveFileEntry::kPathSize) continue;
    ref_ptr<KivoFileStream> file(new KivoFileStream());
    if (!file->Open(path.c_str(), "rb")) continue;
    SaveHeader header;
    if (FAILED(save_form::ReadHeader(file.Get(), AppName(), &header))) continue;
    if (!saveGroup_.empty() && header.Title() != saveGroup_) continue;
    std::memset(entry->path, 0, sizeof entry->path);
    std::memcpy(entry->path, path.data(), path.size());
    entry->lastWrite = found.lastWrite;
    return true;
  }
  return false;
}

HRESULT KivoScenario::EndSaveListing() {
  saveSearch_.reset();
  return S_OK;
}
