/*
 * Reads the resource locations from the config and writes them as "folder/..." values or
 * stream-manager aliases, deriving the "parts" folder from the picture location.
 */
#include "game/shell/resource_folders.h"

#include "engine/interfaces/stream_mng.h"
#include "engine/runtime/object/accessors.h"

ResourceLocations ReadResourceLocations(const ConfigInfo& config) {
  return {config.Read("archive/scenario"), config.Read("archive/pic"), config.Read("archive/se"),
          config.Read("archive/voice"), config.Read("archive/music")};
}

// "data/pic" gives "data/pic/parts/"; an empty location gives the relative "pic/parts/" rather
// than "/parts/".
std::string PartsFolder(const std::string& pic) { return pic.empty() ? "pic/parts/" : pic + "/parts/"; }

void WriteResourceFolders(IKCDBNode* node, const ResourceLocations& where) {
  if (!node) return;
  node->GetOrCreateString("folder/scenario")->Set(where.scenario.c_str());
  node->GetOrCreateString("folder/pic")->Set(where.pic.c_str());
  node->GetOrCreateString("folder/se")->Set(where.se.c_str());
  node->GetOrCreateString("folder/voice")->Set(where.voice.c_str());
  node->GetOrCreateString("folder/music")->Set(where.music.c_str());
  node->GetOrCreateString("folder/parts")->Set(PartsFolder(where.pic).c_str());
}

void SetPictureAliases(const std::string& pic) {
  IKStreamMng* streams = GetStreamMng();
  if (!streams) return;
  // An empty location leaves the "pic" alias unchanged, but "parts" is always set.
  if (!pic.empty()) streams->SetAlias("pic", pic.c_str());
  streams->SetAlias("parts", PartsFolder(pic).c_str());
}
