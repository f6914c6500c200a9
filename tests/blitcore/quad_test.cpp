// Quadrilateral blits and fills: rasteriser rules, texture walk, kernel rows and far-off input.
#include "tests/blitcore/bg_fixture.h"

using namespace bgtest;

namespace {

// The background value differs from 0, so fills with colour 0 register as changes.
constexpr std::uint32_t kBlank = 0x00FFFFFF;

struct Quad {
  KivoPoint p[4];
};

// Corners are returned in Z order: top-left, top-right, bottom-left, bottom-right.
Quad Square(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  return {{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}};
}

// Counts pixels that differ from kBlank; a pixel drawn with exactly kBlank would not be counted.
int CountChanged(ref_ptr<IKBg>& img) {
  int n = 0;
  for (std::uint32_t v : Pixels(img)) n += v != kBlank;
  return n;
}

// A w x h XRGB source whose pixel holds its coordinates: (y << 12) | x.
ref_ptr<IKBg> CoordinateSource(std::int32_t w, std::int32_t h) {
  // x is recovered as v & 0xFFF and y as v >> 12, which stays exact for x below 4096. The
  // 3000-wide source below fits.
  ref_ptr<IKBg> src = MakeImage(w, h, 0);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) Put(src, x, y, static_cast<std::uint32_t>(y) << 12 | static_cast<std::uint32_t>(x));
  return src;
}

ref_ptr<IKBg> Blank(std::int32_t w, std::int32_t h, std::uint8_t mode = 0) {
  ref_ptr<IKBg> img = MakeImage(w, h, mode);
  img->Fill(kBlank, nullptr);
  return img;
}

}  // namespace

TEST_F(BgTest, QuadFillLeavesTheRightColumnAndBottomRow) {
  ref_ptr<IKBg> img = Blank(12, 12);
  const Quad q = Square(0, 0, 10, 10);
  // The corners at 10 are exclusive, so columns and rows 0 to 9 are filled: 10 x 10 = 100 pixels.
  EXPECT_EQ(img->FillQuad(q.p, 0x123456, 255, nullptr), S_OK);
  EXPECT_EQ(CountChanged(img), 100);
  EXPECT_EQ(At(img, 9, 9), 0x00123456u);
  EXPECT_EQ(At(img, 10, 5), kBlank);
  EXPECT_EQ(At(img, 5, 10), kBlank);
}

// Each case gives corners in an unusual order or shape, with the pixel count the rasteriser
// produces. The diamond's diagonals are 20, so its area is 200.
TEST_F(BgTest, QuadShapes) {
  struct Case {
    const char* what;
    Quad q;
    int pixels;
  } cases[] = {
      {"all corners on one row", {{{0, 5}, {10, 5}, {3, 5}, {8, 5}}}, 0},
      {"ring order instead of Z", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, 20},
      {"diamond", {{{10, 0}, {20, 10}, {0, 10}, {10, 20}}}, 200},
      {"opposite corner second from the top", {{{0, 0}, {10, 5}, {0, 10}, {5, 1}}}, 0},
  };
  for (const Case& c : cases) {
    ref_ptr<IKBg> img = Blank(24, 24);
    img->FillQuad(c.q.p, 0, 255, nullptr);
    EXPECT_EQ(CountChanged(img), c.pixels) << c.what;
  }
}

TEST_F(BgTest, QuadTextureWalkSamplesAfterStepping) {
  ref_ptr<IKBg> src = CoordinateSource(10, 10);
  const Quad dq = Square(0, 0, 10, 10);

  ref_ptr<IKBg> img = Blank(10, 10);
  const Quad sq = Square(0, 0, 10, 10);
  ASSERT_EQ(img->BltQuad(src.Get(), sq.p, dq.p, 255, nullptr, 0), S_OK);
  // The bottom row stays blank, which leaves 9 x 10 = 90 changed pixels.
  EXPECT_EQ(CountChanged(img), 90);
  // Destination row y samples source row y + 1, since the walk steps before it samples. Row 0 gets
  // source row 1.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(At(img, x, y), static_cast<std::uint32_t>((y + 1) << 12 | x)) << x << "," << y;
  for (int x = 0; x < 10; ++x) EXPECT_EQ(At(img, x, 9), kBlank);

  ref_ptr<IKBg> nine = Blank(10, 10);
  const Quad sq9 = Square(0, 0, 9, 9);
  // With source corners at 9, the rows sample 0 to 8 and the last two rows both sample row 8. Here
  // the bottom row is drawn.
  nine->BltQuad(src.Get(), sq9.p, dq.p, 255, nullptr, 0);
  const int rows[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(At(nine, x, y), static_cast<std::uint32_t>(rows[y] << 12 | x)) << x << "," << y;

  // Spread over n steps instead of n - 1: the span stops short of the right side.
  ref_ptr<IKBg> wide = Blank(10, 10);
  // Step mode 1 spreads 9 source columns over 10 steps, so column 9 reads texel 8.
  wide->BltQuad(src.Get(), sq9.p, dq.p, 255, nullptr, 1);
  EXPECT_EQ(At(wide, 9, 0) & 0xFFF, 8u);

  // A left clip keeps the remaining texels where they were.
  ref_ptr<IKBg> clipped = Blank(10, 10);
  const KivoRect clip{3, 0, 10, 10};
  clipped->BltQuad(src.Get(), sq.p, dq.p, 255, &clip, 0);
  // The clip keeps columns 3 to 9 of the 9 drawn rows: 7 x 9 = 63.
  EXPECT_EQ(CountChanged(clipped), 63);
  // Each kept pixel matches the unclipped run, so the clip does not shift the texture.
  for (int y = 0; y < 10; ++y)
    for (int x = 3; x < 10; ++x) ASSERT_EQ(At(clipped, x, y), At(img, x, y));
}

TEST_F(BgTest, MirroredQuadLosesAnEdgeLine) {
  ref_ptr<IKBg> src = CoordinateSource(10, 10);
  const Quad sq = Square(0, 0, 10, 10);
  const Quad mirrored{{{10, 0}, {0, 0}, {10, 10}, {0, 10}}};
  ref_ptr<IKBg> img = Blank(10, 10);
  img->BltQuad(src.Get(), sq.p, mirrored.p, 255, nullptr, 0);
  // Mirroring loses column 0 and row 9, which leaves 9 x 9 = 81 pixels.
  EXPECT_EQ(CountChanged(img), 81);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(At(img, 0, i), kBlank);
    EXPECT_EQ(At(img, i, 9), kBlank);
  }
}

