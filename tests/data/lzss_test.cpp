/*
 * Checks the engine's LZSS coder against fixed packed vectors, its size limits, and its behaviour
 * on cut or damaged input. It also checks its decoders against DecodeThroughWindow, a
 * byte-at-a-time model fed with random packed streams. Encode and Decode return 0 on success and 1
 * on failure, and with their last argument true they allocate output that the caller frees with
 * delete[]. The Buffer forms return HRESULTs. The fixture tests use the static CompressToBuffer
 * and DecompressToBuffer, which hand back ref-counted IKBuffer objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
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

// Sizes the output with PackedSize, then encodes into that exact caller-owned buffer (last
// argument false) and expects the size to stay equal. Empty input skips EncodeBuffer, which
// returns 1 for a zero-length source.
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

// Each vector must pack to exactly its bytes and decode back with every packed byte consumed, and
// UnpackedSize must give its plain length. The random tail checks that 1000 literals cost 1000 +
// 1000 / 8 = 1125 bytes.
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
    // The allocating Decode hands back new[] memory, so the unique_ptr frees it after the checks.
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
  // Encode refuses a zero-length source, while PackedSize reports 0 for it.
  EXPECT_EQ(coder->Encode(&one, 0, nullptr, &size, false), 1);
  EXPECT_EQ(coder->PackedSize(&one, 0), 0u);
  size = 0;
  EXPECT_EQ(coder->EncodeBuffer(&one, 0, &out, &size, true), 1);

  const Bytes abc = Of("abc");
  out = nullptr;
  // On success size is overwritten with the packed length, which the comparison below uses.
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
  // consumed counts only the packed bytes read until the asked length was reached, not the whole
  // input.
  EXPECT_EQ(consumed, 3u);
  out = nullptr;
  EXPECT_EQ(coder->Decode(zeros20.data(), 5, 25, &out, &consumed, true), 1);  // runs out
  delete[] out;
  // Zero is refused as an exact length.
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
  // With allocation on and length 0 on entry, DecodeBuffer finds the size itself and writes it
  // back.
  ASSERT_EQ(coder->DecodeBuffer(zeros20.data(), 5, &out, &length, true), S_OK);
  delete[] out;
  EXPECT_EQ(length, 20u);
  length = 20;
  std::uint8_t buf[20];
  out = buf;
  EXPECT_EQ(coder->DecodeBuffer(zeros20.data(), 2, &out, &length, false), E_FAIL);
  EXPECT_EQ(coder->DecodeBuffer(zeros20.data(), 0, &out, &length, false), E_FAIL);
  length = 0;
  // With allocation off, length is the caller's capacity, so 0 fails even for whole data.
  EXPECT_EQ(coder->DecodeBuffer(zeros20.data(), 5, &out, &length, false), E_FAIL);
}

// A caller that frees only on success must not leak: a failed allocating decode hands nothing back.
TEST(LzssTest, DecodeBufferHandsBackNothingWhenDataEndsInsideAMatch) {
  auto coder = std::make_unique<KivoLZSS>();
  const Bytes cut = {0x0F, 'a', 'b', 'c', 'd', 0x00};  // four literals, then half a match
  // 0 lets the decoder size the output, while 10 asks for a fixed length. Both must fail and leave
  // out null.
  for (std::uint32_t asked : {0u, 10u}) {
    std::uint8_t* out = nullptr;
    std::uint32_t length = asked;
    EXPECT_EQ(coder->DecodeBuffer(cut.data(), static_cast<std::uint32_t>(cut.size()), &out, &length, true), E_FAIL)
        << asked;
    EXPECT_EQ(out, nullptr) << asked;
    delete[] out;
  }
}

// The form decoded through its 4096-byte window one byte at a time, as written down: what the
// decoder must give for any packed bytes, whether an encoder could have made them or not.
struct WindowDecode {
  Bytes out;
  std::uint32_t consumed = 0;
  bool afterFlag = false, insideMatch = false;
};

// Decodes the first m bytes until limit bytes are made or input ends. r starts 18 before the
// window's end and the window starts zeroed, so early matches copy zeros. afterFlag marks input
// ending right after a flag byte, and insideMatch marks input ending after one byte of a match,
// which is still counted as consumed.
WindowDecode DecodeThroughWindow(const Bytes& src, std::uint32_t m, std::uint64_t limit) {
  WindowDecode d;
  std::uint8_t window[4096] = {};
  unsigned r = 4096 - 18, flags = 0;
  std::uint32_t in = 0;
  auto put = [&](std::uint8_t c) {
    d.out.push_back(c);
    window[r] = c;
    r = (r + 1) & 4095;
  };
  while (d.out.size() < limit) {
    // flags keeps 0xFF00 above the flag byte, and each shift brings the next bit down. After
    // reading 0x05, flags is 0xFF05; eight shifts later it is 0xFF, bit 8 is clear, and the next
    // flag byte is read.
    if (((flags >>= 1) & 0x100) == 0) {
      if (in >= m) break;
      flags = src[in++] | 0xFF00u;
      if (in >= m) {
        d.afterFlag = true;
        break;
      }
    }
    if (flags & 1) {
      if (in >= m) break;
      put(src[in++]);
    } else {
      if (in + 1 >= m) {
        if (in < m) ++in, d.insideMatch = true;
        break;
      }
      const unsigned b0 = src[in++], b1 = src[in++];
      // b0 is the low eight bits of a twelve-bit position and b1's high nibble the top four, while
      // b1's low nibble n gives 18 - n bytes (3 to 18). For example, b0 = 0x12 and b1 = 0x34 give
      // position 0x312 and length 14.
      const unsigned position = b0 | ((b1 & 0xF0u) << 4), length = 18 - (b1 & 0x0Fu);
      // Copying byte by byte lets a position just behind r repeat bytes this same match has just
      // written.
      for (unsigned k = 0; k < length && d.out.size() < limit; ++k) put(window[(position + k) & 4095]);
    }
  }
  d.consumed = in;
  return d;
}

// Random packed bytes: matches anywhere in the window (reaching the initial zeros, overlapping the
// bytes being written, a full window back), literal groups, cut at any point, asked for any length.
TEST(LzssTest, DecodersAgreeWithTheWindowOnArbitraryPackedBytes) {
  std::mt19937 rng(51);
  auto coder = std::make_unique<KivoLZSS>();
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    Bytes src;
    // Every tenth round allows up to 700 groups, enough to run past the 4096-byte window.
    const int groups = 1 + static_cast<int>(rng() % (round % 10 == 0 ? 700 : 40));
    std::uint32_t written = 0;
    for (int g = 0; g < groups; ++g) {
      const std::uint8_t flag = rng() % 3 == 0 ? 0xFF : static_cast<std::uint8_t>(rng());
      src.push_back(flag);
      for (int bit = 0; bit < 8; ++bit) {
        if (flag & (1u << bit)) {
          src.push_back(static_cast<std::uint8_t>(rng()));
          ++written;
          continue;
        }
        // Near the write position most of the time, so that copies overlap what they write.
        const unsigned writeAt = (4078 + written) & 4095;
        const unsigned position = rng() % 2 ? (writeAt - 1 - rng() % 20) & 4095 : rng() % 4096;
        const unsigned code = rng() % 16;
        src.push_back(static_cast<std::uint8_t>(position));
        // Inverse of the model's split: the position's top four bits go above the length code.
        src.push_back(static_cast<std::uint8_t>(((position >> 4) & 0xF0) | code));
        written += 18 - code;
      }
    }
    // Every fourth round cuts the input at a random length from 0 to all of it.
    const auto m = static_cast<std::uint32_t>(round % 4 == 0 ? rng() % (src.size() + 1) : src.size());

    const WindowDecode whole = DecodeThroughWindow(src, m, UINT32_MAX);
    const bool cut = whole.afterFlag || whole.insideMatch;
    // Empty or cut input must give 0; otherwise the full decoded length.
    EXPECT_EQ(coder->UnpackedSize(src.data(), m), m == 0 || cut ? 0u : whole.out.size());

    const std::uint32_t asked =
        rng() % 3 == 0 ? static_cast<std::uint32_t>(whole.out.size()) : 1 + rng() % (written + 40);
    const WindowDecode want = DecodeThroughWindow(src, m, asked);
    // Into the caller's buffer: what was made, and nothing written past it.
    Bytes buffer(asked, 0xA5);
    std::uint8_t* out = buffer.data();
    std::uint32_t length = asked;
    const HRESULT hr = coder->DecodeBuffer(src.data(), m, &out, &length, false);
    // Empty input or input ending inside a match fails, while input ending after a flag byte is
    // accepted.
    if (m == 0 || want.insideMatch) {
      EXPECT_EQ(hr, E_FAIL);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    // Input ending after a flag byte reports asked itself; otherwise the bytes actually made.
    EXPECT_EQ(length, want.afterFlag ? asked : want.out.size());
    ASSERT_LE(want.out.size(), buffer.size());
    EXPECT_TRUE(std::equal(want.out.begin(), want.out.end(), buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(want.out.size()), buffer.end(),
                            [](std::uint8_t b) { return b == 0xA5; }));
    // The exact-length decoder: done only when every asked byte was made.
    std::uint32_t consumed = 0;
    out = buffer.data();
    const int result = coder->Decode(src.data(), m, asked, &out, &consumed, false);
    // Two match bytes give at most 18 bytes, so m packed bytes give at most 9 × m. Past that
    // Decode may refuse the length before decoding, so the result goes unchecked.
    if (asked <= 9ull * m) {
      EXPECT_EQ(result, want.out.size() == asked ? 0 : 1);
      if (result == 0) {
        EXPECT_EQ(consumed, want.consumed);
      }
    }
  }
}

class LzssBufferTest : public EngineTest {};

TEST_F(LzssBufferTest, RoundTripsSizesUpTo70000) {
  std::mt19937 rng(7);
  // Sizes straddle 18 (the longest match), the 4096-byte window and 65536.
  for (std::size_t n : {0u, 1u, 2u, 17u, 18u, 19u, 255u, 4095u, 4096u, 4097u, 10000u, 65536u, 70000u}) {
    // Random, runs and text-like data in one buffer.
    Bytes plain(n);
    for (std::size_t i = 0; i < n; ++i) {
      // part splits the buffer into thirds: random bytes, runs of 50 equal bytes, then a repeating
      // 12-character phrase. n ? n : 1 avoids dividing by zero when n is 0.
      const std::size_t part = i * 3 / (n ? n : 1);
      plain[i] = part == 0 ? static_cast<std::uint8_t>(rng()) : part == 1 ? static_cast<std::uint8_t>(i / 50)
                                                                          : static_cast<std::uint8_t>("kivo engine "[i % 12]);
    }
    SCOPED_TRACE(n);
    ref_ptr<IKBuffer> packed = KivoLZSS::CompressToBuffer(plain.data(), static_cast<std::uint32_t>(n));
    ASSERT_TRUE(packed.IsValid());
    // A length of 0 still yields n bytes, so the size comes from the packed data.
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
  // The same bytes with the right length decode, so the failures above come from the lengths and
  // the cut.
  EXPECT_TRUE(KivoLZSS::DecompressToBuffer(zeros20.data(), 5, 20).IsValid());
}

}  // namespace
