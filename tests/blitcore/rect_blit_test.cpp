// Rectangle blits and fills: the dispatch checks, every kernel row, and the safety of the set-up.
#include <cstdint>

#include "modules/blitcore/blit_geometry.h"
#include "platform/debug_output.h"
#include "tests/blitcore/bg_fixture.h"

using namespace bgtest;

namespace {

enum class Op { Blt, BltStretched, BltAdd, FillAlpha, FillRect, FillRectAdd };

// One table entry for RunRow: the operation, the two image modes (the row labels read 0 as XRGB
// and 1 as ARGB), the opacity argument, the starting destination pixel, the source pixel or fill
// colour, and the pixel expected at (0, 0).
struct Row {
  const char* what;
  Op op;
  std::uint8_t dstMode, srcMode;
  std::uint32_t opacity, dst, src, want;
  // Only the two keyed BltAdd rows set a key; every other row leaves the source with 0xFFFFFFFF as
  // its colour key.
  std::uint32_t key = 0xFFFFFFFFu;
};

// Runs one operation on a 1x1 destination (2x2 when stretched) and answers pixel (0, 0).
std::uint32_t RunRow(const Row& r) {
  const bool stretched = r.op == Op::BltStretched;
  // A stretched row draws the 1x1 source onto 2x2, so the size argument differs from the source
  // size; every other row keeps both at 1x1.
  ref_ptr<IKBg> dst = MakeImage(stretched ? 2 : 1, stretched ? 2 : 1, r.dstMode);
  dst->Fill(r.dst, nullptr);
  // Each call builds fresh images, so running the same row twice gives the same answer.
  ref_ptr<IKBg> src = Pixel(r.src, r.srcMode);
  src->SetColorKey(r.key);
  const KivoSize two{2, 2};
  switch (r.op) {
    case Op::Blt: dst->Blt(src.Get(), 0, 0, r.opacity, nullptr, nullptr, nullptr); break;
    case Op::BltStretched: dst->Blt(src.Get(), 0, 0, r.opacity, nullptr, &two, nullptr); break;
    case Op::BltAdd: dst->BltAdd(src.Get(), 0, 0, r.opacity, nullptr, nullptr, nullptr); break;
    // FillAlpha is always given colour 0xFFFFFF here; r.src only sets the source pixel it reads.
    case Op::FillAlpha: dst->FillAlpha(src.Get(), 0, 0, 0xFFFFFF, r.opacity, nullptr, nullptr, nullptr); break;
    // The two fill rows use r.src as the colour and never draw the source image, so srcMode and
    // key play no part in them.
    case Op::FillRect: dst->FillRect(r.src, r.opacity, nullptr, nullptr); break;
    case Op::FillRectAdd: dst->FillRectAdd(r.src, r.opacity, nullptr, nullptr); break;
  }
  return At(dst, 0, 0);
}

}  // namespace

