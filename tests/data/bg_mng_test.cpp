// The image manager over the real blitcore_v2 and loader modules: every picture form, the cache,
// the four messages, damaged pictures, and ".lyr" pictures made by kivo-lyr (folder and archive).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/bg_mng.h"
#include "engine/data/mem_stream.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/data/lyr_form.h"
#include "tests/data/picture_fixtures.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& p, const std::string& bytes) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

ref_ptr<IKStream> MemStream(const std::string& bytes, std::uint32_t at = 0) {
  ref_ptr<KivoMemStream> s(new KivoMemStream());
  s->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  s->Seek(at);
  return ref_ptr<IKStream>(s.Get());
}

std::vector<std::uint32_t> Pixels(IKBg* bg) {
  std::int32_t w = 0, h = 0;
  bg->GetSize(&w, &h);
  return std::vector<std::uint32_t>(bg->GetPixels(), bg->GetPixels() + static_cast<std::size_t>(w) * h);
}

// Runs a command in dir; its standard output, the exit code in *code.
std::string RunIn(const fs::path& dir, const std::string& command, int* code) {
  FILE* p = popen(("cd '" + dir.string() + "' && " + command + " 2>&1").c_str(), "r");
  std::string out;
  char buf[256];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *code = pclose(p);
  return out;
}

class BgMngTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/blitcore_v2.dll"), S_OK);
    ASSERT_EQ(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/loader.dll"), S_OK);
    old_ = fs::current_path();
    fs::current_path(dir_.path());
    mng_ = KivoCreate<IKBgMng>(kivo_id::CLSID_KivoBgMng);
    ASSERT_TRUE(mng_.IsValid());
  }
  void TearDown() override {
    mng_ = ref_ptr<IKBgMng>();
    fs::current_path(old_);
    EngineTest::TearDown();
  }

  ref_ptr<IKBg> Load(const char* path, HRESULT* r = nullptr) {
    IKBg* out = nullptr;
    const HRESULT hr = mng_->Load(path, &out, 0);
    if (r) *r = hr;
    ref_ptr<IKBg> p;
    if (out) *p.ReceivePointer() = out;
    return p;
  }
  IKIfCash1* Cache() {
    IUnknown* c = nullptr;
    GetInterfaceMng()->GetInstance(kivo_id::IID_SharedImageCache, &c);
    if (c) c->Release();  // the instance table keeps it alive
    return static_cast<IKIfCash1*>(c);
  }

  TempDir dir_;
  fs::path old_;
  ref_ptr<IKBgMng> mng_;
};

// The expected pixels of a fixture picture of 3 x 2.
std::vector<std::uint32_t> Expected(const std::function<std::uint32_t(int, int)>& f) {
  std::vector<std::uint32_t> v;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) v.push_back(f(x, y));
  return v;
}

TEST_F(BgMngTest, DecodesEveryFormToBgraFromFilesAndStreamPositions) {
  using fixture::Colour;
  auto opaque = [](std::uint32_t c) { return c & 0x00FFFFFFu; };
  auto grey = [](int x, int y) { const std::uint32_t g = (Colour(x, y) >> 8) & 0xFF; return g * 0x010101u; };
  struct Case {
    const char* name;
    std::string bytes;
    std::uint8_t alphaMode;
    std::vector<std::uint32_t> pixels;
  };
  const std::vector<Case> cases = {
      {"rgba.png", fixture::Png(fixture::kRgba, 3, 2), 1, Expected(Colour)},
      {"rgb_interlaced.png", fixture::Png(fixture::kRgb, 3, 2, true), 0,
       Expected([&](int x, int y) { return opaque(Colour(x, y)); })},
      {"pal.png", fixture::Png(fixture::kPaletteTrns, 3, 2), 1,
       Expected([](int x, int y) { return fixture::PaletteColour(x + y); })},
      {"grey.png", fixture::Png(fixture::kGrey, 3, 2), 0, Expected(grey)},
      {"grey16.png", fixture::Png(fixture::kGrey16, 3, 2), 0, Expected(grey)},
      {"b24.bmp", fixture::Bmp(24, 3, 2, false), 0, Expected([&](int x, int y) { return opaque(Colour(x, y)); })},
      {"b32.bmp", fixture::Bmp(32, 3, 2, true), 1, Expected(Colour)},
      {"b8.bmp", fixture::Bmp8(3, 2), 0, Expected([](int x, int y) { return fixture::BmpPalette(x + 2 * y); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.name, c.bytes);
    ref_ptr<IKBg> bg = Load(c.name);
    ASSERT_TRUE(bg.IsValid());
    EXPECT_EQ(bg->GetAlphaMode(), c.alphaMode);
    EXPECT_EQ(Pixels(bg.Get()), c.pixels);
    // Probing from a stream position past the start: every loader puts the position back.
    ref_ptr<IKStream> s = MemStream("xyz" + c.bytes, 3);
    IKBg* out = nullptr;
    ASSERT_EQ(mng_->LoadStream(s.Get(), &out), S_OK);
    EXPECT_EQ(Pixels(out), c.pixels);
    out->Release();
  }
  // JPEG is lossy: a solid colour comes back within a few steps, alpha mode 0 and top byte 0.
  WriteFile("solid.JPG", fixture::Jpeg(16, 8, 200, 100, 50));
  ref_ptr<IKBg> jpg = Load("solid.JPG");
  ASSERT_TRUE(jpg.IsValid());
  EXPECT_EQ(jpg->GetAlphaMode(), 0);
  for (std::uint32_t p : Pixels(jpg.Get())) {
    EXPECT_EQ(p >> 24, 0u);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 4);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 100, 4);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 50, 4);
  }
  EXPECT_TRUE(debug_.find("Load") == std::string::npos) << debug_;
}

