// kivo-stx: standing-character files for game authors.
//   kivo-stx make DESCRIPTION OUT.stx              packs the parts and the tree of the description
//   kivo-stx dump FILE.stx                         prints the tree and the members
//   kivo-stx show FILE.stx CLOTH FACE OUT.png [FRAME]
//                                                  the composed character as an RGBA PNG of its
//                                                  rectangle (FRAME picks a blink frame, default 0)
// Arguments are UTF-8; names inside the file are Shift-JIS. The tool loads secure, blitcore_v2 and
// loader from the module folder beside it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/archive2.h"
#include "engine/data/cdb_node.h"
#include "engine/data/file_stream.h"
#include "engine/data/mem_stream.h"
#include "engine/engine_classes.h"
#include "engine/graphics/stand/stx_file.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/png_file.h"
#include "platform/text_codec.h"
#include "tools/kivo-stx/stx_description.h"
#include "tools/common/archive_listing.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: kivo-stx make DESCRIPTION OUT.stx\n"
    "       kivo-stx dump FILE.stx\n"
    "       kivo-stx show FILE.stx CLOTH FACE OUT.png [FRAME]\n";

// A wrong command line returns status 2.
int Usage() {
  std::fprintf(stderr, "kivo-stx: wrong command line (kivo-stx --help shows the usage)\n");
  return 2;
}

bool LoadModules() {
  // Modules are loaded in this order, and the first failure stops the run.
  for (const char* name : {"module/secure.dll", "module/blitcore_v2.dll", "module/loader.dll"}) {
    if (FAILED(GetInterfaceMng()->LoadModule(name))) {
      std::fprintf(stderr, "kivo-stx: cannot load %s beside the tool\n", name);
      return false;
    }
  }
  return true;
}

