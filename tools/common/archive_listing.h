#pragma once
// An archive's members as the tools list them: one line each, "NAME<tab>SIZE", names in UTF-8.
#include <string>

#include "engine/interfaces/cdb.h"

namespace tool_cli {

// Walks an archive index (a member is a binary entry, a folder a child node) and prints every
// member under prefix, each line starting with indent.
void PrintArchiveMembers(IKCDBNode* index, const std::string& prefix, const char* indent);

}  // namespace tool_cli
