// kivo-lzss pack|unpack FILE OUT: the engine's LZSS form. A packed file is the plain length
// (u32, little-endian) followed by the packed bytes, since the form carries no length itself.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/lzss.h"

namespace {

constexpr std::uint64_t kMaxInput = 0xFFFFFFFFu;

bool ReadAll(const char* path, std::vector<std::uint8_t>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && out->size() < kMaxInput;
}

bool WriteAll(const char* path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out.flush());
}

int Usage() {
  std::fprintf(stderr, "usage: kivo-lzss pack|unpack FILE OUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string verb = argv[1];
  std::vector<std::uint8_t> in;
  if (!ReadAll(argv[2], &in)) {
    std::fprintf(stderr, "kivo-lzss: cannot read %s\n", argv[2]);
    return 1;
  }
  auto coder = std::make_unique<KivoLZSS>();
  std::vector<std::uint8_t> out;
  if (verb == "pack") {
    const auto n = static_cast<std::uint32_t>(in.size());
    out.resize(4);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(n >> (8 * i));
    if (n > 0) {
      out.resize(4 + static_cast<std::size_t>(coder->PackedSize(in.data(), n)));
      std::uint8_t* dst = out.data() + 4;
      std::uint32_t capacity = static_cast<std::uint32_t>(out.size() - 4);
      if (coder->EncodeBuffer(in.data(), n, &dst, &capacity, false) != S_OK) {
        std::fprintf(stderr, "kivo-lzss: cannot pack %s\n", argv[2]);
        return 1;
      }
    }
  } else if (verb == "unpack") {
    if (in.size() < 4) {
      std::fprintf(stderr, "kivo-lzss: %s is not a packed file\n", argv[2]);
      return 1;
    }
    const std::uint32_t n = in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
    if (n > 0) {
      std::uint8_t* plain = nullptr;
      if (coder->Decode(in.data() + 4, static_cast<std::uint32_t>(in.size() - 4), n, &plain, nullptr, true) != 0) {
        delete[] plain;
        std::fprintf(stderr, "kivo-lzss: %s is damaged\n", argv[2]);
        return 1;
      }
      out.assign(plain, plain + n);
      delete[] plain;
    }
  } else {
    return Usage();
  }
  if (!WriteAll(argv[3], out.data(), out.size())) {
    std::fprintf(stderr, "kivo-lzss: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
