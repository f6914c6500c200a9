/*
 * Checks the sealed stream's stored form and its file binding, using only what the public calls
 * show. A new stream holds 100 zero bytes, and a rejected read puts those 100 zeros back. Seal()
 * writes a 16-byte header followed by packed bytes, and ReadFrom() takes exactly one such block
 * and leaves the source just past it. SwapHeader() moves the header bytes into their field
 * positions, and a second call undoes the first. OpenFile() with read-only false binds the path
 * only after a good read, and a bound stream writes itself back when it is released.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/data/file_stream.h"
#include "engine/data/seal_stream.h"
#include "tests/support/engine_test.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole stream and then seeks back to where it was, so a later Tell() check (such as the
// expected 0 after ReadFrom) still sees the stream's own position.
Bytes Contents(KivoMemStream* s) {
  Bytes v(s->GetSize());
  const std::uint32_t pos = s->Tell();
  s->Seek(0);
  s->Read(v.data(), static_cast<std::uint32_t>(v.size()));
  s->Seek(pos);
  return v;
}

// Reset() empties the stream first; without it the new stream's 100 zeros would be sealed along
// with plain. The count WriteTo() returns must equal the bytes that reached out.
Bytes Seal(const Bytes& plain) {
  ref_ptr<KivoSealStream> s(new KivoSealStream());
  s->Reset();
  s->Write(plain.data(), static_cast<std::uint32_t>(plain.size()));
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  const std::uint32_t written = s->WriteTo(out.Get());
  EXPECT_EQ(written, out->GetSize());
  return Contents(out.Get());
}

Bytes FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SealStreamTest : public EngineTest {};

TEST_F(SealStreamTest, NewStreamHolds100Zeros) {
  TempDir dir;
  const std::string path = dir.str() + "/g.sav";
  ref_ptr<KivoSealStream> s(new KivoSealStream());
  EXPECT_EQ(s->GetSize(), 100u);
  // The saved file must be larger than the 16-byte header alone.
  EXPECT_GT(s->SaveFile(path.c_str()), 16u);
  ref_ptr<KivoSealStream> back(new KivoSealStream());
  // The junk is written before the read-only open; the file's 100 zeros must replace it, and a
  // read-only open leaves no path bound.
  back->Write("junk", 4);
  ASSERT_TRUE(back->OpenFile(path.c_str(), true));
  EXPECT_EQ(Contents(back.Get()), Bytes(100, 0));
  EXPECT_TRUE(back->BoundPath().empty());
}

TEST_F(SealStreamTest, ShortContentsReadBackPaddedAndBlocksReadInOrder) {
  Bytes a(40), b(300);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i + 1);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 13);
  // Two sealed blocks are laid end to end; firstSize marks where the second one starts.
  Bytes both = Seal(a);
  const std::size_t firstSize = both.size();
  const Bytes second = Seal(b);
  both.insert(both.end(), second.begin(), second.end());

  ref_ptr<KivoMemStream> src(new KivoMemStream(both.data(), static_cast<std::uint32_t>(both.size())));
  ref_ptr<KivoSealStream> s(new KivoSealStream());
  ASSERT_TRUE(s->ReadFrom(src.Get()));
  EXPECT_EQ(src->Tell(), firstSize);  // just after the first block
  Bytes expected = a;
  // 40 bytes come back padded with zeros to 100, while the 300-byte block comes back at its own
  // length.
  expected.resize(100, 0);
  EXPECT_EQ(Contents(s.Get()), expected);
  EXPECT_EQ(s->Tell(), 0u);
  ASSERT_TRUE(s->ReadFrom(src.Get()));
  EXPECT_EQ(Contents(s.Get()), b);
  EXPECT_EQ(src->Tell(), both.size());
}

TEST_F(SealStreamTest, OneByteAndEmptyContents) {
  const Bytes one = {0x5A};
  const Bytes sealed = Seal(one);
  ref_ptr<KivoMemStream> src(new KivoMemStream(const_cast<std::uint8_t*>(sealed.data()), static_cast<std::uint32_t>(sealed.size())));
  ref_ptr<KivoSealStream> s(new KivoSealStream());
  ASSERT_TRUE(s->ReadFrom(src.Get()));
  EXPECT_EQ(Contents(s.Get())[0], 0x5A);
  // After Reset() the contents are empty, so WriteTo() writes nothing and returns 0.
  s->Reset();
  ref_ptr<KivoMemStream> out(new KivoMemStream());
  EXPECT_EQ(s->WriteTo(out.Get()), 0u);
  EXPECT_EQ(out->GetSize(), 0u);
}

TEST_F(SealStreamTest, DamagedBlocksAreRejected) {
  Bytes plain(64);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 5);
  const Bytes good = Seal(plain);
  // Header positions after the byte exchanges.
  Bytes checksum = good;
  // Each edit is made between two SwapHeader() calls, so it lands on the field in its stored order
  // and the header is then exchanged back.
  Bytes header(good.begin(), good.begin() + 16);
  KivoSealStream::SwapHeader(header.data());
  header[4] ^= 1;  // checksum word
  KivoSealStream::SwapHeader(header.data());
  std::copy(header.begin(), header.end(), checksum.begin());
  Bytes zeroLength(good.begin(), good.begin() + 16);
  KivoSealStream::SwapHeader(zeroLength.data());
  // Bytes 12 to 15 hold the plain length; here it is set to 0.
  zeroLength[12] = zeroLength[13] = zeroLength[14] = zeroLength[15] = 0;
  KivoSealStream::SwapHeader(zeroLength.data());
  zeroLength.insert(zeroLength.end(), good.begin() + 16, good.end());
  Bytes hugeLength = zeroLength;
  Bytes h(hugeLength.begin(), hugeLength.begin() + 16);
  KivoSealStream::SwapHeader(h.data());
  h[12] = h[13] = h[14] = h[15] = 0xFF;
  KivoSealStream::SwapHeader(h.data());
  std::copy(h.begin(), h.end(), hugeLength.begin());
  Bytes flipped = good;
  // Byte 20 lies in the packed body, four bytes past the 16-byte header.
  flipped[20] ^= 0x40;

  const struct {
    const char* name;
    Bytes block;
  } table[] = {
      {"packed byte flipped", flipped},
      {"checksum changed", checksum},
      {"body truncated", Bytes(good.begin(), good.end() - 3)},
      {"header short", Bytes(good.begin(), good.begin() + 10)},
      {"plain length 0", zeroLength},
      {"plain length huge", hugeLength},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    Bytes copy = c.block;
    ref_ptr<KivoMemStream> src(new KivoMemStream(copy.data(), static_cast<std::uint32_t>(copy.size())));
    ref_ptr<KivoSealStream> s(new KivoSealStream());
    // Each rejected read must leave the 100 zeros in place, not "keep".
    s->Write("keep", 4);
    EXPECT_FALSE(s->ReadFrom(src.Get()));
    EXPECT_EQ(Contents(s.Get()), Bytes(100, 0));
  }
}

TEST_F(SealStreamTest, BindingWritesBackOnlyAfterAGoodRead) {
  TempDir dir;
  const std::string path = dir.str() + "/global.sav";
  {
    ref_ptr<KivoSealStream> s(new KivoSealStream());
    s->Write("first", 5);
    ASSERT_GT(s->SaveFile(path.c_str()), 0u);
  }
  {
    ref_ptr<KivoSealStream> s(new KivoSealStream());
    ASSERT_TRUE(s->OpenFile(path.c_str(), false));
    EXPECT_EQ(s->BoundPath(), path);
    // The stream is bound, so releasing it at the end of this scope writes "second" back to the
    // file.
    s->Write("second", 6);
  }  // released while bound: written back
  {
    ref_ptr<KivoSealStream> s(new KivoSealStream());
    ASSERT_TRUE(s->OpenFile(path.c_str(), true));
    const Bytes c = Contents(s.Get());
    EXPECT_EQ(std::string(c.begin(), c.begin() + 6), "second");
  }
  // A damaged file opened for writing is neither bound nor overwritten with zeros.
  Bytes damaged = FileBytes(path);
  // Flipping the last byte damages the packed body, so the checksum no longer matches.
  damaged[damaged.size() - 1] ^= 0xFF;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
  {
    ref_ptr<KivoSealStream> s(new KivoSealStream());
    EXPECT_FALSE(s->OpenFile(path.c_str(), false));
    EXPECT_TRUE(s->BoundPath().empty());
  }
  EXPECT_EQ(FileBytes(path), damaged);
  // A missing file: true unless read-only, nothing bound, contents kept.
  ref_ptr<KivoSealStream> s(new KivoSealStream());
  s->Write("mine", 4);
  // A missing file: the writable open returns true and the read-only open returns false; neither
  // binds it, and "mine" stays.
  EXPECT_TRUE(s->OpenFile((dir.str() + "/none.sav").c_str(), false));
  EXPECT_FALSE(s->OpenFile((dir.str() + "/none.sav").c_str(), true));
  EXPECT_TRUE(s->BoundPath().empty());
  EXPECT_EQ(Contents(s.Get())[0], 'm');
  // The folder does not exist, so nothing is saved and the call returns 0.
  EXPECT_EQ(s->SaveFile((dir.str() + "/nofolder/x.sav").c_str()), 0u);
}

TEST_F(SealStreamTest, StoredFormIsStable) {
  // The stored form of "kivo" with the random word cleared: a regression fixture for the
  // magic, the byte exchanges, the checksum and the packing.
  Bytes sealed = Seal({'k', 'i', 'v', 'o'});
  // Exchanged into field order; bytes 8 and 9 belong to the random word and are zeroed so that the
  // expected bytes stay fixed. The checksum adds each byte to its index: 107+105+1+118+2+111+3 =
  // 447 = 0x1BF, stored low byte first.
  KivoSealStream::SwapHeader(sealed.data());
  sealed[8] = sealed[9] = 0;
  const Bytes expected = {0x4B, 0x53, 0x45, 0x4C,  // magic
                          0xBF, 0x01, 0x00, 0x00,  // checksum 'k'+'i'+1+'v'+2+'o'+3
                          0x00, 0x00, 0x00, 0x00,  // random word (cleared)
                          0x04, 0x00, 0x00, 0x00,  // plain length
                          0x0F, 0x94, 0x96, 0x89, 0x90};
  EXPECT_EQ(sealed, expected);
}

}  // namespace