bool Integer(const char* text, std::int32_t* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // The whole text must be a decimal within ±1000000, so "" and "12x" are both refused.
  if (!*text || *end || v < -1000000 || v > 1000000) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

// a - b for a blit offset, kept where sums of offsets and picture sides cannot overflow.
std::int32_t Offset(std::int32_t a, std::int32_t b) {
  // The subtraction is done in 64 bits and clamped to ±1048576; for example, a = 2147483647 and b
  // = -1 give 1048576.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} - b, -(1 << 20), 1 << 20));
}

int Make(const std::string& descPath, const std::string& outPath) {
  std::string text;
  if (plat::ReadNativeFile(descPath, kMaxStxSourceBytes, &text) != plat::ReadResult::Ok) {
    std::fprintf(stderr, "kivo-stx: cannot read %s\n", descPath.c_str());
    return 1;
  }
  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  std::vector<StxPart> parts;
  std::string error;
  // BuildStxInfo gets the description's folder along with the text.
  if (!tree || !BuildStxInfo(text, fs::path(descPath).parent_path(), tree.Get(), &parts, &error)) {
    std::fprintf(stderr, "kivo-stx: %s: %s\n", descPath.c_str(), error.c_str());
    return 1;
  }
  IKBuffer* block = nullptr;
  tree->SaveToBuffer(&block);
  if (!block) {
    std::fprintf(stderr, "kivo-stx: cannot encode the tree\n");
    return 1;
  }
  // Written by atomic replacement and kept only when complete, so a failed write leaves the old
  // file as it was.
  ref_ptr<KivoFileStream> target(new KivoFileStream());
  ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  bool ok = target->Open(plat::Utf8ToCp932(outPath).c_str(), "wb") && arc && SUCCEEDED(arc->CreateOnStream(target.Get()));
  // The "info" tree goes in first, then the parts in order; the loop stops at the first failed
  // add.
  ok = ok && SUCCEEDED(arc->AddBytes("info", block->GetData(), block->GetSize()));
  block->Release();
  for (const StxPart& part : parts) {
    if (!ok) break;
    ok = SUCCEEDED(arc->AddBytes(part.member.c_str(), part.bytes.data(), static_cast<std::uint32_t>(part.bytes.size())));
  }
  // Finish is called even after a failed add, as long as the archive exists, and success needs
  // both.
  ok = arc && SUCCEEDED(arc->Finish()) && ok;
  // The file is closed and kept only when everything before it succeeded.
  if (ok) ok = target->Close();
  if (!ok) {
    target->Discard();
    std::fprintf(stderr, "kivo-stx: cannot write %s\n", outPath.c_str());
    return 1;
  }
  return 0;
}

ref_ptr<KivoStxFile> OpenStx(const std::string& path) {
  ref_ptr<KivoStxFile> file(new KivoStxFile());
  if (FAILED(file->Open(plat::Utf8ToCp932(path).c_str()))) {
    std::fprintf(stderr, "kivo-stx: %s is not a readable standing-character file\n", path.c_str());
    return ref_ptr<KivoStxFile>();
  }
  return file;
}


int Dump(const std::string& path) {
  ref_ptr<KivoStxFile> file = OpenStx(path);
  if (!file) return 1;
  const KivoRect& r = file->Rect();
  std::printf("rect %d %d %d %d\n", r.x0, r.y0, r.x1, r.y1);
  ref_ptr<KivoMemStream> text(new KivoMemStream());
  file->Info()->DumpText(text.Get(), 0);
  // The dump is read back from the start of the memory stream and converted from CP932 to UTF-8.
  std::string out(text->GetSize(), '\0');
  text->Seek(0);
  text->Read(out.data(), static_cast<std::uint32_t>(out.size()));
  std::printf("info\n%s", plat::Cp932ToUtf8(out).c_str());
  // The member list is the archive's own index.
  ref_ptr<KivoFileStream> stream(new KivoFileStream());
  ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  IKCDBNode* index = nullptr;
  if (!stream->Open(plat::Utf8ToCp932(path).c_str(), "rb") || !arc || FAILED(arc->Open(stream.Get())) ||
      FAILED(arc->GetIndex(&index))) {
    std::fprintf(stderr, "kivo-stx: cannot list the members of %s\n", path.c_str());
    return 1;
  }
  std::printf("members\n");
  tool_cli::PrintArchiveMembers(index, "", "  ");
  index->Release();
  // A failed flush of standard output makes the status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Show(const std::string& path, const std::string& cloth, const char* faceText, const std::string& outPath,
         const char* frameText) {
  std::int32_t face = 0, frame = 0;
  // Any face in range is accepted, but a frame must be 0 or more. Bad numbers give the usage
  // status 2.
  if (!Integer(faceText, &face) || (frameText && (!Integer(frameText, &frame) || frame < 0))) return Usage();
  ref_ptr<KivoStxFile> file = OpenStx(path);
  if (!file) return 1;
  StxLayerSet set;
  if (FAILED(file->GetData(plat::Utf8ToCp932(cloth).c_str(), face, &set, false))) {
    std::fprintf(stderr, "kivo-stx: cannot compose %s face %d\n", cloth.c_str(), face);
    return 1;
  }
  const KivoRect& r = set.fileRect;
  // The sides are computed in 64 bits so that a wide rectangle cannot overflow before the checks.
  const std::int64_t w = std::int64_t{r.x1} - r.x0, h = std::int64_t{r.y1} - r.y0;
  ref_ptr<IKBg> picture = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (w < 1 || h < 1 || w > KivoStxFile::kMaxFrameSide || h > KivoStxFile::kMaxFrameSide || !picture ||
      FAILED(picture->Create(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), 1, 0))) {
    std::fprintf(stderr, "kivo-stx: the character rectangle %d %d %d %d cannot be drawn\n", r.x0, r.y0, r.x1, r.y1);
    return 1;
  }
  // Rectangles are screen coordinates: the picture's origin is the character rectangle's corner.
  picture->Blt(set.clothImage.Get(), Offset(set.clothRect.x0, r.x0), Offset(set.clothRect.y0, r.y0), 255, nullptr, nullptr, nullptr);
  if (!set.frames.empty()) {
    // The frame wraps around the count, so frame 5 with 2 frames draws frame 1.
    const StxLayer& f = set.frames[static_cast<std::size_t>(frame) % set.frames.size()];
    picture->Blt(f.image.Get(), Offset(f.rect.x0, r.x0), Offset(f.rect.y0, r.y0), 255, nullptr, nullptr, nullptr);
  }
  if (!plat::WritePng(plat::Utf8ToCp932(outPath).c_str(), picture->GetPixels(), static_cast<int>(w),
                      static_cast<int>(h), picture->GetPitch(), true)) {
    std::fprintf(stderr, "kivo-stx: cannot write %s\n", outPath.c_str());
    return 1;
  }
  // Prints the picture's size and how many blink frames the set has.
  std::printf("%s: %lld x %lld, %zu frame(s)\n", outPath.c_str(), static_cast<long long>(w),
              static_cast<long long>(h), set.frames.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  // make takes 4 arguments, dump 3, and show 6 or 7.
  const bool known = (command == "make" && argc == 4) || (command == "dump" && argc == 3) ||
                     (command == "show" && (argc == 6 || argc == 7));
  if (!known) return Usage();
  // The engine and the modules are set up only after the command line has been checked.
  EngineScope engine(&RegisterEngineClasses);
  if (!LoadModules()) return 1;
  if (command == "make") return Make(argv[2], argv[3]);
  if (command == "dump") return Dump(argv[2]);
  return Show(argv[2], argv[3], argv[4], argv[5], argc == 7 ? argv[6] : nullptr);
}