TEST_F(BgMngTest, CachesByBaseDirectoryAndPathAndSharesTheCache) {
  WriteFile("pic/BG01.PNG", fixture::Png(fixture::kRgb, 4, 4));
  ref_ptr<IKBg> a = Load("pic/BG01.PNG");
  ASSERT_TRUE(a.IsValid());
  fs::remove("pic/BG01.PNG");  // a hit must not open the file again
  EXPECT_EQ(Load("pic/BG01.PNG").Get(), a.Get());
  // The base directory goes in front with nothing in between; the key is the concatenation.
  WriteFile("base/x.png", fixture::Png(fixture::kRgb, 2, 2));
  mng_->SetBaseDirectory("base/");
  ref_ptr<IKBg> x = Load("x.png");
  ASSERT_TRUE(x.IsValid());
  EXPECT_TRUE(Cache()->Contains("base/x.png"));
  IKBg* viaKey = nullptr;
  ref_ptr<IKStream> junk = MemStream("not a picture");
  EXPECT_EQ(mng_->LoadStreamCached(junk.Get(), &viaKey, "base/x.png", 5), S_OK);
  EXPECT_EQ(viaKey, x.Get());
  viaKey->Release();
  // A second manager shares the published cache.
  ref_ptr<IKBgMng> second = KivoCreate<IKBgMng>(kivo_id::CLSID_KivoBgMng);
  IKBg* again = nullptr;
  second->SetBaseDirectory(nullptr);
  EXPECT_EQ(second->Load("pic/BG01.PNG", &again, 0), S_OK);
  EXPECT_EQ(again, a.Get());
  again->Release();
  EXPECT_EQ(Cache()->GetLimit(), KivoBgMng::kCacheLimit);
}

TEST_F(BgMngTest, EvictsUnheldPicturesPastTheBudget) {
  // 640 x 480 counts 1,228,800: eight of them pass the 10,000,000 budget once released.
  WriteFile("big.png", fixture::Png(fixture::kRgb, 640, 480));
  std::vector<std::string> keys;
  for (int i = 0; i < 9; ++i) {
    IKBg* bg = nullptr;
    ref_ptr<IKStream> s = MemStream(fixture::Png(fixture::kRgb, 640, 480));
    keys.push_back("k" + std::to_string(i));
    ASSERT_EQ(mng_->LoadStreamCached(s.Get(), &bg, keys.back().c_str(), 0), S_OK);
    bg->Release();
  }
  // The last one was still held at its Add; the next trim finds nine unheld pictures and drops
  // the oldest until the rest fit: 8 x 1,228,800 = 9,830,400.
  EXPECT_TRUE(Cache()->Contains("k0"));
  mng_->TrimCache();
  EXPECT_FALSE(Cache()->Contains("k0"));
  for (int i = 1; i < 9; ++i) EXPECT_TRUE(Cache()->Contains(keys[i].c_str())) << i;
  // A held picture stays whatever the budget; ClearCache sets the limit to 0.
  ref_ptr<IKBg> held = Load("big.png");
  mng_->ClearCache();
  EXPECT_EQ(Cache()->GetLimit(), 0u);
  ref_ptr<IKBg> again = Load("big.png");
  EXPECT_TRUE(Cache()->Contains("big.png"));
  held = ref_ptr<IKBg>();
  again = ref_ptr<IKBg>();
  mng_->TrimCache();
  EXPECT_FALSE(Cache()->Contains("big.png"));
  mng_->SetCacheLimit(5000000);
  EXPECT_EQ(Cache()->GetLimit(), 5000000u);
}