// The table pins each kernel to exact bytes, rounding included: "BltAdd XRGB black lowers by one"
// expects 0x77808001 to become 0x007F7F00, each channel one lower and the top byte cleared, and
// the keyed row whose source differs from the key only in its top byte is added onto black the
// same way, 0x00112233 giving 0x00102132.
TEST_F(BgTest, EveryRectangleKernelRow) {
  const Row rows[] = {
      {"ARGB<-ARGB 255 over", Op::Blt, 1, 1, 255, 0xFF0000FF, 0x80FF0000, 0xFF80007F},
      {"ARGB<-ARGB 255 clear on clear", Op::Blt, 1, 1, 255, 0x00070809, 0x005A5A5A, 0x00070809},
      {"ARGB<-ARGB 255 stretched", Op::BltStretched, 1, 1, 255, 0x00000000, 0xFF102030, 0xFF102030},
      {"ARGB<-ARGB 128 scaled", Op::Blt, 1, 1, 128, 0xFF0000FF, 0xFFFF0000, 0xFF80007F},
      {"ARGB<-XRGB 255 opaque copy", Op::Blt, 1, 0, 255, 0x00010203, 0x000A141E, 0xFF0A141E},
      {"ARGB<-XRGB 128 constant", Op::Blt, 1, 0, 128, 0xFF0000FF, 0x00FF0000, 0xFF80007F},
      {"XRGB<-XRGB 255 whole pixel", Op::Blt, 0, 0, 255, 0x99999999, 0x12345678, 0x12345678},
      {"XRGB<-XRGB 128 toward", Op::Blt, 0, 0, 128, 0x64646464, 0xC8C8C8C8, 0x96969696},
      {"XRGB<-XRGB opacity 0x1FF copies", Op::Blt, 0, 0, 0x1FF, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF},
      {"XRGB<-XRGB 254 toward", Op::Blt, 0, 0, 254, 0x00000000, 0xFFFFFFFF, 0xFCFCFCFC},
      {"XRGB<-ARGB 255 half black on white", Op::Blt, 0, 1, 255, 0x00FFFFFF, 0x80000000, 0x007F7F7F},
      {"XRGB<-ARGB 255 transparent", Op::Blt, 0, 1, 255, 0x11223344, 0x00999999, 0x11223344},
      {"XRGB<-ARGB 255 opaque unscaled", Op::Blt, 0, 1, 255, 0x11223344, 0xFF010203, 0xFF010203},
      {"XRGB<-ARGB 255 opaque stretched", Op::BltStretched, 0, 1, 255, 0x11223344, 0xFF010203, 0x00010203},
      {"XRGB(mode 2)<-ARGB(mode 2) 255", Op::Blt, 2, 2, 255, 0x00FFFFFF, 0x80000000, 0x007F7F7F},
      {"XRGB<-ARGB 128 white on black", Op::Blt, 0, 1, 128, 0x00000000, 0xFFFFFFFF, 0x007F7F7F},
      {"XRGB<-ARGB 128 black on white", Op::Blt, 0, 1, 128, 0x00FFFFFF, 0xFF000000, 0x007E7E7E},
      {"XRGB<-ARGB 128 transparent", Op::Blt, 0, 1, 128, 0x55667788, 0x00FFFFFF, 0x55667788},
      {"BltAdd ARGB op 128 opaque", Op::BltAdd, 0, 1, 128, 0x00000000, 0xFFFFFFFF, 0x007F7F7F},
      {"BltAdd ARGB op 128 half", Op::BltAdd, 0, 1, 128, 0x00000000, 0x80FFFFFF, 0x003F3F3F},
      {"BltAdd ARGB transparent", Op::BltAdd, 0, 1, 255, 0x44556677, 0x00FFFFFF, 0x44556677},
      {"BltAdd XRGB black lowers by one", Op::BltAdd, 0, 0, 255, 0x77808001, 0x00000000, 0x007F7F00},
      {"BltAdd XRGB saturates", Op::BltAdd, 0, 0, 255, 0x00F0F0F0, 0x00808080, 0x00FFFFFF},
      {"BltAdd keyed: key pixel skipped", Op::BltAdd, 0, 0, 255, 0x33102030, 0x00112233, 0x33102030, 0x00112233},
      {"BltAdd keyed: top byte differs", Op::BltAdd, 0, 0, 255, 0x00000000, 0xFF112233, 0x00102132, 0x00112233},
      {"FillAlpha opaque source", Op::FillAlpha, 0, 1, 255, 0x00000000, 0xFF000000, 0x00FDFDFD},
      {"FillAlpha clears ARGB top byte", Op::FillAlpha, 1, 1, 255, 0xC8010203, 0x00000000, 0x00010203},
      {"FillRect ARGB 255", Op::FillRect, 1, 0, 255, 0x00000000, 0xAB123456, 0xFF123456},
      {"FillRect ARGB 128", Op::FillRect, 1, 0, 128, 0xFF0000FF, 0x00FF0000, 0xFF80007F},
      {"FillRect XRGB 255 zeroes top", Op::FillRect, 0, 0, 255, 0x99000000, 0xAB123456, 0x00123456},
      {"FillRect XRGB 128 keeps top", Op::FillRect, 0, 0, 128, 0x99000000, 0x000000FF, 0x99000080},
      {"FillRectAdd 255 white", Op::FillRectAdd, 0, 0, 255, 0x44010203, 0x00FFFFFF, 0x44FFFFFF},
      {"FillRectAdd 128", Op::FillRectAdd, 0, 0, 128, 0x01101010, 0x00808080, 0x01505050},
  };
  // The streamed RunRow only runs when the check fails; because every row starts from new images
  // it reproduces the failing value for the message.
  for (const Row& r : rows) EXPECT_EQ(RunRow(r), r.want) << r.what << std::hex << " got " << RunRow(r);
}

