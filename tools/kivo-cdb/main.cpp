// kivo-cdb dump FILE: prints the text dump of a "CDBD" block (a database file form).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/cdb_node.h"
#include "engine/data/key_name.h"
#include "engine/data/mem_stream.h"
#include "engine/engine_classes.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "tools/common/command_line.h"

namespace {

const tool_cli::Usage kUsage{"kivo-cdb", "usage: kivo-cdb dump FILE   the text dump of a \"CDBD\" block\n"};

// Blocks are read whole; the engine's streams count in 32 bits.
constexpr std::size_t kMaxBlock = 0xFFFFFFFEu;

std::uint32_t U32(const std::string& b, std::size_t at) { return byte_order::GetU32LE(b.data(), at); }

// The name stored for the saved node (entry 0), so that the listing starts with it; the load
// itself keeps the receiving node's name. Empty when the block is too short to hold it.
std::string TopName(const std::string& b) {
  if (b.size() < 40) return std::string();
  const std::uint64_t pool = 16 + 24ull * U32(b, 4);
  const std::uint64_t at = pool + U32(b, 16);
  if (U32(b, 4) == 0 || at >= b.size()) return std::string();
  std::string name;
  for (std::size_t i = static_cast<std::size_t>(at); i < b.size() && b[i]; ++i) name += b[i];
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  if (argc != 3 || std::string(argv[1]) != "dump") return tool_cli::WrongCommandLine(kUsage);
  std::string bytes;
  if (plat::ReadNativeFile(argv[2], kMaxBlock, &bytes) != plat::ReadResult::Ok) {
    std::fprintf(stderr, "kivo-cdb: cannot read %s\n", argv[2]);
    return 1;
  }
  EngineScope engine(&RegisterEngineClasses);
  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  if (!tree.IsValid()) return 1;
  // A child of an empty root carries the stored name; a name the tree cannot file is dropped.
  const std::string name = TopName(bytes);
  IKCDBNode* root = keyName::IsValid(name) ? tree->GetOrCreateNode(name.c_str()) : tree.GetPointer();
  ref_ptr<KivoMemStream> file(new KivoMemStream(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  if (root->Load(file.Get()) == 0) {
    std::fprintf(stderr, "kivo-cdb: %s is not a database block\n", argv[2]);
    return 1;
  }
  ref_ptr<KivoMemStream> text(new KivoMemStream());
  root->DumpText(text.Get(), 0);
  std::string out(text->GetSize(), '\0');
  text->Seek(0);
  text->Read(out.data(), static_cast<std::uint32_t>(out.size()));
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
