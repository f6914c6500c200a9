#pragma once
// What both archive harnesses do with an archive: open it the way the stream manager does,
// then open and read every member the index names, and a few names it does not.
#include <cstdint>
#include <string>

#include "engine/interfaces/archive.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

inline void ReadMember(IKArchive* archive, const std::string& name) {
  IKStream* member = nullptr;
  if (FAILED(archive->OpenFile(name.c_str(), &member)) || !member) return;
  ref_ptr<IKStream> owner(member);
  member->Release();
  std::uint8_t block[4096];
  // Members can be large: a bounded number of reads, then one read near the end.
  for (int i = 0; i < 64 && member->Read(block, sizeof block) == sizeof block; ++i) {
  }
  const std::uint32_t size = member->GetSize();
  member->Seek(size > 100 ? size - 100 : 0);
  member->Read(block, sizeof block);
}

inline void ReadMembers(IKArchive* archive, IKCDBNode* node, const std::string& prefix, int depth, int* budget) {
  if (depth > 32) return;
  KivoCDBCursor* values = node->BeginData();
  while (IKCDBData* d = node->NextData(values)) {
    if (--*budget < 0) break;
    ReadMember(archive, prefix + d->GetName());
  }
  node->EndData(values);
  KivoCDBCursor* children = node->BeginChildren();
  while (IKCDBNode* child = node->NextChild(children)) {
    if (*budget < 0) break;
    ReadMembers(archive, child, prefix + child->GetName() + "/", depth + 1, budget);
  }
  node->EndChildren(children);
}

inline void WalkArchive(const std::uint8_t* data, std::size_t size) {
  ref_ptr<KivoMemStream> in = InputStream(data, size);
  ref_ptr<IKArchive> archive = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  if (!archive || FAILED(archive->Open(in.Get()))) return;
  IKCDBNode* index = nullptr;
  if (FAILED(archive->GetIndex(&index)) || !index) return;
  ref_ptr<IKCDBNode> owner(index);
  index->Release();
  int budget = 256;
  ReadMembers(archive.Get(), index, "", 0, &budget);
  for (const char* name : {"", "/", "a", "x/../a", "\x81"}) ReadMember(archive.Get(), name);
}

}  // namespace fuzz
