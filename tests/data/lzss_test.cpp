#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/data/lzss.h"
#include "tests/support/engine_test.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Pack(const Bytes& in) {
  auto coder = std::make_unique<KivoLZSS>();
  std::uint32_t size = coder->PackedSize(in.data(), static_cast<std::uint32_t>(in.size()));
  Bytes out(size);
  std::uint8_t* dst = out.data();
  if (size) {
    EXPECT_EQ(coder->EncodeBuffer(in.data(), static_cast<std::uint32_t>(in.size()), &dst, &size, false), S_OK);
  }
  EXPECT_EQ(size, out.size());
  return out;
}

Bytes Random(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

struct Vector {
  const char* name;
  Bytes plain;
  Bytes packed;
};

TEST(LzssTest, PacksKnownVectorsExactly) {
  const std::vector<Vector> table = {
      {"abc", Of("abc"), {0x07, 'a', 'b', 'c'}},
      {"20 zeros", Bytes(20, 0), {0x06, 0xDC, 0xF0, 0x00, 0x00}},
      {"18 a", Bytes(18, 'a'), {0x01, 0x61, 0xEE, 0xF1}},
      {"3 zeros", Bytes(3, 0), {0x00, 0xDC, 0xFF}},
      {"40 zeros", Bytes(40, 0), {0x00, 0xDC, 0xF0, 0xFF, 0xF0, 0x11, 0x0E}},
      {"abc x6", Of("abcabcabcabcabcabc"), {0x07, 'a', 'b', 'c', 0xEE, 0xF3}},
      {"hello", Of("Hello, Hello, Hello!"), {0x7F, 'H', 'e', 'l', 'l', 'o', ',', ' ', 0xEE, 0xF6, 0x01, '!'}},
  };
  auto coder = std::make_unique<KivoLZSS>();
  for (const Vector& v : table) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(Pack(v.plain), v.packed);
    std::uint8_t* out = nullptr;
    std::uint32_t consumed = 0;
    ASSERT_EQ(coder->Decode(v.packed.data(), static_cast<std::uint32_t>(v.packed.size()),
                            static_cast<std::uint32_t>(v.plain.size()), &out, &consumed, true), 0);
    std::unique_ptr<std::uint8_t[]> owner(out);
    EXPECT_EQ(Bytes(out, out + v.plain.size()), v.plain);
    EXPECT_EQ(consumed, v.packed.size());
    EXPECT_EQ(coder->UnpackedSize(v.packed.data(), static_cast<std::uint32_t>(v.packed.size())), v.plain.size());
  }
  // Data without repeats: one flag byte for every 8 bytes begun.
  EXPECT_EQ(Pack(Random(1000, 1)).size(), 1125u);
}

TEST(LzssTest, EncoderLimits) {
  auto coder = std::make_unique<KivoLZSS>();
  const std::uint8_t one = 'x';
  std::uint8_t* out = nullptr;
  std::uint32_t size = 99;
  EXPECT_EQ(coder->Encode(&one, 1, &out, &size, true), 1);  // 2 bytes reach 2 x 1
  delete[] out;
  EXPECT_EQ(coder->PackedSize(&one, 1), 2u);
  EXPECT_EQ(coder->Encode(&one, 0, nullptr, &size, false), 1);
  EXPECT_EQ(coder->PackedSize(&one, 0), 0u);
  size = 0;
  EXPECT_EQ(coder->EncodeBuffer(&one, 0, &out, &size, true), 1);

  const Bytes abc = Of("abc");
  out = nullptr;
  ASSERT_EQ(coder->Encode(abc.data(), 3, &out, &size, true), 0);
  std::unique_ptr<std::uint8_t[]> owner(out);
  EXPECT_EQ(Bytes(out, out + size), (Bytes{0x07, 'a', 'b', 'c'}));
  // EncodeBuffer fails only past its capacity, and frees what it allocated itself.
  std::uint8_t small[3];
  std::uint8_t* dst = small;
  size = 3;
  EXPECT_EQ(coder->EncodeBuffer(abc.data(), 3, &dst, &size, false), E_FAIL);
  std::uint8_t exact[4];
  dst = exact;
  size = 4;
  EXPECT_EQ(coder->EncodeBuffer(abc.data(), 3, &dst, &size, false), S_OK);
  EXPECT_EQ(size, 4u);
}

