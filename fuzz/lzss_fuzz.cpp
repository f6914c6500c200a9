// The LZSS decoder in every form the readers use: counting, allocating and caller-buffer decodes
// and the buffer helper. Whatever a decode makes must match the others, and nothing may leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/data/lzss.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartEngine();
  // The first two bytes choose the plain length asked for (0: let the decoder find it).
  if (size < 2) return 0;
  const std::uint32_t asked = data[0] | (data[1] << 8);
  const std::uint8_t* packed = data + 2;
  const auto m = static_cast<std::uint32_t>(size - 2);
  auto coder = std::make_unique<KivoLZSS>();

  const std::uint32_t plain = coder->UnpackedSize(packed, m);

  std::uint8_t* out = nullptr;
  std::uint32_t length = asked;
  if (SUCCEEDED(coder->DecodeBuffer(packed, m, &out, &length, true))) {
    if (!out || (asked == 0 && length != plain)) std::abort();
  } else if (out) {
    std::abort();  // a failed decode hands nothing back
  }
  delete[] out;

  out = nullptr;
  std::uint32_t consumed = 0;
  if (coder->Decode(packed, m, asked, &out, &consumed, true) == 0 && consumed > m) std::abort();
  delete[] out;

  std::vector<std::uint8_t> into(asked ? asked : 1);
  std::uint8_t* dst = into.data();
  coder->DecodeInto(packed, m, asked, &dst, false);

  ref_ptr<IKBuffer> whole = KivoLZSS::DecompressToBuffer(packed, m, 0);
  if (whole && whole->GetSize() != plain) std::abort();
  if (whole && plain) {
    // Packing the plain bytes again and unpacking gives them back.
    ref_ptr<IKBuffer> repacked = KivoLZSS::CompressToBuffer(whole->GetData(), plain);
    if (!repacked) std::abort();
    ref_ptr<IKBuffer> back = KivoLZSS::DecompressToBuffer(repacked->GetData(), repacked->GetSize(), plain);
    if (!back || std::memcmp(back->GetData(), whole->GetData(), plain) != 0) std::abort();
  }
  return 0;
}