TEST_F(BgMngTest, ReportsTheFourFailuresAndLeavesTheOutPointer) {
  WriteFile("jpeg_inside.png", fixture::Jpeg(8, 8, 1, 2, 3));
  const std::string png = fixture::Png(fixture::kRgba, 8, 8);
  WriteFile("cut.png", png.substr(0, png.size() - 20));
  WriteFile("a.gif", png);
  IKBg* const sentinel = reinterpret_cast<IKBg*>(0x1234);
  struct Case {
    const char* path;
    const char* message;  // empty: no message at all
  };
  const Case cases[] = {
      {"a.gif", ""},
      {"a.jpeg", ""},
      {"missing.png", "ファイルがオープンできません (missing.png)"},
      {"jpeg_inside.png", "ファイルが異常です CanLoad (80020001)"},
      {"cut.png", "ロード失敗 Load (80020003)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    debug_.clear();
    boxes_.clear();
    IKBg* out = sentinel;
    EXPECT_EQ(mng_->Load(c.path, &out, 0), E_FAIL);
    EXPECT_EQ(out, sentinel);
    const std::string seen = debug_ + (boxes_.empty() ? "" : boxes_[0].text);
    if (*c.message)
      EXPECT_NE(seen.find(c.message), std::string::npos) << seen;
    else
      EXPECT_EQ(seen, "");
  }
  // Streams: data no loader accepts fails quietly; LoadUncached of a missing file too.
  debug_.clear();
  boxes_.clear();
  IKBg* out = sentinel;
  ref_ptr<IKStream> junk = MemStream("GIF89a.......");
  EXPECT_EQ(mng_->LoadStream(junk.Get(), &out), E_FAIL);
  EXPECT_EQ(mng_->LoadUncached("missing.png", &out), E_FAIL);
  EXPECT_EQ(out, sentinel);
  EXPECT_EQ(debug_, "");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(BgMngTest, RefusesDamagedAndOversizedPictures) {
  const std::string png = fixture::Png(fixture::kRgba, 16, 16);
  const std::string bmp = fixture::Bmp(24, 16, 16, false);
  const std::string jpg = fixture::Jpeg(32, 32, 9, 9, 9);
  std::string bmpHuge = bmp;
  bmpHuge.replace(18, 8, std::string("\x00\x40\0\0\x01\x40\0\0", 8));  // 16384 x 16385
  std::string bmpBigArea = bmp;
  bmpBigArea.replace(18, 8, std::string("\x00\x40\0\0\x00\x20\0\0", 8));  // 16384 x 8192: 512 MiB
  std::string bmpOffset = bmp;
  bmpOffset.replace(10, 4, std::string("\xF0\xFF\xFF\x7F", 4));
  std::string bmpPalette = fixture::Bmp8(4, 4);
  bmpPalette.replace(10, 4, std::string("\x36\0\0\0", 4));  // pixels said to start before the palette
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"png cut in the header", png.substr(0, 30)},
      {"png cut in the data", png.substr(0, png.size() / 2)},
      {"png 16385 wide", fixture::PngHeaderOnly(16385, 1)},
      {"png over 256 MiB", fixture::PngHeaderOnly(16384, 16384)},
      {"png zero height", fixture::PngHeaderOnly(4, 0)},
      {"bmp cut", bmp.substr(0, bmp.size() - 5)},
      {"bmp side over 16384", bmpHuge},
      {"bmp over 256 MiB", bmpBigArea},
      {"bmp offset past the end", bmpOffset},
      {"bmp 8-bit palette damaged", bmpPalette.substr(0, 70)},
      {"jpeg cut in the header", jpg.substr(0, 100)},
  };
  for (const auto& [what, bytes] : bad) {
    SCOPED_TRACE(what);
    IKBg* out = nullptr;
    ref_ptr<IKStream> s = MemStream(bytes);
    EXPECT_EQ(mng_->LoadStream(s.Get(), &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
  }
}

// libjpeg only warns when the scan data runs out and makes up the missing lines, so a 176-byte
// file whose header says 8192 x 8192 decoded to a grey picture of 256 MiB reported as success.
// Data that ends inside a scan, or a marker where data should be, is refused with its reason.
// A file whose data is whole but whose end marker is missing loads as the whole file does:
// libjpeg's Huffman reader reads ahead past the data, so the file's end came before the last line.
TEST_F(BgMngTest, RefusesAJpegWhoseScanDataEndsEarlyButLoadsOneLackingOnlyItsEndMarker) {
  const std::string reproducer = ReadWholeFile(KIVO_REGRESSIONS_DIR "/picture/jpeg_scan_data_ends_before_last_line");
  const std::string noEnd = ReadWholeFile(KIVO_REGRESSIONS_DIR "/picture/jpeg_whole_scan_data_without_end_marker");
  ASSERT_FALSE(reproducer.empty());
  ASSERT_FALSE(noEnd.empty());
  auto load = [&](const std::string& bytes, HRESULT* hr) {
    IKBg* out = nullptr;
    ref_ptr<IKStream> s = MemStream(bytes);
    *hr = mng_->LoadStream(s.Get(), &out);
    return ref_ptr<IKBg>::Adopt(out);
  };
  struct Form {
    const char* what;
    std::string bytes;
    bool cutInLastScan;  // also refused when cut halfway through its last scan's data
  };
  const Form forms[] = {{"baseline", fixture::JpegNoise(fixture::kJpegBaseline, 333, 201), true},
                        {"progressive", fixture::JpegNoise(fixture::kJpegProgressive, 333, 201), true},
                        {"greyscale", fixture::JpegNoise(fixture::kJpegGrey, 333, 201), true},
                        {"restart markers", fixture::JpegNoise(fixture::kJpegRestart, 333, 201), true},
                        {"baseline 1 x 1", fixture::JpegNoise(fixture::kJpegBaseline, 1, 1), false},
                        {"solid baseline", fixture::Jpeg(256, 256, 200, 100, 50), false},
                        {"solid progressive", fixture::Jpeg(256, 256, 200, 100, 50, true), false},
                        {"regression file with its end marker", noEnd + "\xFF\xD9", false}};
  std::vector<std::pair<std::string, std::string>> bad = {{"header of 8192 x 8192 over 17 bytes of data", reproducer}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.what);
    const std::size_t size = f.bytes.size();
    ASSERT_EQ(f.bytes.substr(size - 2), "\xFF\xD9");
    if (f.cutInLastScan) {
      // Halfway through the last scan's data (after its header).
      const std::size_t scan = f.bytes.rfind("\xFF\xDA");
      ASSERT_NE(scan, std::string::npos);
      const std::size_t data = scan + 2 + (static_cast<unsigned char>(f.bytes[scan + 2]) << 8) +
                               static_cast<unsigned char>(f.bytes[scan + 3]);
      ASSERT_GT(size - 2, data + 64);
      bad.emplace_back(std::string(f.what) + " cut in its last scan", f.bytes.substr(0, (data + size - 2) / 2));
    }
    HRESULT hr = E_FAIL;
    ref_ptr<IKBg> whole = load(f.bytes, &hr);
    ASSERT_EQ(hr, S_OK);
    debug_.clear();
    ref_ptr<IKBg> cut = load(f.bytes.substr(0, size - 2), &hr);
    EXPECT_EQ(hr, S_OK) << debug_;
    if (!cut) continue;
    std::int32_t w = 0, h = 0, cw = 0, ch = 0;
    whole->GetSize(&w, &h);
    cut->GetSize(&cw, &ch);
    EXPECT_EQ(cw, w);
    EXPECT_EQ(ch, h);
    EXPECT_TRUE(Pixels(cut.Get()) == Pixels(whole.Get()));
  }
  const std::string& baseline = forms[5].bytes;
  const std::size_t scan = baseline.find("\xFF\xDA");  // the solid baseline file's only scan
  const std::size_t middle = (scan + baseline.size()) / 2;
  std::string marker = baseline;
  marker.replace(middle, 2, "\xFF\xD9");
  bad.emplace_back("solid baseline with a marker inside its scan", marker);
  bad.emplace_back("solid progressive cut in its scans", forms[6].bytes.substr(0, forms[6].bytes.size() * 2 / 3));
  // Arithmetic-coded data shows no loss but the file's end: it stays refused before the last line.
  const std::string arithmetic = fixture::JpegNoise(fixture::kJpegArithmetic, 333, 201);
  bad.emplace_back("arithmetic cut in its scan", arithmetic.substr(0, arithmetic.size() / 2));
  for (const auto& [what, bytes] : bad) {
    SCOPED_TRACE(what);
    debug_.clear();
    HRESULT hr = S_OK;
    EXPECT_FALSE(load(bytes, &hr).IsValid());
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_NE(debug_.find("its scan data ends before the last line"), std::string::npos) << debug_;
  }
}

// A file of several scans keeps every coefficient until its last scan is read: 6 bytes a pixel at
// 4:4:4 besides the picture's 4. A complete 364-byte progressive file of 8192 x 8192 took 665 MB.
// The picture and libjpeg's buffers together stay within 256 MiB, checked before either exists.
TEST_F(BgMngTest, RefusesAJpegWhoseDecodeBuffersAndPicturePassTheCap) {
  const std::string reproducer =
      ReadWholeFile(KIVO_REGRESSIONS_DIR "/picture/jpeg_progressive_444_8192_square_buffers_pass_the_cap");
  ASSERT_FALSE(reproducer.empty());
  const std::string screen = fixture::JpegNoise(fixture::kJpegProgressive444, 800, 600);
  ref_ptr<IKStream> s = MemStream(screen);
  IKBg* out = nullptr;
  ASSERT_EQ(mng_->LoadStream(s.Get(), &out), S_OK);
  ref_ptr<IKBg> picture = ref_ptr<IKBg>::Adopt(out);
  std::int32_t w = 0, h = 0;
  picture->GetSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  // The same header claiming 6000 x 6000: 137 MiB of picture and 206 MiB of coefficients.
  std::string claimed = screen;
  const std::size_t frame = claimed.find("\xFF\xC2");
  ASSERT_NE(frame, std::string::npos);
  claimed.replace(frame + 5, 4, "\x17\x70\x17\x70");
  const std::pair<const char*, std::string> bad[] = {{"arithmetic-coded 8192 x 8192", reproducer},
                                                      {"Huffman-coded 6000 x 6000", claimed}};
  for (const auto& [what, bytes] : bad) {
    SCOPED_TRACE(what);
    debug_.clear();
    out = nullptr;
    s = MemStream(bytes);
    EXPECT_EQ(mng_->LoadStream(s.Get(), &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(debug_.find("its decode buffers and the picture would pass 256 MiB"), std::string::npos) << debug_;
  }
}

// libjpeg turns CMYK and YCCK only into CMYK: asked for BGRX, it refused these files, and the load
// failed with nothing said. They load, converted without colour profiles.
TEST_F(BgMngTest, LoadsCmykAndYcckJpegsWithTheirColours) {
  // Stored bytes (C, M, Y, K); with Adobe's marker 255 is no ink.
  const std::vector<std::array<std::uint8_t, 4>> inks = {
      {255, 255, 255, 255}, {0, 128, 255, 255}, {200, 100, 50, 128}, {255, 255, 255, 0}, {30, 60, 90, 230}, {128, 64, 192, 200}};
  struct Case {
    const char* what;
    fixture::JpegInkForm form;
    bool progressive;
  } cases[] = {{"CMYK baseline", fixture::kJpegCmyk, false},
               {"CMYK progressive", fixture::kJpegCmyk, true},
               {"YCCK baseline", fixture::kJpegYcck, false},
               {"YCCK progressive", fixture::kJpegYcck, true},
               {"CMYK without Adobe's marker", fixture::kJpegCmykUnmarked, false}};
  constexpr int kWidth = 54, kHeight = 40;  // 4 x 3 patches, the last row and column cut short
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    debug_.clear();
    IKBg* out = nullptr;
    ref_ptr<IKStream> s = MemStream(fixture::JpegInk(c.form, c.progressive, kWidth, kHeight, inks));
    ASSERT_EQ(mng_->LoadStream(s.Get(), &out), S_OK) << debug_;
    ref_ptr<IKBg> picture = ref_ptr<IKBg>::Adopt(out);
    std::int32_t w = 0, h = 0;
    picture->GetSize(&w, &h);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    const std::vector<std::uint32_t> pixels = Pixels(picture.Get());
    for (int patch = 0; patch < 12; ++patch) {
      const auto& ink = inks[patch % inks.size()];
      const int x = (patch % 4) * 16 + 4, y = (patch / 4) * 16 + 4;  // inside the patch, clear of its edges
      const std::uint32_t got = pixels[static_cast<std::size_t>(y) * kWidth + x];
      // Without the marker the bytes are plain ink amounts: 255 is full ink.
      const int flip = c.form == fixture::kJpegCmykUnmarked ? 255 : 0;
      const int k = ink[3] ^ flip;
      for (int channel = 0; channel < 3; ++channel) {
        const int want = (ink[channel] ^ flip) * k / 255;
        const int seen = static_cast<int>(got >> (16 - 8 * channel)) & 0xFF;
        EXPECT_NEAR(seen, want, 4) << "patch " << patch << " channel " << channel;
      }
      EXPECT_EQ(got >> 24, 0u) << "patch " << patch;
    }
  }
}

// A refusal that comes from libjpeg says libjpeg's own reason, from the header and from the scans.
TEST_F(BgMngTest, ARefusedJpegSaysLibjpegsReason) {
  const std::string jpg = fixture::Jpeg(32, 32, 9, 9, 9);
  const std::size_t frame = jpg.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  std::string precision = jpg;
  precision[frame + 4] = 12;
  std::string quantTable = jpg;
  quantTable[frame + 12] = 3;  // the first component's table, which no DQT defines
  const std::pair<std::string, const char*> cases[] = {
      {precision, "[loader] JPEG 32 x 32 refused: Unsupported JPEG data precision 12"},
      {quantTable, "[loader] JPEG 32 x 32 refused: Quantization table 0x03 was not defined"},
      {jpg.substr(0, 100), "[loader] JPEG 0 x 0 refused: Premature end of JPEG file"},
  };
  for (const auto& [bytes, line] : cases) {
    SCOPED_TRACE(line);
    debug_.clear();
    IKBg* out = nullptr;
    ref_ptr<IKStream> s = MemStream(bytes);
    EXPECT_EQ(mng_->LoadStream(s.Get(), &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(debug_.find(line), std::string::npos) << debug_;
  }
}

class LyrTest : public BgMngTest {
 protected:
  // kivo-lyr make in the test folder; the tool's exit code.
  int Make(const std::string& description, const std::string& out, std::string* text = nullptr) {
    WriteFile("in.png", fixture::Png(fixture::kRgba, 120, 40));
    WriteFile("desc.txt", description);
    int code = 0;
    const std::string o = RunIn(dir_.path(), "'" KIVO_LYR_TOOL "' make in.png desc.txt '" + out + "'", &code);
    if (text) *text = o;
    return code;
  }
};

const char* const kTitleDescription =
    "# title screen\n"
    "cells 40 40 3\n"
    "layer %btn 0 10 20 30 35\n"
    "layer %btn 1 1 2 3 4\n"
    "option %zoom 0 \"true;false\"\n";

void ExpectTitleInfo(IKBg* bg) {
  std::int32_t w = 0, h = 0;
  bg->GetSize(&w, &h);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 40);
  EXPECT_EQ(bg->GetAlphaMode(), 1);
  IKCDBNode* info = bg->GetInfoNode();
  ASSERT_NE(info, nullptr);
  auto* lw = static_cast<IKCDBDataLong*>(info->GetData("LyrInfo/width"));
  auto* ln = static_cast<IKCDBDataLong*>(info->GetData("LyrInfo/num"));
  auto* rect = static_cast<IKCDBDataLongArray*>(info->GetData("LayerInfo/%btn/0/rect"));
  auto* option = static_cast<IKCDBDataString*>(info->GetData("LayerInfo/%zoom/0/option"));
  ASSERT_TRUE(lw && ln && rect && option);
  EXPECT_EQ(lw->Get(), 40);
  EXPECT_EQ(ln->Get(), 3);
  EXPECT_EQ(rect->GetCount(), 4);
  EXPECT_EQ((std::vector<int>{rect->Get(0), rect->Get(1), rect->Get(2), rect->Get(3)}), (std::vector<int>{10, 20, 30, 35}));
  EXPECT_STREQ(option->Get(), "true;false");
  EXPECT_EQ(Pixels(bg)[1], fixture::Colour(1, 0));
}

TEST_F(LyrTest, LoadsThroughThePicAliasFromAFolderAndAnArchive) {
  fs::create_directories("data/pic/parts/title");
  ASSERT_EQ(Make(kTitleDescription, "data/pic/parts/title/title.lyr"), 0);
  GetStreamMng()->SetAlias("pic", "data/pic");
  ref_ptr<IKBg> bg = Load("pic/parts/title/title.lyr");
  ASSERT_TRUE(bg.IsValid());
  ExpectTitleInfo(bg.Get());
  EXPECT_EQ(Load("pic/parts/title/title.lyr").Get(), bg.Get());
  // The same picture packed by kivo-arc and reached through the alias.
  int code = 0;
  RunIn(dir_.path(), "'" KIVO_ARC_TOOL "' pack data/pic data/pic.arc", &code);
  ASSERT_EQ(code, 0);
  fs::remove_all("data/pic");
  ASSERT_EQ(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/secure.dll"), S_OK);
  GetStreamMng()->SetAlias("pic", "data/pic.arc");
  mng_->SetBaseDirectory("");
  // The game asks in lower case; a 2.1 archive holds its names upper-cased.
  ref_ptr<IKBg> packed = Load("pic/parts/title/title.lyr");
  ASSERT_TRUE(packed.IsValid());
  ExpectTitleInfo(packed.Get());
}

TEST_F(LyrTest, ToolRemakesDumpsAndRefusesBadDescriptions) {
  ASSERT_EQ(Make(kTitleDescription, "t.lyr"), 0);
  // Made again over itself: one tree chunk, the new one.
  ASSERT_EQ(Make("layer %text 0 1 1 5 5\n", "t.lyr"), 0);
  std::ifstream f(dir_.path() / "t.lyr", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find(lyr::kInfoChunk), bytes.rfind(lyr::kInfoChunk));
  int code = 0;
  const std::string dump = RunIn(dir_.path(), "'" KIVO_LYR_TOOL "' dump t.lyr", &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(dump.find("picture 120 x 40"), std::string::npos) << dump;
  EXPECT_NE(dump.find("%text"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("%btn"), std::string::npos) << dump;
  // A ".lyr" is a PNG: the plain loader reads it, probing prefers the layered loader.
  ref_ptr<IKStream> s = MemStream("ab" + bytes, 2);
  IKBg* out = nullptr;
  ASSERT_EQ(mng_->LoadStream(s.Get(), &out), S_OK);
  EXPECT_NE(out->GetInfoNode(), nullptr);
  out->Release();
  // A damaged tree chunk fails the layered loader.
  std::string damaged = bytes;
  damaged[bytes.find(lyr::kInfoChunk) + 8] ^= 0x55;
  WriteFile("bad.lyr", damaged);
  HRESULT r = S_OK;
  EXPECT_FALSE(Load("bad.lyr", &r).IsValid());
  EXPECT_EQ(r, E_FAIL);

  const char* const badDescriptions[] = {
      "cells 50 40 3\n",              // wider than the picture
      "layer %a 1 0 0 1 1\n",         // instance 0 missing
      "layer %a 0 0 0 1\n",           // three corners
      "option %a 0 \"open\n",         // unclosed quote
      "frame 1 2\n",                  // unknown statement
  };
  for (const char* d : badDescriptions) {
    SCOPED_TRACE(d);
    std::string text;
    EXPECT_EQ(Make(d, "t.lyr", &text) != 0, true);
    EXPECT_EQ(text.rfind("kivo-lyr: desc.txt: ", 0), 0u) << text;
  }
  EXPECT_NE(RunIn(dir_.path(), "'" KIVO_LYR_TOOL "' dump in.png", &code).find("no layer tree"), std::string::npos);
  EXPECT_NE(code, 0);
}

}  // namespace