TEST(LzssTest, DecodersOnShortAndCutData) {
  auto coder = std::make_unique<KivoLZSS>();
  const Bytes zeros20 = {0x06, 0xDC, 0xF0, 0x00, 0x00};
  std::uint8_t* out = nullptr;
  std::uint32_t consumed = 0;
  // A shorter length stops inside the match and reports what was consumed.
  ASSERT_EQ(coder->Decode(zeros20.data(), 5, 10, &out, &consumed, true), 0);
  delete[] out;
  EXPECT_EQ(consumed, 3u);
  out = nullptr;
  EXPECT_EQ(coder->Decode(zeros20.data(), 5, 25, &out, &consumed, true), 1);  // runs out
  delete[] out;
  EXPECT_EQ(coder->Decode(zeros20.data(), 5, 0, &out, &consumed, true), 1);
  // A length no 5 packed bytes can give is refused before allocating.
  out = nullptr;
  EXPECT_EQ(coder->Decode(zeros20.data(), 5, 0x7FFFFFFF, &out, &consumed, true), 1);
  EXPECT_EQ(out, nullptr);

  EXPECT_EQ(coder->UnpackedSize(zeros20.data(), 2), 0u);  // cut inside a match
  EXPECT_EQ(coder->UnpackedSize(zeros20.data(), 1), 0u);  // cut after a flag byte
  EXPECT_EQ(coder->UnpackedSize(zeros20.data(), 0), 0u);

  std::uint32_t length = 0;
  out = nullptr;
  ASSERT_EQ(coder->DecodeBuffer(zeros20.data(), 5, &out, &length, true), S_OK);
  delete[] out;
  EXPECT_EQ(length, 20u);
  length = 20;
  std::uint8_t buf[20];
  out = buf;
  EXPECT_EQ(coder->DecodeBuffer(zeros20.data(), 2, &out, &length, false), E_FAIL);
  EXPECT_EQ(coder->DecodeBuffer(zeros20.data(), 0, &out, &length, false), E_FAIL);
  length = 0;
  EXPECT_EQ(coder->DecodeBuffer(zeros20.data(), 5, &out, &length, false), E_FAIL);
}

// A caller that frees only on success must not leak: a failed allocating decode hands nothing back.
TEST(LzssTest, DecodeBufferHandsBackNothingWhenDataEndsInsideAMatch) {
  auto coder = std::make_unique<KivoLZSS>();
  const Bytes cut = {0x0F, 'a', 'b', 'c', 'd', 0x00};  // four literals, then half a match
  for (std::uint32_t asked : {0u, 10u}) {
    std::uint8_t* out = nullptr;
    std::uint32_t length = asked;
    EXPECT_EQ(coder->DecodeBuffer(cut.data(), static_cast<std::uint32_t>(cut.size()), &out, &length, true), E_FAIL)
        << asked;
    EXPECT_EQ(out, nullptr) << asked;
    delete[] out;
  }
}

class LzssBufferTest : public EngineTest {};

TEST_F(LzssBufferTest, RoundTripsSizesUpTo70000) {
  std::mt19937 rng(7);
  for (std::size_t n : {0u, 1u, 2u, 17u, 18u, 19u, 255u, 4095u, 4096u, 4097u, 10000u, 65536u, 70000u}) {
    // Random, runs and text-like data in one buffer.
    Bytes plain(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t part = i * 3 / (n ? n : 1);
      plain[i] = part == 0 ? static_cast<std::uint8_t>(rng()) : part == 1 ? static_cast<std::uint8_t>(i / 50)
                                                                          : static_cast<std::uint8_t>("kivo engine "[i % 12]);
    }
    SCOPED_TRACE(n);
    ref_ptr<IKBuffer> packed = KivoLZSS::CompressToBuffer(plain.data(), static_cast<std::uint32_t>(n));
    ASSERT_TRUE(packed.IsValid());
    ref_ptr<IKBuffer> back = KivoLZSS::DecompressToBuffer(packed->GetData(), packed->GetSize(), 0);
    ASSERT_TRUE(back.IsValid());
    ASSERT_EQ(back->GetSize(), n);
    const auto* p = static_cast<const std::uint8_t*>(back->GetData());
    EXPECT_EQ(Bytes(p, p + n), plain);
    // With the length given, the same.
    back = KivoLZSS::DecompressToBuffer(packed->GetData(), packed->GetSize(), static_cast<std::uint32_t>(n));
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back->GetSize(), n);
  }
}

TEST_F(LzssBufferTest, DecompressGivesNoBufferForDamagedInput) {
  const Bytes zeros20 = {0x06, 0xDC, 0xF0, 0x00, 0x00};
  EXPECT_FALSE(KivoLZSS::DecompressToBuffer(zeros20.data(), 5, 25).IsValid());         // too short
  EXPECT_FALSE(KivoLZSS::DecompressToBuffer(zeros20.data(), 2, 0).IsValid());          // cut
  EXPECT_FALSE(KivoLZSS::DecompressToBuffer(zeros20.data(), 5, 0xFFFFFFFFu).IsValid());  // absurd length
  EXPECT_TRUE(KivoLZSS::DecompressToBuffer(zeros20.data(), 5, 20).IsValid());
}

}  // namespace
