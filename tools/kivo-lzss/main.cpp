// kivo-lzss pack|unpack FILE OUT: the engine's LZSS form. A packed file is the plain length
// (u32, little-endian) followed by the packed bytes, since the form carries no length itself.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/lzss.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "tools/common/command_line.h"

namespace {

// The limit keeps any file's length within u32, so the 4-byte length header written at 256 holds
// it exactly.
constexpr std::size_t kMaxInput = 0xFFFFFFFEu;

const tool_cli::Usage kUsage{"kivo-lzss",
                             "usage: kivo-lzss pack FILE OUT     OUT: FILE's length (u32) and its LZSS form\n"
                             "       kivo-lzss unpack FILE OUT   OUT: the plain bytes of a packed FILE\n"};

bool ReadAll(const char* path, std::vector<std::uint8_t>* out) {
  std::string bytes;
  if (plat::ReadNativeFile(path, kMaxInput, &bytes) != plat::ReadResult::Ok) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

// Both verbs read the whole input, build the output in memory and only then replace OUT, so a
// failure before the write leaves OUT as it was.
int main(int argc, char** argv) {
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  if (argc != 4) return tool_cli::WrongCommandLine(kUsage);
  const std::string verb = argv[1];
  if (verb != "pack" && verb != "unpack") return tool_cli::WrongCommandLine(kUsage);
  std::vector<std::uint8_t> in;
  if (!ReadAll(argv[2], &in)) {
    std::fprintf(stderr, "kivo-lzss: cannot read %s\n", argv[2]);
    return 1;
  }
  auto coder = std::make_unique<KivoLZSS>();
  std::vector<std::uint8_t> out;
  if (verb == "pack") {
    // For an empty input, only this 4-byte header is written and the coder is never called.
    const auto n = static_cast<std::uint32_t>(in.size());
    byte_order::AppendU32LE(&out, n);
    if (n > 0) {
      // PackedSize decides the room EncodeBuffer may write into; dst and capacity go in by
      // pointer, as the call's interface takes them.
      out.resize(4 + static_cast<std::size_t>(coder->PackedSize(in.data(), n)));
      std::uint8_t* dst = out.data() + 4;
      std::uint32_t capacity = static_cast<std::uint32_t>(out.size() - 4);
      if (coder->EncodeBuffer(in.data(), n, &dst, &capacity, false) != S_OK) {
        std::fprintf(stderr, "kivo-lzss: cannot pack %s\n", argv[2]);
        return 1;
      }
    }
  } else if (verb == "unpack") {
    // Fewer than 4 bytes cannot even hold the length header.
    if (in.size() < 4) {
      std::fprintf(stderr, "kivo-lzss: %s is not a packed file\n", argv[2]);
      return 1;
    }
    // A header of zero gives an empty output without decoding, which is how an empty file
    // round-trips.
    const std::uint32_t n = byte_order::GetU32LE(in.data());
    if (n > 0) {
      std::uint8_t* plain = nullptr;
      // Decode hands back a new[] buffer, which is freed both on failure and after the copy. Any
      // nonzero return counts as damage.
      if (coder->Decode(in.data() + 4, static_cast<std::uint32_t>(in.size() - 4), n, &plain, nullptr, true) != 0) {
        delete[] plain;
        std::fprintf(stderr, "kivo-lzss: %s is damaged\n", argv[2]);
        return 1;
      }
      // Exactly n bytes are copied, the length the header promised.
      out.assign(plain, plain + n);
      delete[] plain;
    }
  }
  // An empty result is still written, giving an empty OUT.
  if (!plat::ReplaceNativeFile(argv[3], out.data(), out.size())) {
    std::fprintf(stderr, "kivo-lzss: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
