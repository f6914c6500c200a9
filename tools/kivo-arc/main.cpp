// kivo-arc: archives for game authors.
//   kivo-arc pack DIR OUT.arc   packs every file under DIR (names relative to DIR, "/" between)
//   kivo-arc list ARC           prints each member's name and size
//   kivo-arc cat ARC NAME       writes one member to standard output
// Paths and names on the command line are UTF-8; inside archives they are Shift-JIS.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/archive2.h"
#include "engine/data/file_stream.h"
#include "engine/engine_classes.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "tools/common/command_line.h"
#include "tools/common/archive_listing.h"

namespace {

const tool_cli::Usage kUsage{"kivo-arc",
                             "usage: kivo-arc pack DIR OUT.arc   pack every file under DIR into OUT.arc\n"
                             "       kivo-arc list ARC           each member's name and size\n"
                             "       kivo-arc cat ARC NAME       one member on standard output\n"};

// Called once in main before any command, so each command runs only after this module has loaded;
// a failure ends the tool with status 1.
bool LoadSecure() {
  if (SUCCEEDED(GetInterfaceMng()->LoadModule("module/secure.dll"))) return true;
  std::fprintf(stderr, "kivo-arc: cannot load module/secure.so beside the tool\n");
  return false;
}

// Packs the files in the order ListFilesUnder returns them. Member names are the relative paths
// converted to CP932, and each file is read from DIR joined to its name with "/".
int Pack(const std::string& dir, const std::string& out) {
  std::vector<std::string> files;
  if (!plat::ListFilesUnder(dir, &files)) {
    std::fprintf(stderr, "kivo-arc: cannot read the folder %s\n", dir.c_str());
    return 1;
  }
  // Written by atomic replacement and kept only when complete, so a failed pack leaves the old
  // archive as it was.
  ref_ptr<KivoFileStream> target(new KivoFileStream());
  ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  // If the target cannot be opened or the archive cannot be started on it, the target stream is
  // discarded before the error is reported.
  if (!target->Open(plat::Utf8ToCp932(out).c_str(), "wb") || !arc || FAILED(arc->CreateOnStream(target.Get()))) {
    target->Discard();
    std::fprintf(stderr, "kivo-arc: cannot write %s\n", out.c_str());
    return 1;
  }
  bool ok = true;
  for (const std::string& file : files) {
    const std::string name = plat::Utf8ToCp932(file);
    const std::string path = plat::Utf8ToCp932(dir + "/" + file);
    ref_ptr<KivoFileStream> in(new KivoFileStream());
    // The first file that cannot be opened or added stops the loop, but Finish still runs below.
    if (!in->Open(path.c_str(), "rb") || FAILED(arc->AddFile(name.c_str(), in.Get()))) {
      std::fprintf(stderr, "kivo-arc: cannot add %s\n", file.c_str());
      ok = false;
      break;
    }
  }
  // Finish runs even after a failed add. The target is closed only when everything has succeeded
  // so far, and it is discarded otherwise.
  ok = SUCCEEDED(arc->Finish()) && ok;
  if (ok) ok = target->Close();
  if (!ok) {
    target->Discard();
    std::fprintf(stderr, "kivo-arc: cannot finish %s\n", out.c_str());
    return 1;
  }
  return 0;
}

// The stream is handed back through *file, and List and Cat both keep it in scope for as long as
// they use arc.
ref_ptr<IKArchive> OpenArchive(const std::string& path, ref_ptr<KivoFileStream>* file) {
  *file = ref_ptr<KivoFileStream>(new KivoFileStream());
  ref_ptr<IKArchive> arc = KivoCreate<IKArchive>(kivo_id::CLSID_KivoArchive2);
  if (!(*file)->Open(plat::Utf8ToCp932(path).c_str(), "rb") || !arc || FAILED(arc->Open(file->Get()))) {
    std::fprintf(stderr, "kivo-arc: %s is not a readable archive\n", path.c_str());
    return ref_ptr<IKArchive>();
  }
  return arc;
}


int List(const std::string& path) {
  ref_ptr<KivoFileStream> file;
  ref_ptr<IKArchive> arc = OpenArchive(path, &file);
  IKCDBNode* raw = nullptr;
  // A failed open has already printed its message; a failed index read returns 1 without a message
  // of its own.
  if (!arc || FAILED(arc->GetIndex(&raw))) return 1;
  const ref_ptr<IKCDBNode> index = ref_ptr<IKCDBNode>::Adopt(raw);
  // Listing starts at the root with an empty prefix and indent, so members print as full paths
  // such as dir/file.
  tool_cli::PrintArchiveMembers(index.Get(), "", "");
  return 0;
}

int Cat(const std::string& path, const std::string& name) {
  ref_ptr<KivoFileStream> file;
  ref_ptr<IKArchive> arc = OpenArchive(path, &file);
  if (!arc) return 1;
  IKStream* raw = nullptr;
  if (FAILED(arc->OpenFile(plat::Utf8ToCp932(name).c_str(), &raw))) {
    std::fprintf(stderr, "kivo-arc: no member %s\n", name.c_str());
    return 1;
  }
  ref_ptr<IKStream> member = ref_ptr<IKStream>::Adopt(raw);
  // The member is copied in 64 KiB pieces until Read returns 0.
  std::vector<char> buf(1 << 16);
  std::uint32_t total = 0;
  while (std::uint32_t n = member->Read(buf.data(), static_cast<std::uint32_t>(buf.size()))) {
    std::fwrite(buf.data(), 1, n, stdout);
    total += n;
  }
  // A member that ends short of its recorded size is reported as damaged, and the bytes already
  // written stay on standard output.
  const bool whole = total == member->GetSize();
  if (!whole) {
    std::fprintf(stderr, "kivo-arc: %s is damaged\n", name.c_str());
    return 1;
  }
  // A failed flush of standard output also gives status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  // With fewer than two arguments after the tool name the command line is wrong, and the engine is
  // never started.
  if (argc < 3) return tool_cli::WrongCommandLine(kUsage);
  const std::string command = argv[1];
  EngineScope engine(&RegisterEngineClasses);
  if (!LoadSecure()) return 1;
  // Each command needs an exact argument count: pack and cat take two arguments after the command
  // word, list takes one. Anything else falls through to the usage error.
  if (command == "pack" && argc == 4) return Pack(argv[2], argv[3]);
  if (command == "list" && argc == 3) return List(argv[2]);
  if (command == "cat" && argc == 4) return Cat(argv[2], argv[3]);
  return tool_cli::WrongCommandLine(kUsage);
}
