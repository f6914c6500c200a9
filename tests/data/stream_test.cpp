/*
 * Exercises the engine's memory and file streams directly. A growable memory stream fills gaps
 * with zeros, and transfers must come back intact wherever they cross a block edge. A fixed memory
 * stream over the caller's buffer clamps writes to that buffer, and transfers ending past 32 bits
 * are refused. The last test drives one file stream through failed opens, calls while closed, a
 * write, a reopen and a read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/file_stream.h"
#include "engine/data/mem_stream.h"
#include "tests/support/engine_test.h"

namespace {

// Starts and lengths in the boundary test are placed around this block size so transfers begin,
// end or straddle block edges.
constexpr std::uint32_t kBlock = KivoMemStream::kBlockSize;

// Byte i is (i * 7 + 3) mod 256, so 0 gives 3, 1 gives 10 and 37 gives 6; neighbouring bytes
// differ, so a shifted or duplicated block would not compare equal.
std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return v;
}

TEST(MemStreamTest, GrowableStartsEmptyAndFillsGapsWithZeros) {
  ref_ptr<KivoMemStream> s(new KivoMemStream());
  std::uint8_t b = 0;
  EXPECT_EQ(s->GetSize(), 0u);
  EXPECT_EQ(s->Tell(), 0u);
  EXPECT_EQ(s->Read(&b, 1), 0u);
  EXPECT_EQ(s->Seek(20000), 0u);  // memory streams answer 0 whatever the position
  // The write lands at 20000 even though nothing was stored before it, so the size becomes 20000 +
  // 5 = 20005.
  EXPECT_EQ(s->Write("abcde", 5), 5u);
  EXPECT_EQ(s->GetSize(), 20005u);
  std::vector<char> back(20005, 'x');
  s->Seek(0);
  // Asking for 30000 bytes returns only the 20005 stored; the first 20000 are the zero-filled gap.
  ASSERT_EQ(s->Read(back.data(), 30000), 20005u);
  EXPECT_EQ(std::count(back.begin(), back.begin() + 20000, '\0'), 20000);
  EXPECT_EQ(std::string(back.data() + 20000, 5), "abcde");
}

TEST(MemStreamTest, TransfersAcrossBlockBoundaries) {
  // Starts sit before, on and after one block edge, and lengths run from one byte to more than
  // three blocks; for example start kBlock - 1 with n = kBlock + 1 ends exactly on the second
  // edge.
  for (std::uint32_t start : {0u, kBlock - 1, kBlock, kBlock + 1}) {
    for (std::uint32_t n : {1u, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 5}) {
      SCOPED_TRACE(testing::Message() << "start " << start << " n " << n);
      ref_ptr<KivoMemStream> s(new KivoMemStream());
      const auto data = Pattern(n);
      s->Seek(start);
      ASSERT_EQ(s->Write(data.data(), n), n);
      EXPECT_EQ(s->Tell(), start + n);
      EXPECT_EQ(s->GetSize(), start + n);
      std::vector<std::uint8_t> back(n);
      s->Seek(start);
      // The read asks for 100 bytes more than were written, and the size start + n caps it at n.
      ASSERT_EQ(s->Read(back.data(), n + 100), n);
      EXPECT_EQ(back, data);
    }
  }
}

TEST(MemStreamTest, FixedFormClampsWritesAndResetKeepsCallerMemory) {
  std::vector<std::uint8_t> mem(100, 0x11);
  ref_ptr<KivoMemStream> s(new KivoMemStream(mem.data(), 100));
  const auto data = Pattern(200);
  s->Seek(90);
  // From position 90 only 100 - 90 = 10 bytes fit in the caller's buffer; the other 190 are
  // dropped and the size stays 100.
  EXPECT_EQ(s->Write(data.data(), 200), 10u);
  EXPECT_EQ(s->GetSize(), 100u);
  // Byte 89 keeps its fill, so the clamped write began exactly at the position.
  EXPECT_EQ(mem[89], 0x11);
  EXPECT_EQ(mem[90], data[0]);
  EXPECT_EQ(mem[99], data[9]);
  s->Seek(500);
  // A position past the fixed end accepts nothing at all.
  EXPECT_EQ(s->Write(data.data(), 1), 0u);
  // Reset empties the stream and detaches it from the caller's buffer, which keeps its contents
  // after later writes.
  s->Reset();
  EXPECT_EQ(s->GetSize(), 0u);
  EXPECT_EQ(s->Write("z", 1), 1u);  // growable now, with its own memory
  EXPECT_EQ(mem[0], 0x11);
}

TEST(MemStreamTest, TransferEndingPast4GiBIsRefused) {
  ref_ptr<KivoMemStream> s(new KivoMemStream());
  // 0xFFFFFFF0 + 19 = 0x100000003 does not fit in 32 bits, so the whole write is refused and the
  // seek alone leaves the size at 0.
  s->Seek(0xFFFFFFF0u);
  EXPECT_EQ(s->Write("0123456789abcdefXYZ", 19), 0u);
  EXPECT_EQ(s->GetSize(), 0u);
}

TEST(FileStreamTest, OperationsOnOpenAndClosedFiles) {
  TempDir dir;
  const std::string path = dir.str() + "/f.bin";
  ref_ptr<KivoFileStream> f(new KivoFileStream());
  char b[4];
  // An empty path, a null path and a file that does not exist all fail to open, and the path stays
  // empty.
  EXPECT_FALSE(f->Open("", "rb"));
  EXPECT_FALSE(f->Open(nullptr, "rb"));
  EXPECT_FALSE(f->Open(path.c_str(), "rb"));
  EXPECT_STREQ(f->GetPath(), "");
  // The sum is 0 only if each of the five calls answers 0 on a closed stream.
  EXPECT_EQ(f->Read(b, 4) + f->Write("x", 1) + f->Seek(3) + f->GetSize() + f->Tell(), 0u);

  ASSERT_TRUE(f->Open(path.c_str(), "wb"));
  EXPECT_EQ(f->Write("0123456789", 10), 10u);
  // Closing the write handle before reopening makes the ten bytes visible to the read-mode open.
  EXPECT_TRUE(f->Close());
  ASSERT_TRUE(f->Open(path.c_str(), "rb"));
  EXPECT_EQ(f->Seek(4), 4u);  // file streams answer the new position
  EXPECT_EQ(f->GetSize(), 10u);
  EXPECT_EQ(f->Tell(), 4u);  // GetSize does not move the position
  EXPECT_EQ(f->Read(b, 4), 4u);
  EXPECT_EQ(std::string(b, 4), "4567");
  f->Close();
  // Close also clears the path.
  EXPECT_STREQ(f->GetPath(), "");
}

}  // namespace