// Opacities 0, 256 and 512 all have a low byte of zero; the table's 0x1FF row expects a full copy
// like 255, while here each of these three must succeed on the XRGB image without changing a
// pixel.
TEST_F(BgTest, DispatchChecksComeBeforeDrawing) {
  ref_ptr<IKBg> xrgb = MakeImage(2, 2, 0);
  ref_ptr<IKBg> argb = MakeImage(2, 2, 1);
  ref_ptr<IKBg> src = MakeImage(2, 2, 0);
  src->Fill(0x00FFFFFF, nullptr);
  xrgb->Fill(0x01020304, nullptr);
  argb->Fill(0x01020304, nullptr);
  for (std::uint32_t op : {0u, 256u, 512u}) {
    EXPECT_EQ(xrgb->Blt(src.Get(), 0, 0, op, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(xrgb->BltAdd(src.Get(), 0, 0, op, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(xrgb->FillRect(0xFFFFFF, op, nullptr, nullptr), S_OK);
    EXPECT_EQ(xrgb->FillRectAdd(0xFFFFFF, op, nullptr, nullptr), S_OK);
    EXPECT_EQ(xrgb->FillAlpha(src.Get(), 0, 0, 0xFFFFFF, op, nullptr, nullptr, nullptr), S_OK);
  }
  // The same call at opacity 0 on the XRGB image succeeded in the loop above; only the destination
  // mode differs.
  EXPECT_EQ(argb->BltAdd(src.Get(), 0, 0, 0, nullptr, nullptr, nullptr), E_FAIL);  // refused before opacity
  EXPECT_EQ(argb->BltAdd(src.Get(), 0, 0, 255, nullptr, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(argb->FillRectAdd(0xFFFFFF, 255, nullptr, nullptr), E_FAIL);
  // A null source fails for BltAdd and FillAlpha even though the XRGB destination suits both.
  EXPECT_EQ(xrgb->BltAdd(nullptr, 0, 0, 255, nullptr, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(xrgb->FillAlpha(nullptr, 0, 0, 0, 255, nullptr, nullptr, nullptr), E_FAIL);
  // Both images still hold their first fill, so neither the refused calls nor the zero-low-byte
  // opacities wrote anything.
  EXPECT_EQ(Pixels(xrgb), std::vector<std::uint32_t>(4, 0x01020304u));
  EXPECT_EQ(Pixels(argb), std::vector<std::uint32_t>(4, 0x01020304u));
}

// BltAdd without a source used to answer S_OK at opacity 0, and both it and FillAlpha failed
// without a word.
TEST_F(BgTest, MissingSourceIsReportedAndFailsAtEveryOpacity) {
  ref_ptr<IKBg> img = MakeImage(2, 2, 0);
  for (std::uint32_t op : {0u, 255u}) {
    // boxes_ collects the messages the fixture captured; clearing it per opacity lets each pass
    // count exactly its own two reports, BltAdd's first.
    boxes_.clear();
    EXPECT_EQ(img->BltAdd(nullptr, 0, 0, op, nullptr, nullptr, nullptr), E_FAIL) << op;
    EXPECT_EQ(img->FillAlpha(nullptr, 0, 0, 0, op, nullptr, nullptr, nullptr), E_FAIL) << op;
    ASSERT_EQ(boxes_.size(), 2u) << op;
    EXPECT_NE(boxes_[0].text.find("KivoBg::BltAdd"), std::string::npos);
    EXPECT_NE(boxes_[1].text.find("KivoBg::FillAlpha"), std::string::npos);
  }
}

TEST_F(BgTest, BltWithoutSourceIsFatal) {
  ref_ptr<IKBg> img = MakeImage(2, 2, 0);
  // EXPECT_EXIT runs the block in a child process, which must exit with code 255 and print text
  // matching "KivoBg::Blt" to stderr.
  EXPECT_EXIT(
      {
        plat::SetDebugCapture({});  // let the message reach stderr
        img->Blt(nullptr, 0, 0, 0, nullptr, nullptr, nullptr);
      },
      ::testing::ExitedWithCode(255), "KivoBg::Blt");
}

TEST_F(BgTest, FillAlphaWithXrgbSources) {
  ref_ptr<IKBg> dst = MakeImage(6, 6, 0);
  ref_ptr<IKBg> src = MakeImage(2, 3, 0);
  // The 2x3 area expected at (1, 2) is the whole source, so this 1x1 source rect has no effect on
  // FillAlpha with an XRGB source.
  const KivoRect ignored{0, 0, 1, 1};
  EXPECT_EQ(dst->FillAlpha(src.Get(), 1, 2, 0x0000FF, 255, &ignored, nullptr, nullptr), S_OK);
  const KivoSize size{3, 1};
  // With a size of 3x1 the second fill covers columns 2 to 4 of the bottom row, wider than the
  // 2-column source.
  EXPECT_EQ(dst->FillAlpha(src.Get(), 2, 5, 0x00FF00, 255, nullptr, &size, nullptr), S_OK);
  std::vector<std::uint32_t> want(36, 0);
  for (int y = 2; y < 5; ++y)
    for (int x = 1; x < 3; ++x) want[y * 6 + x] = 0x0000FF;
  for (int x = 2; x < 5; ++x) want[5 * 6 + x] = 0x00FF00;
  EXPECT_EQ(Pixels(dst), want);

  // Once the source has a colour key FillAlpha refuses it, leaves every pixel as it was and shows
  // one box; the expected text, double space included, must match exactly.
  src->SetColorKey(0);
  EXPECT_EQ(dst->FillAlpha(src.Get(), 0, 0, 0xFF0000, 255, nullptr, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(Pixels(dst), want);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "[SystemError]");
  EXPECT_EQ(boxes_[0].text, "FillAlpha:Can't use  this method");
}

TEST_F(BgTest, FillRectCoversOnlyBoundsClipAndRect) {
  ref_ptr<IKBg> img = MakeImage(4, 4, 0);
  // The expected pixels read the rects as left, top, right, bottom with right and bottom excluded:
  // partly is cut to columns 2 to 3 of rows 0 to 1, outside misses the 4x4 image, and partly
  // inside clip leaves only (2, 1), which is why index 6 holds 0x10 while indexes 2, 3 and 7 keep
  // 1.
  const KivoRect partly{2, -3, 9, 2}, outside{5, 5, 9, 9}, clip{0, 1, 3, 4};
  img->FillRect(0x000001, 255, &partly, nullptr);
  img->FillRect(0x000002, 255, &outside, nullptr);
  img->FillRect(0x000010, 255, &partly, &clip);
  const std::vector<std::uint32_t> want = {0, 0, 1, 1, 0, 0, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Pixels(img), want);
}

namespace {

// A 1-row source whose pixel value is its column, drawn stretched through Blt; answers the source
// column each destination column took. XRGB destinations use walk A, ARGB destinations walk B.
std::vector<std::int32_t> StretchColumns(std::int32_t sw, std::int32_t dw, std::uint8_t dstMode,
                                         const KivoRect* clip = nullptr) {
  // The source is XRGB in every case and each pixel holds its own column number, so a destination
  // pixel names the column it sampled.
  ref_ptr<IKBg> src = MakeImage(sw, 1, 0);
  for (std::int32_t x = 0; x < sw; ++x) Put(src, x, 0, static_cast<std::uint32_t>(x));
  ref_ptr<IKBg> dst = MakeImage(dw, 1, dstMode);
  // The white fill marks columns the blit never wrote; they come back as -1.
  dst->Fill(0x00FFFFFF, nullptr);
  const KivoSize size{dw, 1};
  dst->Blt(src.Get(), 0, 0, 255, nullptr, &size, clip);
  std::vector<std::int32_t> cols;
  for (std::int32_t x = 0; x < dw; ++x) {
    // The top byte is masked off because ARGB destinations set it, as the 0xFF results in the
    // table rows show.
    const std::uint32_t v = At(dst, x, 0) & 0x00FFFFFF;
    cols.push_back(v == 0x00FFFFFF ? -1 : static_cast<std::int32_t>(v));
  }
  return cols;
}

// No bounds check: callers must keep from + n within v.
std::vector<std::int32_t> Slice(const std::vector<std::int32_t>& v, std::size_t from, std::size_t n) {
  return std::vector<std::int32_t>(v.begin() + from, v.begin() + from + n);
}

}  // namespace

TEST_F(BgTest, StretchWalksDifferByOneErrorStep) {
  // Doubling 100 columns to 200 makes B repeat each column twice from the start, while A shows
  // column 0 three times, one step behind, and gives the last column 99 a single place.
  const auto a = StretchColumns(100, 200, 0), b = StretchColumns(100, 200, 1);
  EXPECT_EQ(Slice(b, 0, 6), (std::vector<std::int32_t>{0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(Slice(a, 0, 6), (std::vector<std::int32_t>{0, 0, 0, 1, 1, 2}));
  EXPECT_EQ(Slice(b, 197, 3), (std::vector<std::int32_t>{98, 99, 99}));
  EXPECT_EQ(Slice(a, 197, 3), (std::vector<std::int32_t>{98, 98, 99}));

  // Clipping away the first three columns must not shift either walk: the columns from 3 on equal
  // those of the unclipped runs, and B leaves 0 to 2 unwritten.
  const KivoRect clip{3, 0, 200, 1};
  const auto ac = StretchColumns(100, 200, 0, &clip), bc = StretchColumns(100, 200, 1, &clip);
  EXPECT_EQ(Slice(bc, 0, 7), (std::vector<std::int32_t>{-1, -1, -1, 1, 2, 2, 3}));
  EXPECT_EQ(Slice(ac, 3, 4), (std::vector<std::int32_t>{1, 1, 2, 2}));

  // Halving and the 7-to-3 case come out the same in both modes, taking every second source column
  // (0, 2, 4 for 7 to 3).
  for (std::uint8_t mode : {0, 1}) {
    const auto half = StretchColumns(200, 100, mode);
    for (int x = 0; x < 100; ++x) ASSERT_EQ(half[x], 2 * x);
    EXPECT_EQ(StretchColumns(7, 3, mode), (std::vector<std::int32_t>{0, 2, 4}));
  }
  // Upscaling 3 to 7 shows the same one-step lag: B gives two, two and three destination columns
  // per source column, A three, two and two.
  EXPECT_EQ(StretchColumns(3, 7, 1), (std::vector<std::int32_t>{0, 0, 1, 1, 2, 2, 2}));
  EXPECT_EQ(StretchColumns(3, 7, 0), (std::vector<std::int32_t>{0, 0, 0, 1, 1, 2, 2}));
}

TEST_F(BgTest, GeometrySetUpRecords) {
  const KivoRect srcBounds{0, 0, 100, 10}, dstBounds{0, 0, 300, 10};
  blit::BlitGeometry g{};
  const KivoSize size{200, 10}, same{100, 10}, zero{0, 0};
  const KivoRect clip{8, 0, 300, 10};
  // A 100-column source stretched to 200 at x 5 with the clip starting at 8 loses three
  // destination columns, so drawing starts at dst.x0 8 and source column 1; stepX 0 and remX 100
  // match the quotient and remainder of 100 over 200.
  ASSERT_TRUE(blit::ComputeBlitGeometry(g, srcBounds, dstBounds, 5, 0, nullptr, &size, &clip));
  EXPECT_EQ(g.unscaled, 0);
  EXPECT_EQ(g.src.x0, 1);
  EXPECT_EQ(g.errorX, -101);
  EXPECT_EQ(g.dst.x0, 8);
  EXPECT_EQ(g.stepX, 0);
  EXPECT_EQ(g.remX, 100);

  // At x -5 with the size equal to the source the blit is unscaled and the first five source
  // columns fall off the left edge: the source starts at 5 and the destination runs from 0 up to
  // 95.
  ASSERT_TRUE(blit::ComputeBlitGeometry(g, srcBounds, dstBounds, -5, 0, nullptr, &same, nullptr));
  EXPECT_EQ(g.unscaled, 1);
  EXPECT_EQ(g.src.x0, 5);
  EXPECT_EQ(g.dst.x0, 0);
  EXPECT_EQ(g.dst.x1, 95);

  const KivoRect narrow{0, 0, 50, 10};
  // At x 50 a clip ending at 50 leaves nothing to draw, and that counts as failure, as do a zero
  // and a negative size.
  EXPECT_FALSE(blit::ComputeBlitGeometry(g, srcBounds, dstBounds, 50, 0, nullptr, nullptr, &narrow));
  EXPECT_FALSE(blit::ComputeBlitGeometry(g, srcBounds, dstBounds, 0, 0, nullptr, &zero, nullptr));
  const KivoSize negative{-20, 10};
  EXPECT_FALSE(blit::ComputeBlitGeometry(g, srcBounds, dstBounds, 40, 0, nullptr, &negative, nullptr));
  // Far-off positions fail instead of overflowing.
  EXPECT_FALSE(blit::ComputeBlitGeometry(g, srcBounds, dstBounds, INT32_MIN, 0, nullptr, &size, nullptr));
  EXPECT_FALSE(blit::ComputeBlitGeometry(g, srcBounds, dstBounds, INT32_MAX, 0, nullptr, nullptr, nullptr));
}

TEST_F(BgTest, ReadsAndWritesStayInsideBothImages) {
  ref_ptr<IKBg> src = MakeImage(4, 4, 0);
  // Each source pixel holds its row + 1 in bits 16 to 23 and its column + 1 in the low byte, so a
  // written value names the pixel it came from and 0 marks an unwritten one.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) Put(src, x, y, 0x00010000u * (y + 1) + x + 1);
  ref_ptr<IKBg> dst = MakeImage(6, 6, 0);
  // Unscaled: the source rect runs past the source on every side; the part inside lands shifted.
  const KivoRect wide{-2, -1, 7, 9};
  // With the rect starting at (-2, -1), source pixel (0, 0) lands at (2, 1) and (3, 3) at (5, 4);
  // (1, 1) would map from column -1 and (2, 5) from row 4, both outside the source, so they stay
  // 0.
  dst->Blt(src.Get(), 0, 0, 255, &wide, nullptr, nullptr);
  EXPECT_EQ(At(dst, 2, 1), 0x00010001u);
  EXPECT_EQ(At(dst, 5, 4), 0x00040004u);
  EXPECT_EQ(At(dst, 1, 1), 0u);
  EXPECT_EQ(At(dst, 2, 5), 0u);

  // A clip larger than the destination, and a stretched source rect partly outside the source.
  dst->Fill(0, nullptr);
  const KivoRect huge{-100, -100, 100, 100};
  const KivoRect right{2, 0, 6, 4};
  const KivoSize size{12, 8};
  // These four calls are only checked for finishing; the Fill that follows overwrites whatever
  // they drew, and its S_OK with 36 ones shows that a clip larger than the image still covers
  // exactly the image.
  dst->Blt(src.Get(), -3, -1, 255, &right, &size, &huge);
  dst->BltAdd(src.Get(), -3, -1, 255, &right, &size, &huge);
  dst->FillAlpha(src.Get(), -3, -1, 0xFFFFFF, 255, &right, &size, &huge);
  dst->FillRect(0x123456, 128, &huge, &huge);
  EXPECT_EQ(dst->Fill(1, &huge), S_OK);
  EXPECT_EQ(Pixels(dst), std::vector<std::uint32_t>(36, 1u));

  // Stretched samples outside the source leave the destination alone.
  ref_ptr<IKBg> one = MakeImage(4, 1, 0);
  one->Fill(0x00ABCDEF, nullptr);
  ref_ptr<IKBg> line = MakeImage(8, 1, 0);
  const KivoRect beyond{2, 0, 6, 1};
  const KivoSize eight{8, 1};
  // Source columns 2 to 5 of a 4-wide image are asked for; fitting walk A's pattern, column 2
  // fills three destination columns and column 3 two, so five are written and the last three stay
  // 0.
  line->Blt(one.Get(), 0, 0, 255, &beyond, &eight, nullptr);
  EXPECT_EQ(Pixels(line), (std::vector<std::uint32_t>{0xABCDEF, 0xABCDEF, 0xABCDEF, 0xABCDEF, 0xABCDEF, 0, 0, 0}));
}

// A 2-column ARGB picture stretched to 4 splits 3 and 1 on the XRGB destination but 2 and 2 on the
// ARGB one, and only the ARGB result keeps the 0xFF alpha byte.
TEST_F(BgTest, StretchedArgbPictureDiffersByOnePhaseBetweenDestinations) {
  ref_ptr<IKBg> src = MakeImage(2, 1, 1);
  Put(src, 0, 0, 0xFF0000FF);
  Put(src, 1, 0, 0xFFFF0000);
  ref_ptr<IKBg> onXrgb = MakeImage(4, 1, 0), onArgb = MakeImage(4, 1, 1);
  const KivoSize size{4, 1};
  onXrgb->Blt(src.Get(), 0, 0, 255, nullptr, &size, nullptr);
  onArgb->Blt(src.Get(), 0, 0, 255, nullptr, &size, nullptr);
  EXPECT_EQ(Pixels(onXrgb), (std::vector<std::uint32_t>{0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000}));
  EXPECT_EQ(Pixels(onArgb), (std::vector<std::uint32_t>{0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000}));
}
