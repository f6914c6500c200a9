// Seeds for the "CDBD" loader: trees saved by the configuration database itself.
#include <cstdlib>
#include <string>

#include "engine/data/cdb_node.h"
#include "fuzz/fuzz_support.h"

namespace {

// Saves the tree into a memory stream, rewinds it so ReadRest returns the whole image, and writes
// that to the file; a zero from Save or a failed write aborts, so the generator stops instead of
// leaving a broken seed.
void Save(IKCDBNode* tree, const std::filesystem::path& file) {
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  if (tree->Save(out.Get()) == 0) std::abort();
  out->Seek(0);
  const auto bytes = fuzz::ReadRest(out.Get());
  if (!fuzz::WriteFile(file, bytes.data(), bytes.size())) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  fuzz::StartEngine();

  // A tree with no data, saved as the "empty" seed.
  ref_ptr<IKCDBNode> empty = CreateCDBNode();
  Save(empty.Get(), dir / "empty");

  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  tree->GetOrCreateLong("setting/screen")->Set(2);
  tree->GetOrCreateString("setting/title")->Set("\x83\x65\x83\x58\x83\x67");  // Shift-JIS text
  IKCDBDataLongArray* longs = tree->GetOrCreateLongArray("save/flags");
  // Values are i * 7 - 3 at index i, so they run from -3 at index 0 up to 74 at index 11, starting
  // with a negative one.
  for (int i = 0; i < 12; ++i) longs->Set(i * 7 - 3, i);
  IKCDBDataStringArray* texts = tree->GetOrCreateStringArray("save/names");
  texts->Set("a", 0);
  texts->Set("", 1);
  texts->Set("\x95\x5c", 2);
  // The length 4 is passed because the first byte is 0x00 and the last is 0xFF.
  tree->GetOrCreateBinary("save/thumb")->SetBytes("\x00\x01\x02\xFF", 4);
  // Makes only nested nodes with no data under them.
  tree->GetOrCreateNode("deep/er/and/deeper");
  Save(tree.Get(), dir / "all_types");

  ref_ptr<IKCDBNode> layers = CreateCDBNode();
  // Three branches "layer/face/0" to "layer/face/2", each with x0 of 0, 10 or 20 and y1 of 48.
  for (int i = 0; i < 3; ++i) {
    const std::string base = "layer/face/" + std::to_string(i);
    layers->GetOrCreateLong((base + "/x0").c_str())->Set(i * 10);
    layers->GetOrCreateLong((base + "/y1").c_str())->Set(48);
  }
  Save(layers.Get(), dir / "layers");
  return 0;
}
