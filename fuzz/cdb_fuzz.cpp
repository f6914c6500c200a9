// The "CDBD" loader: a tree loaded from untrusted bytes must save and load back to the same bytes,
// and walking and dumping it must stay in bounds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/data/cdb_node.h"
#include "fuzz/fuzz_support.h"

namespace {

void Walk(IKCDBNode* node, int depth) {
  if (depth > 64) return;
  KivoCDBCursor* values = node->BeginData();
  while (IKCDBData* d = node->NextData(values)) {
    d->GetName();
    d->GetType();
  }
  node->EndData(values);
  KivoCDBCursor* children = node->BeginChildren();
  while (IKCDBNode* child = node->NextChild(children)) Walk(child, depth + 1);
  node->EndChildren(children);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  ref_ptr<KivoMemStream> in = fuzz::InputStream(data, size);
  if (tree->Load(in.Get()) == 0) return 0;
  Walk(tree.Get(), 0);
  ref_ptr<KivoMemStream> text(new KivoMemStream());
  tree->DumpText(text.Get(), 8);

  // What was read is saved whole and reads back as the same bytes.
  ref_ptr<KivoMemStream> saved(new KivoMemStream());
  const std::uint32_t n = tree->Save(saved.Get());
  if (n == 0) std::abort();
  saved->Seek(0);
  const std::vector<std::uint8_t> first = fuzz::ReadRest(saved.Get());
  ref_ptr<IKCDBNode> again = CreateCDBNode();
  saved->Seek(0);
  if (again->Load(saved.Get()) != n) std::abort();
  ref_ptr<KivoMemStream> resaved(new KivoMemStream());
  again->Save(resaved.Get());
  resaved->Seek(0);
  if (fuzz::ReadRest(resaved.Get()) != first) std::abort();
  return 0;
}
