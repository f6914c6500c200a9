/*
 * Prints an archive index depth-first: first a node's binary entries, then each child node
 * recursively with its name and "/" added to the prefix. Names are converted from CP932 to UTF-8
 * for output.
 */
#include "tools/common/archive_listing.h"

#include <cstdio>

#include "engine/data/archive_form.h"
#include "platform/byte_order.h"
#include "platform/text_codec.h"

namespace tool_cli {

void PrintArchiveMembers(IKCDBNode* node, const std::string& prefix, const char* indent) {
  KivoCDBCursor* values = node->BeginData();
  while (IKCDBData* value = node->NextData(values)) {
    if (value->GetType() != KIVO_CDB_BINARY) continue;
    auto* entry = static_cast<IKCDBDataBinary*>(value);
    const std::string name = plat::Cp932ToUtf8(prefix + value->GetName());
    // Entries shorter than archive_form::kEntrySize are skipped; for the rest, the size is read as
    // a little-endian 32-bit value at kEntrySizeAt.
    if (entry->GetSize() >= archive_form::kEntrySize)
      std::printf("%s%s\t%u\n", indent, name.c_str(), byte_order::GetU32LE(entry->GetPointer(), archive_form::kEntrySizeAt));
  }
  node->EndData(values);
  KivoCDBCursor* children = node->BeginChildren();
  while (IKCDBNode* child = node->NextChild(children))
    PrintArchiveMembers(child, prefix + child->GetName() + "/", indent);
  node->EndChildren(children);
}

}  // namespace tool_cli
