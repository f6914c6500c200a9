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
#include "tools/kivo-lyr/lyr_write.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const tool_cli::Usage kUsage{"kivo-lyr",
                             "usage: kivo-lyr make IN.png DESCRIPTION OUT.lyr   the PNG with the described layer tree\n"
                             "       kivo-lyr dump FILE.lyr                     the picture's size and layer tree\n"};

// Pictures are read whole; the engine's streams count in 31 bits here.
constexpr std::size_t kMaxFile = 0x7FFFFFFEu;

// Any read result other than Ok gives false and leaves *out untouched.
bool ReadWhole(const char* path, Bytes* out) {
  std::string bytes;
  if (plat::ReadNativeFile(path, kMaxFile, &bytes) != plat::ReadResult::Ok) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

// Inputs are read and checked before the engine starts, so a bad file fails without any engine
// setup. The PNG, the description, the picture size, the tree, the encoding and the write are each
// checked in turn, and each failure returns 1 with its own message.
int Make(const char* inPath, const char* descPath, const char* outPath) {
  Bytes png, desc;
  std::int32_t width = 0, height = 0;
  // PngSize also rejects a file that is not well framed, so one message covers both a read failure
  // and a bad PNG.
  if (!ReadWhole(inPath, &png) || !PngSize(png, &width, &height)) {
    std::fprintf(stderr, "kivo-lyr: %s is not a PNG file\n", inPath);
    return 1;
  }
  if (!ReadWhole(descPath, &desc)) {
    std::fprintf(stderr, "kivo-lyr: cannot read %s\n", descPath);
    return 1;
  }
  // PngSize casts IHDR's values to int32, so a zero size or one above 0x7FFFFFFF both land here.
  if (width < 1 || height < 1) {
    std::fprintf(stderr, "kivo-lyr: %s has no picture size\n", inPath);
    return 1;
  }
  // The engine has to exist before CreateCDBNode; it stays up until Make returns.
  EngineScope engine(&RegisterEngineClasses);
  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  std::string error;
  // The text is handed over as raw bytes, so option text keeps its bytes as written. BuildLyrInfo
  // needs the picture size to check the rectangles.
  if (!tree.IsValid() || !BuildLyrInfo(std::string(desc.begin(), desc.end()), width, height, tree.Get(), &error)) {
    std::fprintf(stderr, "kivo-lyr: %s: %s\n", descPath, error.c_str());
    return 1;
  }
  Bytes out;
  if (!AttachLyrTree(png, tree.Get(), &out)) {
    std::fprintf(stderr, "kivo-lyr: cannot encode the layer tree\n");
    return 1;
  }
  // The whole input is already in memory, so OUT may name the same file as IN.
  if (!plat::ReplaceNativeFile(outPath, out.data(), out.size())) {
    std::fprintf(stderr, "kivo-lyr: cannot write %s\n", outPath);
    return 1;
  }
  return 0;
}

// PngSize here both checks the framing and makes sure the IHDR offsets read at 194 lie inside the
// file.
int Dump(const char* path) {
  Bytes file;
  std::int32_t width = 0, height = 0;
  if (!ReadWhole(path, &file) || !PngSize(file, &width, &height)) {
    std::fprintf(stderr, "kivo-lyr: %s is not a PNG file\n", path);
    return 1;
  }
  EngineScope engine(&RegisterEngineClasses);
  // kMaxFile keeps the size within 31 bits, so the cast to u32 keeps it whole.
  ref_ptr<KivoMemStream> stream(new KivoMemStream(file.data(), static_cast<std::uint32_t>(file.size())));
  Bytes info;
  // Any result other than Found is reported as a missing layer tree.
  if (lyr::FindInfoChunk(stream.Get(), &info) != lyr::InfoResult::Found) {
    std::fprintf(stderr, "kivo-lyr: %s holds no layer tree\n", path);
    return 1;
  }
  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  ref_ptr<KivoMemStream> block(new KivoMemStream(info.data(), static_cast<std::uint32_t>(info.size())));
  // A zero return from Load means the encoded tree could not be read back.
  if (!tree.IsValid() || tree->Load(block.Get()) == 0) {
    std::fprintf(stderr, "kivo-lyr: %s: the layer tree is damaged\n", path);
    return 1;
  }
  // These are the raw u32 values from IHDR rather than the int32 ones, so they print unsigned.
  std::printf("picture %u x %u\n", byte_order::GetU32BE(&file[16]), byte_order::GetU32BE(&file[20]));
  ref_ptr<KivoMemStream> text(new KivoMemStream());
  tree->DumpText(text.Get(), 0);
  // DumpText leaves the stream's position at its end, so Seek(0) rewinds it before the whole text
  // is read out.
  std::string out(text->GetSize(), '\0');
  text->Seek(0);
  text->Read(out.data(), static_cast<std::uint32_t>(out.size()));
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

// Each command needs its exact argument count; anything else prints the usage.
int main(int argc, char** argv) {
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  if (argc == 5 && std::strcmp(argv[1], "make") == 0) return Make(argv[2], argv[3], argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
  return tool_cli::WrongCommandLine(kUsage);
}
