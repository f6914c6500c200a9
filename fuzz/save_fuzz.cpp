// Save files, read the way the save and load screens and a restore read them: the header, the
// preview (information tree and thumbnail) and the save tree. The cipher passes bytes through,
// so mutations reach the packed body; half the inputs get their header checksum mended first,
// so mutations of the name, title and sizes are not all stopped by it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adv/scenario/save_form.h"
#include "fuzz/fuzz_support.h"

namespace {

// Stores and reads the tree back: what a save writes, a restore must read.
void CheckResave(IKCDBNode* tree) {
  save_form::SaveParts parts;
  parts.tree = tree;
  parts.appName = "torivane";
  std::vector<std::uint8_t> image;
  if (FAILED(save_form::Write(parts, &image))) std::abort();
  ref_ptr<KivoMemStream> in = fuzz::InputStream(image.data(), image.size());
  SaveHeader header;
  ref_ptr<IKCDBNode> again;
  if (FAILED(save_form::ReadHeader(in.Get(), "torivane", &header)) ||
      FAILED(save_form::ReadTreeParts(in.Get(), header, &again)))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::InstallPassThroughCipher(), fuzz::LoadBuildModule("blitcore_v2"));
  if (!ready) std::abort();
  std::vector<std::uint8_t> bytes(data, data + size);
  if (size >= SaveHeader::kSize && (data[size - 1] & 1)) {
    const std::uint32_t sum = save_form::Checksum(bytes.data());
    std::memcpy(bytes.data() + SaveHeader::kChecksumAt, &sum, 4);
  }
  ref_ptr<KivoMemStream> in = fuzz::InputStream(bytes.data(), bytes.size());
  SaveHeader header;
  if (FAILED(save_form::ReadHeader(in.Get(), "torivane", &header))) return 0;

  ref_ptr<IKCDBNode> info;
  ref_ptr<IKBg> thumbnail;
  if (SUCCEEDED(save_form::ReadPreviewParts(in.Get(), header, &info, &thumbnail))) {
    std::int32_t w = 0, h = 0;
    if (thumbnail) thumbnail->GetSize(&w, &h);
    if (static_cast<std::uint32_t>(w) != header.U32(SaveHeader::kWidthAt) ||
        static_cast<std::uint32_t>(h) != header.U32(SaveHeader::kHeightAt))
      std::abort();
    if (info) {
      ref_ptr<KivoMemStream> text(new KivoMemStream());
      info->DumpText(text.Get(), 8);
    }
  } else if (info || thumbnail) {
    std::abort();  // a refused preview hands out nothing
  }

  in->Seek(SaveHeader::kSize);
  ref_ptr<IKCDBNode> tree;
  if (SUCCEEDED(save_form::ReadTreeParts(in.Get(), header, &tree))) {
    if (!tree) std::abort();
    CheckResave(tree.Get());
  } else if (tree) {
    std::abort();
  }
  return 0;
}