// Each row fills a 4x4 destination and source with one colour each, draws the whole square onto
// itself and checks one pixel. For "Add XRGB 255", 0x10 + 0xF0 saturates to 0xFF.
TEST_F(BgTest, EveryQuadKernelRow) {
  enum class Op { Blt, BltAdd, Fill, FillAdd };
  struct Row {
    const char* what;
    Op op;
    std::uint8_t dstMode, srcMode;
    // XRGB destinations keep their top byte, as with 0x11 and 0x99, except the opaque XRGB-to-XRGB
    // copy, which takes the source's top byte.
    std::uint32_t opacity, dst, src, want;
  } rows[] = {
      {"ARGB<-ARGB 255", Op::Blt, 1, 1, 255, 0xFF0000FF, 0x80FF0000, 0xFF80007F},
      {"ARGB<-ARGB 128", Op::Blt, 1, 1, 128, 0xFF0000FF, 0xFFFF0000, 0xFF80007F},
      {"ARGB<-XRGB 255", Op::Blt, 1, 0, 255, 0x00000000, 0x000A141E, 0xFF0A141E},
      {"ARGB<-XRGB 128", Op::Blt, 1, 0, 128, 0xFF0000FF, 0x00FF0000, 0xFF80007F},
      {"XRGB<-ARGB 255", Op::Blt, 0, 1, 255, 0x11FFFFFF, 0x80000000, 0x117F7F7F},
      {"XRGB<-ARGB 128", Op::Blt, 0, 1, 128, 0x11FFFFFF, 0xFF000000, 0x117F7F7F},
      {"XRGB<-XRGB 255", Op::Blt, 0, 0, 255, 0x11FFFFFF, 0x12345678, 0x12345678},
      {"XRGB<-XRGB 128", Op::Blt, 0, 0, 128, 0x11FFFFFF, 0x00000000, 0x117F7F7F},
      {"Add ARGB 255", Op::BltAdd, 0, 1, 255, 0x11101010, 0x80FFFFFF, 0x11909090},
      {"Add ARGB 128", Op::BltAdd, 0, 1, 128, 0x11101010, 0xFFFFFFFF, 0x11909090},
      {"Add XRGB 255", Op::BltAdd, 0, 0, 255, 0x11101010, 0x00F0F0F0, 0x11FFFFFF},
      {"Add XRGB 128", Op::BltAdd, 0, 0, 128, 0x11101010, 0x00FFFFFF, 0x11909090},
      {"Fill ARGB 255", Op::Fill, 1, 0, 255, 0x00000000, 0x00123456, 0xFF123456},
      {"Fill ARGB 128", Op::Fill, 1, 0, 128, 0xFF0000FF, 0x00FF0000, 0xFF80007F},
      {"Fill XRGB 255 keeps top", Op::Fill, 0, 0, 255, 0x99000000, 0xAB123456, 0x99123456},
      {"Fill XRGB 128", Op::Fill, 0, 0, 128, 0x99000000, 0x000000FF, 0x99000080},
      {"FillAdd 255", Op::FillAdd, 0, 0, 255, 0x44010203, 0x00FFFFFF, 0x44FFFFFF},
      {"FillAdd 128", Op::FillAdd, 0, 0, 128, 0x01101010, 0x00808080, 0x01505050},
  };
  const Quad q = Square(0, 0, 4, 4);
  for (const Row& r : rows) {
    ref_ptr<IKBg> dst = MakeImage(4, 4, r.dstMode);
    dst->Fill(r.dst, nullptr);
    ref_ptr<IKBg> src = MakeImage(4, 4, r.srcMode);
    src->Fill(r.src, nullptr);
    switch (r.op) {
      case Op::Blt: dst->BltQuad(src.Get(), q.p, q.p, r.opacity, nullptr, 0); break;
      case Op::BltAdd: dst->BltQuadAdd(src.Get(), q.p, q.p, r.opacity, nullptr, 0); break;
      case Op::Fill: dst->FillQuad(q.p, r.src, r.opacity, nullptr); break;
      case Op::FillAdd: dst->FillQuadAdd(q.p, r.src, r.opacity, nullptr); break;
    }
    // Pixel (1, 1) is inside the square, away from the right column and bottom row that quads
    // leave.
    EXPECT_EQ(At(dst, 1, 1), r.want) << r.what << std::hex << " got " << At(dst, 1, 1);
  }
}

