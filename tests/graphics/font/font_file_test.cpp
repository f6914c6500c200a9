// ".ft" files: the header and entries as written, the packing threshold, loading back byte for
// byte, and hostile files refused whole.
#include "engine/graphics/font/font_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <random>

#include "engine/data/lzss.h"
#include "engine/data/mem_stream.h"
#include "tests/graphics/font/font_fixture.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The fixed 20 bytes every file opens with. Encode writes them, and loading refuses a file whose
// copy differs, as the bad magic case (byte 0) and the bad format id case (byte 19) show. The
// entry count follows at offset 20, the data size at 24, and the 20-byte entries begin at 28.
const Bytes kHeaderStart = {0x4B, 0x46, 0x4E, 0x54, 0x50, 0x31, 0x54, 0x07, 0xE5, 0x28,
                            0xB1, 0x42, 0xAD, 0x29, 0x6E, 0x73, 0xE4, 0x34, 0x49, 0xC5};

// Writes the low 16 bits little-endian and drops the rest, so a negative int32 such as height -2
// goes out as FE FF.
void Put16(Bytes* b, std::uint32_t v) {
  b->push_back(static_cast<std::uint8_t>(v));
  b->push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low half goes first, so the whole value is little-endian: 0x10000001 is written as 01 00 00
// 10.
void Put32(Bytes* b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Little-endian read. The top byte is widened to uint32 before the shift by 24 because a byte of
// 0x80 or more would overflow the promoted int; the lower three bytes fit in int after their
// shifts.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}

// One entry, with the fields the tests vary. MakeFile writes it as eight 16-bit fields and one
// 32-bit field, 20 bytes in all: code, advance, height, the fixed ascent, originX and inkWidth,
// the offset into the data block, the stored byte count, and flags, where 1 marks packed bytes.
struct Entry {
  std::uint32_t code;
  std::int32_t advance, height;
  std::uint32_t offset, stored, flags;
};

// A file by hand: header, entries (ascent 10, originX 1, inkWidth advance - 2), data.
Bytes MakeFile(const std::vector<Entry>& entries, const Bytes& data, std::uint32_t count = 0xFFFFFFFF,
               std::uint32_t dataSize = 0xFFFFFFFF) {
  Bytes b = kHeaderStart;
  // 0xFFFFFFFF means use the true value. Any other count or size is written as given, so a test
  // can make the header disagree with the entries and data that follow it.
  Put32(&b, count == 0xFFFFFFFF ? static_cast<std::uint32_t>(entries.size()) : count);
  Put32(&b, dataSize == 0xFFFFFFFF ? static_cast<std::uint32_t>(data.size()) : dataSize);
  for (const Entry& e : entries) {
    Put16(&b, e.code);
    Put16(&b, e.advance);
    Put16(&b, e.height);
    Put16(&b, 10);
    Put16(&b, 1);
    Put16(&b, e.advance - 2);
    Put32(&b, e.offset);
    Put16(&b, e.stored);
    Put16(&b, e.flags);
  }
  // The data block follows the last entry, so entry i starts at 28 + 20 * i and offsets count from
  // 28 + 20 * count.
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

class FontFileTest : public FakeFontTest {
 protected:
  // The bytes move into held_, which outlives the call. The stream's buffer therefore stays alive
  // whatever the stream does with it, and a test can read back what was loaded, as the entry-count
  // check in the build test does.
  HRESULT Load(IKFont* font, Bytes bytes) {
    held_ = std::move(bytes);
    ref_ptr<IKStream> s(new KivoMemStream(held_.data(), static_cast<std::uint32_t>(held_.size())));
    return font->LoadFontFile(s.Get());
  }
  // A font whose only glyphs are registered pictures of the given alpha bytes.
  ref_ptr<IKFont> FontOf(const std::vector<std::pair<std::uint32_t, std::pair<int, Bytes>>>& glyphs) {
    // Face metrics are set before the font is made. Each glyph's height is its byte count divided
    // by its width, so 24 bytes at width 6 give a 6 x 4 picture, and each vector must hold a whole
    // number of rows.
    SetFaceMetrics(64, 64);
    ref_ptr<IKFont> font = NewFont();
    font->Create(16, nullptr, 4);
    for (const auto& [code, g] : glyphs) {
      const int w = g.first;
      const int h = static_cast<int>(g.second.size()) / w;
      font->SetGlyphImage(code, Picture(w, h, g.second).Get(), nullptr);
    }
    return font;
  }
  Bytes held_;
};

TEST_F(FontFileTest, WrittenFileHasTheHeaderAndEntriesAsSpecified) {
  Bytes solid(6 * 4, 0xFF);
  Bytes ramp(3 * 2);
  std::iota(ramp.begin(), ramp.end(), 1);
  // あ is listed first, but 'A' is written first because entries go out in ascending code order.
  ref_ptr<IKFont> font = FontOf({{0x82A0, {6, solid}}, {0x41, {3, ramp}}});
  Bytes file;
  ASSERT_TRUE(KivoFontFile::Encode(font.Get(), &file));
  // The 28 header bytes and two 20-byte entries come before any data.
  ASSERT_GE(file.size(), 28u + 40u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 20), kHeaderStart);
  EXPECT_EQ(Get32(file, 20), 2u);
  const std::uint32_t dataSize = Get32(file, 24);
  EXPECT_EQ(file.size(), 28u + 40u + dataSize);
  // Ascending codes; 'A' first: code, advance 3, height 2, ascent 0, originX 1, inkWidth 1,
  // offset 0, 6 bytes raw (packing six bytes saves nothing).
  const Bytes first(file.begin() + 28, file.begin() + 48);
  EXPECT_EQ(first, Bytes({0x41, 0, 3, 0, 2, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 6, 0, 0, 0}));
  // 'A' sits at offset 0, so its raw bytes open the data block at byte 68.
  EXPECT_EQ(Bytes(file.begin() + 68, file.begin() + 74), ramp);
  // あ: 24 bytes of 255 pack well, at offset 6 with flag 1.
  EXPECT_EQ(file[48], 0xA0);
  EXPECT_EQ(file[49], 0x82);
  // あ's offset of 6 is the six raw bytes of 'A' that precede it.
  EXPECT_EQ(Get32(file, 48 + 12), 6u);
  EXPECT_EQ(file[48 + 18], 1);
}

TEST_F(FontFileTest, PackedOnlyWhenItSavesMoreThanTwentyPercent) {
  // Glyphs of 100 bytes whose packed size is exactly 80 and 79: found by trying patterns.
  KivoLZSS coder;
  std::mt19937 random(7);
  Bytes at80, at79;
  // A seeded generator makes the search repeatable. Each try fills a prefix of 40 to 99 random
  // bytes and leaves zeros after it, sweeping the packed size until both targets turn up or 20000
  // tries have run.
  for (int tries = 0; tries < 20000 && (at80.empty() || at79.empty()); ++tries) {
    Bytes b(100, 0);
    const int noisy = 40 + tries % 60;
    for (int i = 0; i < noisy; ++i) b[i] = static_cast<std::uint8_t>(random());
    const std::uint32_t packed = coder.PackedSize(b.data(), 100);
    if (packed == 80 && at80.empty()) at80 = b;
    if (packed == 79 && at79.empty()) at79 = b;
  }
  ASSERT_FALSE(at80.empty());
  ASSERT_FALSE(at79.empty());
  // Both glyphs are 10 x 10. A packed size of 80 saves exactly 20 percent, so that glyph stays
  // raw; 79 saves 21 percent, so that one is packed.
  ref_ptr<IKFont> font = FontOf({{0x41, {10, at80}}, {0x42, {10, at79}}});
  Bytes file;
  ASSERT_TRUE(KivoFontFile::Encode(font.Get(), &file));
  // Byte 16 of an entry is the low byte of the stored size, and byte 18 is the low byte of the
  // flags.
  EXPECT_EQ(file[28 + 16], 100);  // 'A' stored raw
  EXPECT_EQ(file[28 + 18], 0);
  EXPECT_EQ(file[48 + 16], 79);   // 'B' packed
  EXPECT_EQ(file[48 + 18], 1);
}

TEST_F(FontFileTest, BuildThenLoadGivesTheRasterizedGlyphsByteForByte) {
  SetFaceMetrics(96, 96);
  // The arguments are width, height, originX, originY, advance and the set bits. The 1 x 1 glyph
  // below sets no bits, so it draws blank but is still written.
  fake_.glyphs[0x82A0] = Glyph(40, 40, 4, 70, 90, {{0, 0}, {39, 39}, {20, 10}, {21, 10}, {22, 11}});
  fake_.glyphs[0x8140] = Glyph(1, 1, 0, 0, 96, {});
  fake_.glyphs[0x41] = Solid(30, 60, 2, 66, 50);
  fake_.glyphs[0x85] = Solid(3, 3, 0, 50, 20);    // a control code: never asked for
  fake_.glyphs[0x857F] = Solid(3, 3, 0, 50, 20);  // not a legal pair: never asked for
  ref_ptr<IKFont> gdi = NewFont();
  gdi->Create(24, "ＭＳ Ｐゴシック", 4);
  TempDir dir;
  const std::string path = (dir.path() / "text.ft").string();
  // Here BuildFontFile answers 1 on success, not S_OK.
  ASSERT_EQ(gdi->BuildFontFile(path.c_str(), 0), 1);

  ref_ptr<IKFont> file = NewFont();
  ASSERT_EQ(Load(file.Get(), [&] {
              const std::string s = ReadWholeFile(path);
              return Bytes(s.begin(), s.end());
            }()),
            S_OK);
  EXPECT_FALSE(file->IsGdiFont());
  EXPECT_FALSE(file->CanRasterize(0x41));
  // Three entries are written: only the legal codes that have glyphs. The control code and the
  // illegal pair are left out.
  EXPECT_EQ(Get32(held_, 20), 3u);
  for (std::uint32_t code : {0x82A0u, 0x8140u, 0x41u}) {
    GlyphMetrics a{}, b{};
    // Both the coverage bytes and the whole metrics struct must match the rasterized font exactly.
    EXPECT_EQ(Alpha(file.Get(), code, &a), Alpha(gdi.Get(), code, &b)) << std::hex << code;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << std::hex << code;
  }
  HRESULT hr = S_OK;
  Alpha(file.Get(), 0x85, nullptr, &hr);
  EXPECT_EQ(hr, E_FAIL);
  // The picture form carries the same coverage as alpha over white.
  IKBg* image = nullptr;
  ASSERT_EQ(file->GetGlyph(0x41, &image, nullptr), S_OK);
  const Bytes alpha = Alpha(file.Get(), 0x41);
  // The last pixel pairs with the last coverage byte: its alpha is that byte and its colour is
  // white.
  EXPECT_EQ(image->GetPixels()[alpha.size() - 1], std::uint32_t{alpha.back()} << 24 | 0xFFFFFF);
  image->Release();
}

TEST_F(FontFileTest, CountZeroLoadsAndEveryCodeFails) {
  ref_ptr<IKFont> font = NewFont();
  // An empty table with a data size of 0 is a valid file.
  ASSERT_EQ(Load(font.Get(), MakeFile({}, {})), S_OK);
  GlyphMetrics m{};
  for (std::uint32_t code : {0x20u, 0x41u, 0x82A0u, 0xFFFFu}) EXPECT_EQ(font->GetGlyph(code, nullptr, &m), E_FAIL);
}

TEST_F(FontFileTest, LaterEntryOfACodeWins) {
  Bytes data = {1, 2, 3, 4, 9, 8, 7, 6, 5, 4};
  ref_ptr<IKFont> font = NewFont();
  // Both entries name 0x41. The first is a 2 x 2 glyph at offset 0, and the second is 3 x 2 at
  // offset 4 with six bytes, so a lookup returns the later entry's bytes and advance.
  ASSERT_EQ(Load(font.Get(), MakeFile({{0x41, 2, 2, 0, 4, 0}, {0x41, 3, 2, 4, 6, 0}}, data)), S_OK);
  GlyphMetrics m{};
  EXPECT_EQ(Alpha(font.Get(), 0x41, &m), Bytes({9, 8, 7, 6, 5, 4}));
  EXPECT_EQ(m.advance, 3);
}

TEST_F(FontFileTest, MalformedFilesAreRefusedWhole) {
  const Bytes good4 = {10, 20, 30, 40};
  // 64 bytes of 7, packed with the same coder, for the entries that are checked only when drawn.
  ref_ptr<IKBuffer> packed = KivoLZSS::CompressToBuffer(Bytes(64, 7).data(), 64);
  const Bytes pack(static_cast<std::uint8_t*>(packed->GetData()),
                   static_cast<std::uint8_t*>(packed->GetData()) + packed->GetSize());
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes badMagic = MakeFile({}, {});
  badMagic[0] = 'X';
  Bytes badId = MakeFile({}, {});
  badId[19] ^= 1;
  const Bytes valid = MakeFile({{0x41, 2, 2, 0, 4, 0}}, good4);
  // Each case breaks one rule: a count of 0x10000001, a count or data size larger than the bytes
  // present, an offset of 0xFFFFFFFE whose end wraps to 2 in 32 bits, a raw 2 x 3 glyph with only
  // 4 bytes, advance 0, height -2 or 1025, 100 bytes claimed from 4 packed ones, and a packed
  // entry with no bytes.
  const Case cases[] = {
      {"short header", Bytes(kHeaderStart.begin(), kHeaderStart.end())},
      {"bad magic", badMagic},
      {"bad format id", badId},
      {"huge count", MakeFile({}, {}, 0x10000001)},
      {"count past the stream", MakeFile({{0x41, 2, 2, 0, 4, 0}}, good4, 2)},
      {"data size past the stream", MakeFile({{0x41, 2, 2, 0, 4, 0}}, good4, 1, 5)},
      {"short data", Bytes(valid.begin(), valid.end() - 1)},
      {"offset past the data", MakeFile({{0x41, 2, 2, 1, 4, 0}}, good4)},
      {"offset overflowing", MakeFile({{0x41, 2, 2, 0xFFFFFFFE, 4, 0}}, good4)},
      {"wrong raw size", MakeFile({{0x41, 2, 3, 0, 4, 0}}, good4)},
      {"advance 0", MakeFile({{0x41, 0, 2, 0, 0, 0}}, good4)},
      {"negative height", MakeFile({{0x41, 2, -2, 0, 4, 0}}, good4)},
      {"height past 1024", MakeFile({{0x41, 1, 1025, 0, 4, 1}}, good4)},
      {"packed past the expansion bound", MakeFile({{0x41, 10, 10, 0, 4, 1}}, good4)},
      {"packed with no bytes", MakeFile({{0x41, 2, 2, 0, 0, 1}}, good4)},
  };
  for (const Case& c : cases) {
    ref_ptr<IKFont> font = NewFont();
    // A glyph is registered before the load. After a refused load the lookup must fail, so this
    // earlier picture is gone as well, and the font still reports IsGdiFont.
    font->SetGlyphImage(0x41, Picture(1, 1, {255}).Get(), nullptr);
    EXPECT_EQ(Load(font.Get(), c.file), E_FAIL) << c.what;
    GlyphMetrics m{};
    EXPECT_EQ(font->GetGlyph(0x41, nullptr, &m), E_FAIL) << c.what << ": nothing half-built, nothing kept";
    EXPECT_TRUE(font->IsGdiFont()) << c.what;
  }
  // Packed glyphs are checked when drawn: bytes that do not unpack to advance x height fail.
  ref_ptr<IKFont> font = NewFont();
  // All three entries point at the same packed bytes from offset 0. The load succeeds because
  // packed glyphs are checked only when drawn: 8 x 8 wants the 64 bytes the data holds, 8 x 9
  // wants 72, and the third entry reads only the first three bytes.
  ASSERT_EQ(Load(font.Get(), MakeFile({{0x41, 8, 8, 0, static_cast<std::uint32_t>(pack.size()), 1},
                                       {0x42, 8, 9, 0, static_cast<std::uint32_t>(pack.size()), 1},
                                       {0x43, 2, 2, 0, 3, 1}},
                                      pack)),
            S_OK);
  EXPECT_EQ(Alpha(font.Get(), 0x41), Bytes(64, 7));
  HRESULT hr = S_OK;
  Alpha(font.Get(), 0x42, nullptr, &hr);
  EXPECT_EQ(hr, E_FAIL) << "unpacks short";
  Alpha(font.Get(), 0x43, nullptr, &hr);
  EXPECT_EQ(hr, E_FAIL) << "ends inside a match";
}

TEST_F(FontFileTest, FailedWritesAnswerEFailAndKeepTheOldFile) {
  ref_ptr<IKFont> font = FontOf({{0x41, {4, Bytes(16, 3)}}});
  // A stream that takes fewer bytes than the file needs.
  Bytes small(20);
  ref_ptr<IKStream> full(new KivoMemStream(small.data(), static_cast<std::uint32_t>(small.size())));
  EXPECT_FALSE(KivoFontFile::Write(font.Get(), full.Get()));

  TempDir dir;
  const fs::path old = dir.path() / "old.ft";
  WriteWholeFile(old, "old");
  // The replacement cannot be renamed over a folder: the folder stays, nothing is left behind.
  fs::create_directory(dir.path() / "taken.ft");
  // A folder already holds the target name.
  EXPECT_EQ(font->BuildFontFile((dir.path() / "taken.ft").string().c_str(), 0), E_FAIL);
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken.ft"));
  // No glyphs at all, and a code set other than 0: E_FAIL, the old file as it was.
  ref_ptr<IKFont> empty = NewFont();
  empty->Create(16, nullptr, 4);
  EXPECT_EQ(empty->BuildFontFile(old.string().c_str(), 0), E_FAIL);
  // Code set 1 is refused; every successful build here uses 0.
  EXPECT_EQ(font->BuildFontFile(old.string().c_str(), 1), E_FAIL);
  // The parent folder does not exist.
  EXPECT_EQ(font->BuildFontFile((dir.path() / "none" / "x.ft").string().c_str(), 0), E_FAIL);
  EXPECT_EQ(ReadWholeFile(old), "old");
  // Only old.ft and the taken folder remain, so no failed build leaves a temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST_F(FontFileTest, OversizedGlyphsAreLeftOutWithAWarning) {
  // 300 x 250 bytes of noise cannot be described by a 16-bit stored size.
  std::mt19937 random(3);
  // 75000 bytes is more than 65535 even raw, and random bytes pack too poorly to fit.
  Bytes noise(300 * 250);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  ref_ptr<IKFont> font = FontOf({{0x41, {300, noise}}, {0x42, {2, Bytes(4, 1)}}});
  Bytes file;
  ASSERT_TRUE(KivoFontFile::Encode(font.Get(), &file));
  // Only 'B' is written, and the warning names the left-out code as four hex digits.
  EXPECT_EQ(Get32(file, 20), 1u);
  EXPECT_EQ(file[28], 0x42);
  EXPECT_NE(debug_.find("0041"), std::string::npos) << debug_;
}

TEST_F(FontFileTest, LoadFromPathGoesThroughTheStreamManager) {
  ref_ptr<IKFont> font = FontOf({{0x41, {4, Bytes(16, 3)}}});
  TempDir dir;
  const std::string path = (dir.path() / "f.ft").string();
  ASSERT_EQ(font->BuildFontFile(path.c_str(), 0), 1);
  ref_ptr<IKFont> loaded = NewFont();
  // Loading by path goes through the stream manager; a missing file answers E_FAIL.
  EXPECT_EQ(loaded->LoadFontFileFrom(path.c_str()), S_OK);
  EXPECT_EQ(Alpha(loaded.Get(), 0x41), Bytes(16, 3));
  EXPECT_EQ(loaded->LoadFontFileFrom((dir.path() / "missing.ft").string().c_str()), E_FAIL);
}

}  // namespace
