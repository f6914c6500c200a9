// Alpha maps: the "AMAP" form both ways, luminance from pictures, and hostile files refused
// without touching the map->
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/mem_stream.h"
#include "engine/graphics/image/alpha_map.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blitcore_classes.h"
#include "tests/support/engine_test.h"

namespace {

class AlphaMapTest : public EngineTest {
 protected:
  // Registers the blitcore classes so the map can also be built by class id.
  void SetUp() override {
    EngineTest::SetUp();
    RegisterBlitCoreClasses(GetInterfaceMng());
  }
  static ref_ptr<KivoAlphaMap> NewMap() { return ref_ptr<KivoAlphaMap>(new KivoAlphaMap()); }
  // Skips Write for an empty vector, then rewinds so a reader starts at byte 0.
  static ref_ptr<KivoMemStream> Stream(const std::vector<std::uint8_t>& bytes) {
    ref_ptr<KivoMemStream> s(new KivoMemStream());
    if (!bytes.empty()) s->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    s->Seek(0);
    return s;
  }
  // Sized from GetSize, then rewound and read whole.
  static std::vector<std::uint8_t> Bytes(KivoMemStream* s) {
    std::vector<std::uint8_t> out(s->GetSize());
    s->Seek(0);
    s->Read(out.data(), static_cast<std::uint32_t>(out.size()));
    return out;
  }
  // The file of a 3 x 2 map holding 10, 20 ... 60.
  std::vector<std::uint8_t> SmallFile() {
    auto map = NewMap();
    EXPECT_EQ(map->Create(3, 2), S_OK);
    // Bits 10, 20 ... 60 in row order.
    for (int i = 0; i < 6; ++i) map->GetBits()[i] = static_cast<std::uint8_t>(10 * (i + 1));
    ref_ptr<KivoMemStream> s(new KivoMemStream());
    EXPECT_EQ(map->Save(s.Get()), S_OK);
    return Bytes(s.Get());
  }
};

// Header layout: "AMAP", u16 width and height at 4 and 6, the value 8 at 8, packed payload size at
// 12 and plain size at 16 (3 * 2 = 6), then the payload, so the file is 20 + packed bytes.
TEST_F(AlphaMapTest, SaveAndLoadRoundTripWithTheDocumentedHeader) {
  const std::vector<std::uint8_t> file = SmallFile();
  ASSERT_GT(file.size(), 20u);
  EXPECT_EQ(std::memcmp(file.data(), "AMAP", 4), 0);
  const std::uint8_t header[16] = {3, 0, 2, 0, 8, 0, 0, 0};
  EXPECT_EQ(std::memcmp(file.data() + 4, header, 8), 0) << "sides as u16, bytes 8-11 read 8";
  std::uint32_t packed = 0, plain = 0;
  std::memcpy(&packed, file.data() + 12, 4);
  std::memcpy(&plain, file.data() + 16, 4);
  EXPECT_EQ(file.size(), 20u + packed);
  EXPECT_EQ(plain, 6u);

  // Loaded through the class id this time.
  ref_ptr<IKAlphaMap> map = KivoCreate<IKAlphaMap>(kivo_id::CLSID_KivoAlphaMap);
  ASSERT_TRUE(map) << "registered with the engine's classes";
  auto s = Stream(file);
  ASSERT_EQ(map->Load(s.Get()), S_OK);
  EXPECT_EQ(map->GetSizePtr()[0], 3u);
  EXPECT_EQ(map->GetSizePtr()[1], 2u);
  // Pitch 3 equals the width here.
  EXPECT_EQ(map->GetPitch(), 3u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(map->GetBits()[i], 10 * (i + 1));
}

// Reads the second pixel of a 2 x 1 picture filled with one colour. alphaMode picks whether the
// alpha byte counts: white reads 254 without it and 253 with alpha 255, while transparent white
// reads 0.
TEST_F(AlphaMapTest, FromImageWeighsLuminanceAndAlpha) {
  struct Case {
    std::uint8_t alphaMode;
    std::uint32_t pixel;
    int value;
  };
  const Case cases[] = {
      {1, 0xFFFF0000, 75},   // pure red, opaque, with alpha
      {0, 0x00FFFFFF, 254},  // white without alpha
      {1, 0xFFFFFFFF, 253},  // white with alpha 255
      {1, 0x00FFFFFF, 0},    // transparent white
  };
  for (const Case& c : cases) {
    ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    ASSERT_EQ(image->Create(2, 1, c.alphaMode, 0), S_OK);
    image->Fill(c.pixel, nullptr);
    auto map = NewMap();
    ASSERT_EQ(map->FromImage(image.Get()), S_OK);
    EXPECT_EQ(map->GetBits()[1], c.value) << std::hex << c.pixel;
  }
}

TEST_F(AlphaMapTest, IsAlphaMapPutsTheStreamBack) {
  std::vector<std::uint8_t> file = SmallFile();
  auto map = NewMap();
  auto s = Stream(file);
  s->Seek(0);
  EXPECT_TRUE(map->IsAlphaMap(s.Get()));
  EXPECT_EQ(s->Tell(), 0u);
  // XOR with 0x20 flips the letter case of each magic byte in turn, and each flip spoils the check
  // while the position still ends at 0.
  for (int i = 0; i < 4; ++i) {
    std::vector<std::uint8_t> bad = file;
    bad[i] ^= 0x20;
    auto b = Stream(bad);
    EXPECT_FALSE(map->IsAlphaMap(b.Get())) << i;
    EXPECT_EQ(b->Tell(), 0u);
  }
  // 19 bytes, one short of the 20-byte header, are refused.
  auto shortStream = Stream(std::vector<std::uint8_t>(file.begin(), file.begin() + 19));
  EXPECT_FALSE(map->IsAlphaMap(shortStream.Get()));
}

// A 2 x 2 map with 99 in its first byte is the before-state that every refused load must leave
// alone.
TEST_F(AlphaMapTest, HostileFilesAreRefusedAndLeaveTheMapAsItWas) {
  const std::vector<std::uint8_t> good = SmallFile();
  auto edit = [&](auto change) {
    std::vector<std::uint8_t> f = good;
    change(f);
    return f;
  };
  auto put32 = [](std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) { std::memcpy(&f[at], &v, 4); };
  // The packed size 0x7FFFFFF0 lies far past the stream's end, bytes 4 and 5 set width 0x4101
  // little-endian, and the last file claims 2 packed bytes for 6 plain ones.
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> files = {
      {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 12)},
      {"wrong magic", edit([](auto& f) { f[3] = 'B'; })},
      {"packed size beyond the stream", edit([&](auto& f) { put32(f, 12, 0x7FFFFFF0); })},
      {"side over the cap", edit([](auto& f) { f[4] = 0x01; f[5] = 0x41; })},  // 16641 wide
      {"truncated payload", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"payload ending inside a match",
       {'A', 'M', 'A', 'P', 3, 0, 2, 0, 8, 0, 0, 0, 2, 0, 0, 0, 6, 0, 0, 0, 0x00, 0x12}},
  };
  for (const auto& [what, bytes] : files) {
    auto map = NewMap();
    ASSERT_EQ(map->Create(2, 2), S_OK);
    map->GetBits()[0] = 99;
    auto s = Stream(bytes);
    EXPECT_EQ(map->Load(s.Get()), E_FAIL) << what;
    EXPECT_EQ(map->GetSizePtr()[0], 2u) << what;
    EXPECT_EQ(map->GetBits()[0], 99) << what;
  }
}

TEST_F(AlphaMapTest, ShortPayloadLeavesTheRestZeroAndZeroSideGivesAnEmptyMap) {
  // A payload of three literal bytes for a 3 x 2 map->
  std::vector<std::uint8_t> f = {'A', 'M', 'A', 'P', 3, 0, 2, 0, 8, 0, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0,
                                 0x07, 1, 2, 3};
  auto map = NewMap();
  auto s = Stream(f);
  // The three literals fill the first three bytes and the other three stay 0.
  ASSERT_EQ(map->Load(s.Get()), S_OK);
  const std::uint8_t want[6] = {1, 2, 3, 0, 0, 0};
  EXPECT_EQ(std::memcmp(map->GetBits(), want, 6), 0);

  // With width 0 the load still succeeds, leaving size 0 and no bits.
  f[4] = 0;  // width 0
  auto z = Stream(f);
  ASSERT_EQ(map->Load(z.Get()), S_OK);
  EXPECT_EQ(map->GetSizePtr()[0], 0u);
  EXPECT_EQ(map->GetBits(), nullptr);
}

// A header alone once made a 16384 x 16384 map: 256 MiB cleared for a 20-byte file. Sides up to
// 4096 still load (a header alone gives zeros); larger ones are refused with a debug line.
TEST_F(AlphaMapTest, FileSidesAreCappedAt4096) {
  struct Case {
    std::uint16_t w, h;
    bool loads;
  };
  // 4096 on either side loads; 4097 on either side is refused, as are the 16384 and 65535 squares.
  const Case cases[] = {{4096, 4096, true}, {4096, 1, true},    {1, 4096, true},         {4097, 1, false},
                        {1, 4097, false},   {16384, 16384, false}, {65535, 65535, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    // Computed in 32 bits: 65535 * 65535 = 4294836225 still fits.
    const std::uint32_t n = std::uint32_t{c.w} * c.h;
    // Header only, with packed size 0; w, h and the plain size n are patched in below.
    std::vector<std::uint8_t> f = {'A', 'M', 'A', 'P', 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(&f[4], &c.w, 2);
    std::memcpy(&f[6], &c.h, 2);
    std::memcpy(&f[16], &n, 4);
    auto map = NewMap();
    ASSERT_EQ(map->Create(2, 2), S_OK);
    map->GetBits()[0] = 99;
    // Cleared so that each case sees only its own line.
    debug_.clear();
    auto s = Stream(f);
    if (c.loads) {
      ASSERT_EQ(map->Load(s.Get()), S_OK);
      EXPECT_EQ(map->GetSizePtr()[0], c.w);
      EXPECT_EQ(map->GetSizePtr()[1], c.h);
      const std::vector<std::uint8_t> zeros(n, 0);
      EXPECT_EQ(std::memcmp(map->GetBits(), zeros.data(), n), 0);
      EXPECT_EQ(debug_, "");
    } else {
      EXPECT_EQ(map->Load(s.Get()), E_FAIL);
      EXPECT_EQ(map->GetSizePtr()[0], 2u);
      EXPECT_EQ(map->GetBits()[0], 99);
      // A refusal logs "[alpha map] W x H" with the file's sides.
      EXPECT_NE(debug_.find("[alpha map] " + std::to_string(c.w) + " x " + std::to_string(c.h)), std::string::npos)
          << debug_;
    }
  }
}

// 70000 doesn't fit the header's u16 side, so Save fails and the stream stays empty.
TEST_F(AlphaMapTest, SaveRefusesSidesTheFormCannotHold) {
  auto map = NewMap();
  ASSERT_EQ(map->Create(70000, 1), S_OK);
  ref_ptr<KivoMemStream> s(new KivoMemStream());
  EXPECT_EQ(map->Save(s.Get()), E_FAIL);
  EXPECT_EQ(s->GetSize(), 0u);
}

}  // namespace