TEST_F(BgTest, QuadDispatchChecks) {
  ref_ptr<IKBg> argb = MakeImage(4, 4, 1), xrgb = MakeImage(4, 4, 0), src = MakeImage(4, 4, 0);
  argb->Fill(7, nullptr);
  xrgb->Fill(7, nullptr);
  src->Fill(0xFFFFFF, nullptr);
  const Quad q = Square(0, 0, 4, 4);
  // Opacity 0 and 256 both return S_OK, yet the final checks show no pixel changed.
  EXPECT_EQ(xrgb->BltQuad(src.Get(), q.p, q.p, 0, nullptr, 0), S_OK);
  EXPECT_EQ(xrgb->BltQuad(src.Get(), q.p, q.p, 256, nullptr, 0), S_OK);
  EXPECT_EQ(xrgb->FillQuad(q.p, 0xFFFFFF, 0, nullptr), S_OK);
  // The add kernels reject an ARGB destination, and a null source fails for both blit forms.
  EXPECT_EQ(argb->BltQuadAdd(src.Get(), q.p, q.p, 255, nullptr, 0), E_FAIL);
  EXPECT_EQ(argb->FillQuadAdd(q.p, 0xFFFFFF, 255, nullptr), E_FAIL);
  EXPECT_EQ(xrgb->BltQuad(nullptr, q.p, q.p, 255, nullptr, 0), E_FAIL);
  EXPECT_EQ(xrgb->BltQuadAdd(nullptr, q.p, q.p, 255, nullptr, 0), E_FAIL);
  // None of the calls above changed a pixel; both images still hold 7 everywhere.
  EXPECT_EQ(Pixels(argb), std::vector<std::uint32_t>(16, 7u));
  EXPECT_EQ(Pixels(xrgb), std::vector<std::uint32_t>(16, 7u));
}

TEST_F(BgTest, FarOffAndHeavilyZoomedQuadsStayExact) {
  // Corners a billion pixels away: every pixel of the image is inside, and no row loop runs long.
  ref_ptr<IKBg> img = Blank(8, 8);
  const Quad huge = Square(-1000000000, -1000000000, 1000000000, 1000000000);
  img->FillQuad(huge.p, 0, 255, nullptr);
  // The whole 8x8 image is filled: 64 pixels.
  EXPECT_EQ(CountChanged(img), 64);

  // Source differences far beyond 2048 pixels: column k samples k * 3000 / 9, or one short of it
  // where the truncated step falls just below a whole texel.
  ref_ptr<IKBg> src = CoordinateSource(3000, 2);
  ref_ptr<IKBg> dst = Blank(10, 2);
  const Quad sq = Square(0, 0, 3000, 2), dq = Square(0, 0, 10, 2);
  dst->BltQuad(src.Get(), sq.p, dq.p, 255, nullptr, 0);
  for (int k = 0; k < 10; ++k) {
    // The step is 3000 / 9, about 333.3 texels, so column 3 wants 1000 and column 9 wants 3000.
    const double want = k * 3000.0 / 9;
    const std::uint32_t got = At(dst, k, 0) & 0xFFF;
    EXPECT_GE(want - got, 0.0) << k;
    EXPECT_LE(want - got, 1.0) << k;
    // Destination row 0 reads source row 1, by the step-before-sample rule.
    EXPECT_EQ(At(dst, k, 0) >> 12, 1u);
  }

  // Far-off source coordinates only miss the source.
  const Quad farSrc = Square(-2000000000, -2000000000, 2000000000, 2000000000);
  dst->Fill(kBlank, nullptr);
  // No pixel is checked after these two calls. Both pass source corners two billion texels out,
  // one in each step mode.
  dst->BltQuad(src.Get(), farSrc.p, dq.p, 255, nullptr, 0);
  dst->BltQuadAdd(src.Get(), farSrc.p, huge.p, 255, nullptr, 1);
}
