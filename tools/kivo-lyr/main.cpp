// kivo-lyr make IN.png DESCRIPTION OUT.lyr: the PNG with the layer tree of the description in its
//   "kvIn" chunk (any older one replaced), written by atomic replacement.
// kivo-lyr dump FILE.lyr: the picture's size and the text dump of its layer tree.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/cdb_node.h"
#include "engine/data/mem_stream.h"
#include "engine/engine_classes.h"
#include "engine/interfaces/buffer.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/data/lyr_form.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "tools/common/command_line.h"
#include "tools/kivo-lyr/lyr_description.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const tool_cli::Usage kUsage{"kivo-lyr",
                             "usage: kivo-lyr make IN.png DESCRIPTION OUT.lyr   the PNG with the described layer tree\n"
                             "       kivo-lyr dump FILE.lyr                     the picture's size and layer tree\n"};

// Pictures are read whole; the engine's streams count in 31 bits here.
constexpr std::size_t kMaxFile = 0x7FFFFFFEu;

bool ReadWhole(const char* path, Bytes* out) {
  std::string bytes;
  if (plat::ReadNativeFile(path, kMaxFile, &bytes) != plat::ReadResult::Ok) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

struct Chunk {
  std::size_t at;      // offset of the length field
  std::uint32_t length;
  std::string type;
};

// The chunks of a PNG file up to IEND; false when the file is not a well-framed PNG.
bool SplitChunks(const Bytes& png, std::vector<Chunk>* chunks) {
  if (png.size() < 8 || std::memcmp(png.data(), lyr::kPngSignature, 8) != 0) return false;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = byte_order::GetU32BE(&png[at]);
    if (length > 0x7FFFFFFFu || at + 12 + std::uint64_t{length} > png.size()) return false;
    chunks->push_back({at, length, std::string(reinterpret_cast<const char*>(&png[at + 4]), 4)});
    at += 12 + std::size_t{length};
    if (chunks->back().type == "IEND") break;
  }
  return !chunks->empty() && chunks->front().type == "IHDR" && chunks->front().length == 13 &&
         chunks->back().type == "IEND";
}

int Make(const char* inPath, const char* descPath, const char* outPath) {
  Bytes png, desc;
  std::vector<Chunk> chunks;
  if (!ReadWhole(inPath, &png) || !SplitChunks(png, &chunks)) {
    std::fprintf(stderr, "kivo-lyr: %s is not a PNG file\n", inPath);
    return 1;
  }
  if (!ReadWhole(descPath, &desc)) {
    std::fprintf(stderr, "kivo-lyr: cannot read %s\n", descPath);
    return 1;
  }
  const auto width = static_cast<std::int32_t>(byte_order::GetU32BE(&png[16]));
  const auto height = static_cast<std::int32_t>(byte_order::GetU32BE(&png[20]));
  if (width < 1 || height < 1) {
    std::fprintf(stderr, "kivo-lyr: %s has no picture size\n", inPath);
    return 1;
  }
  EngineScope engine(&RegisterEngineClasses);
  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  std::string error;
  if (!tree.IsValid() || !BuildLyrInfo(std::string(desc.begin(), desc.end()), width, height, tree.Get(), &error)) {
    std::fprintf(stderr, "kivo-lyr: %s: %s\n", descPath, error.c_str());
    return 1;
  }
  IKBuffer* raw = nullptr;
  tree->SaveToBuffer(&raw);
  const ref_ptr<IKBuffer> block = ref_ptr<IKBuffer>::Adopt(raw);
  if (!block) {
    std::fprintf(stderr, "kivo-lyr: cannot encode the layer tree\n");
    return 1;
  }
  const auto* info = static_cast<const std::uint8_t*>(block->GetData());
  Bytes chunk(lyr::kInfoChunk, lyr::kInfoChunk + 4);
  chunk.insert(chunk.end(), info, info + block->GetSize());
  // Signature and IHDR, then the tree, then every other chunk but an older tree.
  Bytes out(png.begin(), png.begin() + 8 + 25);
  byte_order::AppendU32BE(&out, static_cast<std::uint32_t>(chunk.size() - 4));
  out.insert(out.end(), chunk.begin(), chunk.end());
  byte_order::AppendU32BE(&out, lyr::ChunkCrc(chunk.data(), chunk.size()));
  for (std::size_t i = 1; i < chunks.size(); ++i)
    if (chunks[i].type != lyr::kInfoChunk)
      out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(chunks[i].at),
                 png.begin() + static_cast<std::ptrdiff_t>(chunks[i].at + 12 + chunks[i].length));
  if (!plat::ReplaceNativeFile(outPath, out.data(), out.size())) {
    std::fprintf(stderr, "kivo-lyr: cannot write %s\n", outPath);
    return 1;
  }
  return 0;
}

int Dump(const char* path) {
  Bytes file;
  std::vector<Chunk> chunks;
  if (!ReadWhole(path, &file) || !SplitChunks(file, &chunks)) {
    std::fprintf(stderr, "kivo-lyr: %s is not a PNG file\n", path);
    return 1;
  }
  EngineScope engine(&RegisterEngineClasses);
  ref_ptr<KivoMemStream> stream(new KivoMemStream(file.data(), static_cast<std::uint32_t>(file.size())));
  Bytes info;
  if (lyr::FindInfoChunk(stream.Get(), &info) != lyr::InfoResult::Found) {
    std::fprintf(stderr, "kivo-lyr: %s holds no layer tree\n", path);
    return 1;
  }
  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  ref_ptr<KivoMemStream> block(new KivoMemStream(info.data(), static_cast<std::uint32_t>(info.size())));
  if (!tree.IsValid() || tree->Load(block.Get()) == 0) {
    std::fprintf(stderr, "kivo-lyr: %s: the layer tree is damaged\n", path);
    return 1;
  }
  std::printf("picture %u x %u\n", byte_order::GetU32BE(&file[16]), byte_order::GetU32BE(&file[20]));
  ref_ptr<KivoMemStream> text(new KivoMemStream());
  tree->DumpText(text.Get(), 0);
  std::string out(text->GetSize(), '\0');
  text->Seek(0);
  text->Read(out.data(), static_cast<std::uint32_t>(out.size()));
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  if (argc == 5 && std::strcmp(argv[1], "make") == 0) return Make(argv[2], argv[3], argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
  return tool_cli::WrongCommandLine(kUsage);
}
