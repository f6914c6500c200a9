// The picture header reader against the real loaders: the size it reads before decoding is the
// size the loader decodes, and where it cannot tell, the loader refuses too.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/mem_stream.h"
#include "engine/data/picture_header.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/image_loader.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/byte_order.h"
#include "tests/data/picture_fixtures.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace {

// bytes with extra put in after the JPEG's first segment (the JFIF header).
std::string AfterFirstSegment(const std::string& jpeg, const std::string& extra) {
  const std::size_t end = 4 + byte_order::GetU16BE(jpeg.data(), 4);
  return jpeg.substr(0, end) + extra + jpeg.substr(end);
}

// A 40-byte-header BMP given a longer information header of n bytes (zeros after the 40).
std::string WithInfoSize(const std::string& bmp, std::uint32_t n) {
  std::string out = bmp.substr(0, 54) + std::string(n - 40, '\0') + bmp.substr(54);
  byte_order::PutU32LE(out.data(), 2, static_cast<std::uint32_t>(out.size()));
  byte_order::PutU32LE(out.data(), 10, byte_order::GetU32LE(out.data(), 10) + n - 40);
  byte_order::PutU32LE(out.data(), 14, n);
  return out;
}

// A 24-bit BMP of width x height with the 12-byte core header (16-bit sides), rows of grey.
std::string CoreBmp(std::uint16_t width, std::uint16_t height) {
  const std::uint32_t row = (width * 3u + 3u) & ~3u;
  std::string out(26, '\0');
  out[0] = 'B';
  out[1] = 'M';
  byte_order::PutU32LE(out.data(), 2, 26 + row * height);
  byte_order::PutU32LE(out.data(), 10, 26);
  byte_order::PutU32LE(out.data(), 14, 12);
  byte_order::PutU16LE(out.data(), 18, width);
  byte_order::PutU16LE(out.data(), 20, height);
  byte_order::PutU16LE(out.data(), 22, 1);
  byte_order::PutU16LE(out.data(), 24, 24);
  return out + std::string(row * height, '\x80');
}

class PictureHeaderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/blitcore_v2.dll"), S_OK);
    ASSERT_EQ(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/loader.dll"), S_OK);
  }
};

// One stray byte between two JPEG segments made the reader give up, while libjpeg passes over it
// and decodes: a character file's 126-byte layer of 8192 x 8192 was decoded whole before the face
// budget refused it. And every BMP was read as if its information header were 40 bytes: one with
// the 12-byte core header read as 3276900 x 1572865. The reader now finds a JPEG's frame header
// where libjpeg does and answers "unknown" for a header the BMP loader does not take.
TEST_F(PictureHeaderTest, ReadsTheSizeTheLoaderDecodes) {
  const std::string jpeg = fixture::Jpeg(333, 201, 200, 100, 50);
  const std::string bmp = fixture::Bmp(24, 100, 50, false);
  const std::string bmpTopDown = fixture::Bmp(32, 7, 9, true);
  struct Case {
    const char* what;
    std::string bytes;
    const GUID* loader;
    std::int64_t width, height;  // 0: the reader answers unknown and the loader refuses
  };
  const Case cases[] = {
      {"png", fixture::Png(fixture::kRgba, 30, 20), &kivo_id::CLSID_LoaderPng, 30, 20},
      {"jpeg", jpeg, &kivo_id::CLSID_LoaderJpg, 333, 201},
      {"jpeg, a stray byte after a segment", AfterFirstSegment(jpeg, std::string(1, '\0')), &kivo_id::CLSID_LoaderJpg,
       333, 201},
      {"jpeg, a stray byte after the start marker", jpeg.substr(0, 2) + "\x12" + jpeg.substr(2),
       &kivo_id::CLSID_LoaderJpg, 333, 201},
      {"jpeg, FF 00 and other bytes between segments", AfterFirstSegment(jpeg, std::string("\x12\xFF\x00\x34\x00", 5)),
       &kivo_id::CLSID_LoaderJpg, 333, 201},
      {"jpeg, fill bytes before a marker", AfterFirstSegment(jpeg, "\xFF\xFF\xFF"), &kivo_id::CLSID_LoaderJpg, 333,
       201},
      {"jpeg, a comment of length 0", AfterFirstSegment(jpeg, std::string("\xFF\xFE\x00\x00", 4)),
       &kivo_id::CLSID_LoaderJpg, 333, 201},
      {"jpeg, cut inside a segment", jpeg.substr(0, 30), &kivo_id::CLSID_LoaderJpg, 0, 0},
      {"jpeg, only bytes after the start marker", jpeg.substr(0, 2) + std::string(40, '\x11'),
       &kivo_id::CLSID_LoaderJpg, 0, 0},
      {"jpeg, scan before the frame header", AfterFirstSegment(jpeg, std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10)),
       &kivo_id::CLSID_LoaderJpg, 0, 0},
      {"bmp, 40-byte header", bmp, &kivo_id::CLSID_LoaderBmp, 100, 50},
      {"bmp, 40-byte header, top-down", bmpTopDown, &kivo_id::CLSID_LoaderBmp, 7, 9},
      {"bmp, 108-byte header", WithInfoSize(bmp, 108), &kivo_id::CLSID_LoaderBmp, 100, 50},
      {"bmp, 124-byte header", WithInfoSize(bmp, 124), &kivo_id::CLSID_LoaderBmp, 100, 50},
      {"bmp, 64-byte header", WithInfoSize(bmp, 64), &kivo_id::CLSID_LoaderBmp, 0, 0},
      {"bmp, 12-byte core header", CoreBmp(100, 50), &kivo_id::CLSID_LoaderBmp, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read from a position inside the stream, which is put back.
    ref_ptr<KivoMemStream> s(new KivoMemStream());
    s->Write("pad", 3);
    s->Write(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    s->Seek(3);
    PictureHeaderSize size;
    EXPECT_EQ(ReadPictureHeaderSize(s.Get(), &size), c.width != 0);
    EXPECT_EQ(s->Tell(), 3u);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);

    ref_ptr<IKBgLoader> loader = KivoCreate<IKBgLoader>(*c.loader);
    ASSERT_TRUE(loader);
    IKBg* bg = nullptr;
    const HRESULT r = loader->Load(s.Get(), &bg, 0);
    ref_ptr<IKBg> decoded;
    if (bg) *decoded.ReceivePointer() = bg;
    if (c.width == 0) {
      EXPECT_LT(r, 0);
      continue;
    }
    ASSERT_GE(r, 0);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->GetSizePtr()->cx, c.width);
    EXPECT_EQ(decoded->GetSizePtr()->cy, c.height);
  }

  // 126 bytes, arithmetic-coded, one 0x00 after the JFIF header: libjpeg decodes 8192 x 8192.
  const std::string stray = ReadWholeFile(KIVO_REGRESSIONS_DIR "/picture_header/jpeg_stray_byte_hides_its_size");
  ASSERT_EQ(stray.size(), 126u);
  ref_ptr<KivoMemStream> s(new KivoMemStream());
  s->Write(stray.data(), static_cast<std::uint32_t>(stray.size()));
  s->Seek(0);
  PictureHeaderSize size;
  ASSERT_TRUE(ReadPictureHeaderSize(s.Get(), &size));
  EXPECT_EQ(size.width, 8192);
  EXPECT_EQ(size.height, 8192);
}

}  // namespace
