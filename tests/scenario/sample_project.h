#pragma once
// The sample game's project as the program sees it: a system database whose "folder/scenario"
// alias points at the built sample tables, with the game's name and, when a folder is given, the
// automatic-save folder and the global data file inside it.
#include <string>

#include "engine/interfaces/cdb.h"
#include "engine/runtime/object/ref_ptr.h"

ref_ptr<IKCDBNode> MakeSampleSystemDB(const std::string& saveDir = "");

// The global data file of a system database made with saveDir.
std::string SampleGlobalFile(const std::string& saveDir);

// The stream manager takes only relative alias targets: the folder relative to the current one.
std::string AliasTarget(const std::string& folder);
