#include "engine/data/seal_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/data/file_stream.h"
#include "engine/data/lzss.h"
#include "platform/byte_order.h"
#include "platform/random.h"

namespace {

constexpr std::uint32_t kChecksumModulus = 17;
// Pairs of header positions exchanged in the stored form; each position appears once.
constexpr int kSwaps[][2] = {{4, 13}, {5, 10}, {6, 15}, {7, 8}, {9, 14}, {11, 12}};

}  // namespace

KivoSealStream::KivoSealStream() { FillZeros(); }

KivoSealStream::~KivoSealStream() {
  if (!bound_.empty()) {
    const std::string path = bound_;
    bound_.clear();
    SaveFile(path.c_str());
  }
}

void KivoSealStream::FillZeros() {
  Reset();
  const std::uint8_t zeros[kInitialSize] = {};
  Write(zeros, kInitialSize);
  Seek(0);
}

std::uint32_t KivoSealStream::Checksum(const std::uint8_t* bytes, std::uint32_t n) {
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < n; ++i) sum += bytes[i] + i % kChecksumModulus;
  return sum;
}

void KivoSealStream::SwapHeader(std::uint8_t* header) {
  for (const auto& s : kSwaps) std::swap(header[s[0]], header[s[1]]);
}

std::uint32_t KivoSealStream::WriteTo(IKStream* target) {
  const std::uint32_t n = GetSize();
  if (n == 0 || !target) return 0;
  std::uint8_t header[16];
  byte_order::PutU32LE(header, 0, kMagic);
  byte_order::PutU32LE(header, 8, static_cast<std::uint32_t>(plat::RandomWord()));
  bound_.clear();

  std::vector<std::uint8_t> plain(n);
  Seek(0);
  Read(plain.data(), n);
  byte_order::PutU32LE(header, 4, Checksum(plain.data(), n));
  byte_order::PutU32LE(header, 12, n);
  for (auto& b : plain) b = static_cast<std::uint8_t>(~b);

  // EncodeBuffer into 2n bytes never fails for n >= 1, so a one-byte stream packs too.
  auto coder = std::make_unique<KivoLZSS>();
  std::uint8_t* packed = nullptr;
  std::uint32_t packedSize = 0;
  if (coder->EncodeBuffer(plain.data(), n, &packed, &packedSize, true) != S_OK) return 0;
  std::unique_ptr<std::uint8_t[]> owner(packed);
  SwapHeader(header);
  const std::uint32_t written = target->Write(header, sizeof(header));
  return written + target->Write(packed, packedSize);
}

bool KivoSealStream::ReadFrom(IKStream* source) {
  FillZeros();
  if (!source) return false;
  std::uint8_t header[16];
  if (source->Read(header, sizeof(header)) != sizeof(header)) return false;
  SwapHeader(header);
  const std::uint32_t checksum = byte_order::GetU32LE(header, 4);
  const std::uint32_t plainLength = byte_order::GetU32LE(header, 12);

  const std::uint32_t p = source->Tell();
  const std::uint32_t size = source->GetSize();
  const std::uint64_t rest = size > p ? size - p : 0;
  // The length comes from the file: it must be one the packed bytes can give, and no more of
  // the source is read than a block of that length can occupy.
  if (plainLength == 0 || plainLength > KivoLZSS::kMaxExpansion * rest) return false;
  const std::uint64_t most = static_cast<std::uint64_t>(plainLength) + plainLength / 8 + 1;
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(std::min(rest, most)));
  const std::uint32_t got = source->Read(packed.data(), static_cast<std::uint32_t>(packed.size()));

  auto coder = std::make_unique<KivoLZSS>();
  std::uint8_t* plain = nullptr;
  std::uint32_t consumed = 0;
  const int r = coder->Decode(packed.data(), got, plainLength, &plain, &consumed, true);
  std::unique_ptr<std::uint8_t[]> owner(plain);
  if (r != 0) return false;
  for (std::uint32_t i = 0; i < plainLength; ++i) plain[i] = static_cast<std::uint8_t>(~plain[i]);
  if (Checksum(plain, plainLength) != checksum) return false;

  Seek(0);
  if (Write(plain, plainLength) != plainLength) {
    Seek(0);
    return false;
  }
  Seek(0);
  source->Seek(p + consumed);
  return true;
}

std::uint32_t KivoSealStream::SaveFile(const char* path) {
  ref_ptr<KivoFileStream> file(new KivoFileStream());
  if (!file->Open(path, "wb")) return 0;
  const std::uint32_t written = WriteTo(file.Get());
  // The file replaces the old one only when every write and the rename succeeded.
  return file->Close() ? written : 0;
}

bool KivoSealStream::OpenFile(const char* path, bool readOnly) {
  if (!bound_.empty()) {
    const std::string old = bound_;
    bound_.clear();
    SaveFile(old.c_str());
  }
  ref_ptr<KivoFileStream> file(new KivoFileStream());
  if (!file->Open(path, "rb")) return !readOnly;
  const bool ok = ReadFrom(file.Get());
  // Bound only after a good read: a damaged file is never overwritten with zeros.
  if (ok && !readOnly) bound_ = path;
  return ok;
}
