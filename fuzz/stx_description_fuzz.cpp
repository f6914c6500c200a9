// The description that kivo-stx makes a character file from: any bytes must give the "info" tree
// with its parts, or a "line N: reason", never a crash, a hang or a runaway allocation. Parts are
// read from a folder of this process: two small pictures, a folder and a file that is no picture.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/cdb_node.h"
#include "fuzz/fuzz_support.h"
#include "platform/png_file.h"
#include "tools/kivo-stx/stx_description.h"

namespace {

const std::filesystem::path& Parts() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d = fuzz::TempFolder() / "stx_parts";
    std::filesystem::create_directories(d / "dir");
    const std::vector<std::uint32_t> px(16 * 8, 0x80FF8040u);
    if (!plat::WritePng((d / "a.png").c_str(), px.data(), 4, 4, 16, true) ||
        !plat::WritePng((d / "b.png").c_str(), px.data(), 16, 8, 64, true) ||
        !fuzz::WriteFile(d / "text.png", std::string("not a picture")))
      std::abort();
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  const std::string text(reinterpret_cast<const char*>(data), size);
  ref_ptr<IKCDBNode> tree = CreateCDBNode();
  std::vector<StxPart> parts;
  std::string error;
  if (!BuildStxInfo(text, Parts(), tree.Get(), &parts, &error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  // A made tree names its rectangle and stores a part for every layer.
  if (!tree->GetNode("StxInfo") || parts.empty()) std::abort();
  for (const StxPart& part : parts)
    if (part.member.empty() || part.bytes.empty()) std::abort();
  return 0;
}
