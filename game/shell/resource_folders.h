#pragma once
// Where the game's resource names lead. "config.cfg" names a folder or an archive for each in its
// "[archive]" section (CP932, relative to the program's folder); the interpreter's Initialize
// turns the "folder/..." values of its system database into stream-manager aliases, and "parts"
// lies below the pictures. The game and the scenario tool point the names the same way.
#include <string>

#include "engine/interfaces/cdb.h"
#include "engine/runtime/app/config.h"

struct ResourceLocations {
  std::string scenario;
  std::string pic;
  std::string se;
  std::string voice;
  std::string music;
};

// The locations "config.cfg" gives ("archive/scenario", "archive/pic", ...); absent keys are empty.
ResourceLocations ReadResourceLocations(const ConfigInfo& config);

// Where "parts" points for a picture location: never the file system's root.
std::string PartsFolder(const std::string& pic);

// The "folder/..." values the interpreter makes its aliases from, in the game's order: scenario,
// pic, se, voice, music, parts.
void WriteResourceFolders(IKCDBNode* node, const ResourceLocations& where);

// The "pic" and "parts" aliases from the picture location, for what is loaded before the
// interpreter starts; an empty location sets no "pic" (paths then resolve from the current
// folder, "parts" as "pic/parts/").
void SetPictureAliases(const std::string& pic);
