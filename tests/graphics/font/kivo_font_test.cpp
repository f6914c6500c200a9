// The font object over the fake glyph source, where exact values matter: the k x k box filter,
// sampling offsets, blank glyphs, metrics rounding, registered images and the face of Create.
#include "engine/graphics/font/kivo_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "tests/graphics/font/font_fixture.h"

namespace {

constexpr std::uint32_t kA = 0x82A0;  // あ

// The fixture's fake_ holds the face metrics and glyphs (built with Solid and Glyph) that the font
// reads; NewFont and Alpha come from the base.
class KivoFontTest : public FakeFontTest {};

// Each set bit of a k x k block adds 256 / k^2 to its target pixel in integer steps: k = 4 gives
// 16 * 16 = 256, clamped to 255; k = 3 gives 9 * 28 = 252, because 256 / 9 truncates to 28; k = 2
// and k = 1 reach 256 and clamp.
TEST_F(KivoFontTest, FullyCoveredPixelClampsTo255AtK4And252AtK3) {
  struct Case {
    std::int32_t k;
    std::uint8_t full;
  };
  for (const Case c : {Case{4, 255}, Case{3, 252}, Case{2, 255}, Case{1, 255}}) {
    // A face of 16 * k source pixels, so the 16-pixel font fills it exactly at scale k.
    SetFaceMetrics(16 * c.k, 16 * c.k);
    const std::int32_t ascent = fake_.metrics.ascent;
    // Ink covering the whole cell from the top, 4 target pixels wide.
    fake_.glyphs[kA] = Solid(4 * c.k, 16 * c.k, 0, ascent, static_cast<std::int16_t>(4 * c.k));
    ref_ptr<IKFont> font = NewFont();
    // Height 16, the default face, scale k.
    ASSERT_EQ(font->Create(16, nullptr, c.k), S_OK);
    GlyphMetrics m{};
    const std::vector<std::uint8_t> a = Alpha(font.Get(), kA, &m);
    // One alpha byte per pixel: 4 wide by 16 rows.
    ASSERT_EQ(a.size(), 4u * 16u) << "k=" << c.k;
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [&](std::uint8_t v) { return v == c.full; })) << "k=" << c.k;
    EXPECT_EQ(m.advance, 4);
    EXPECT_EQ(m.height, 16);
  }
}

TEST_F(KivoFontTest, SamplesLandWhereRowAndColumnOffsetsPutThem) {
  // One set bit; the target pixel it reaches is ((k*x + sx) = col + originX, (k*y + sy) = row +
  // ascent - originY) and it adds 256 / k^2 there and nowhere else.
  SetFaceMetrics(64, 64);  // ascent 48
  struct Case {
    int col, row;
    std::int32_t originX, originY;
    int wantX, wantY;  // -1: the bit falls outside the picture
  };
  // Traced: {7, 7, 9, 30} gives column 7 + 9 = 16, pixel 16 / 4 = 4, and row 7 + 48 - 30 = 25,
  // pixel 25 / 4 = 6. {2, 0, -3} gives column -1 and {0, 0, 0, 52} gives row -4, so both fall off
  // the picture.
  const Case cases[] = {
      {0, 0, 0, 48, 0, 0},    {5, 0, 0, 48, 1, 0},   {0, 7, 0, 48, 0, 1},  {0, 0, 5, 42, 1, 1},
      {3, 0, -3, 48, 0, 0},   {2, 0, -3, 48, -1, 0}, {0, 0, 0, 52, -1, 0}, {7, 7, 9, 30, 4, 6},
  };
  for (const Case& c : cases) {
    fake_.glyphs[kA] = Glyph(8, 8, c.originX, c.originY, 40, {{c.col, c.row}});
    ref_ptr<IKFont> font = NewFont();
    font->Create(16, nullptr, 4);
    const std::vector<std::uint8_t> a = Alpha(font.Get(), kA);
    // Advance (40 + 2) / 4 = 10 columns by 16 rows.
    ASSERT_EQ(a.size(), 10u * 16u);
    std::vector<std::uint8_t> want(a.size(), 0);
    // 16 is 256 / 4^2 for a single bit at k = 4.
    if (c.wantX >= 0) want[std::size_t(c.wantY) * 10 + c.wantX] = 16;
    EXPECT_EQ(a, want) << "bit " << c.col << "," << c.row << " origin " << c.originX << "," << c.originY;
  }
}

TEST_F(KivoFontTest, BlankGlyphIsTransparentAsWideAsItsRoundedAdvance) {
  SetFaceMetrics(64, 64);
  fake_.glyphs[0x20] = Glyph(1, 1, 0, 0, 30, {});  // no bits: blank
  fake_.glyphs[0x21] = Glyph(1, 1, 0, 0, 1, {});   // rounds to no width at all
  ref_ptr<IKFont> font = NewFont();
  font->Create(16, nullptr, 4);
  GlyphMetrics m{};
  const std::vector<std::uint8_t> a = Alpha(font.Get(), 0x20, &m);
  EXPECT_EQ(m.advance, 8);  // (30 + 2) / 4
  EXPECT_EQ(a, std::vector<std::uint8_t>(8 * 16, 0));
  IKBg* image = nullptr;
  ASSERT_EQ(font->GetGlyph(0x20, &image, nullptr), S_OK);
  std::int32_t w = 0, h = 0;
  image->GetSize(&w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(image->GetPixels()[0] >> 24, 0u);
  image->Release();

  // For 0x21 the advance is (1 + 2) / 4 = 0, which leaves no picture to make. Alpha and image both
  // fail and image stays null, while asking for metrics alone still succeeds.
  HRESULT hr = S_OK;
  EXPECT_TRUE(Alpha(font.Get(), 0x21, nullptr, &hr).empty());
  EXPECT_EQ(hr, E_FAIL);
  image = nullptr;
  EXPECT_EQ(font->GetGlyph(0x21, &image, nullptr), E_FAIL);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(font->GetGlyph(0x21, nullptr, &m), S_OK) << "metrics alone only fail on a rasterizer error";
}

// Each metric is (value + 2) / 4 in C division: advance from cellInc, originX from originX and
// inkWidth from the box width. So 54 gives 14, 46 gives 12 and origin 4 gives 1, while ascent and
// height stay 12 and 16 throughout.
TEST_F(KivoFontTest, MetricsRoundWithCDivision) {
  SetFaceMetrics(64, 64);  // ascent 48 -> (48 + 2) / 4 = 12
  struct Case {
    std::int32_t originX;
    std::uint32_t boxW;
    std::int16_t cellInc;
    GlyphMetrics want;
  };
  const Case cases[] = {
      {4, 46, 54, {14, 16, 12, 1, 12}},
      {-3, 10, 41, {10, 16, 12, 0, 3}},  // (-3 + 2) / 4 truncates toward zero
      {-7, 9, 5, {1, 16, 12, -1, 2}},    // (-7 + 2) / 4 = -1
      {1, 1, 2, {1, 16, 12, 0, 0}},
  };
  for (const Case& c : cases) {
    fake_.glyphs[kA] = Solid(c.boxW, 8, c.originX, 40, c.cellInc);
    ref_ptr<IKFont> font = NewFont();
    font->Create(16, nullptr, 4);
    GlyphMetrics m{};
    ASSERT_EQ(font->GetGlyph(kA, nullptr, &m), S_OK);
    EXPECT_EQ(std::vector<int>({m.advance, m.height, m.ascent, m.originX, m.inkWidth}),
              std::vector<int>({c.want.advance, c.want.height, c.want.ascent, c.want.originX, c.want.inkWidth}))
        << "origin " << c.originX;
  }
}

TEST_F(KivoFontTest, CellSizeAndWorkBufferFollowTheFace) {
  SetFaceMetrics(64, 87);
  ref_ptr<IKFont> font = NewFont();
  font->Create(16, nullptr, 4);
  EXPECT_EQ(font->GetCellSize()[0], 22);  // ceil(87 / 4)
  EXPECT_EQ(font->GetCellSize()[1], 16);
  // The work buffer holds (88 + 31) / 8 & ~3 = 12 bytes by 64 rows: a 97-pixel-wide glyph
  // (16 bytes a row) of 64 rows does not fit and fails rather than being written past.
  fake_.glyphs[kA] = Solid(97, 64, 0, 48, 60);
  // 97 pixels need (97 + 31) / 32 * 4 = 16 bytes a row, more than the 12 the buffer allows.
  HRESULT hr = S_OK;
  Alpha(font.Get(), kA, nullptr, &hr);
  EXPECT_EQ(hr, E_FAIL);
  // 88 pixels need (88 + 31) / 32 * 4 = 12 bytes a row, which is exactly the buffer's width, and
  // the call succeeds.
  fake_.glyphs[kA] = Solid(88, 64, 0, 48, 60);
  Alpha(font.Get(), kA, nullptr, &hr);
  EXPECT_EQ(hr, S_OK);
}

TEST_F(KivoFontTest, CodesTheFaceLacksFail) {
  // This test stocks no glyph, so kA fails, and 0x10000 fails as well.
  SetFaceMetrics(64, 64);
  ref_ptr<IKFont> font = NewFont();
  font->Create(16, nullptr, 4);
  GlyphMetrics m{};
  EXPECT_EQ(font->GetGlyph(kA, nullptr, &m), E_FAIL);
  EXPECT_EQ(font->GetGlyph(0x10000, nullptr, &m), E_FAIL);
}

// With no metrics given, the font answers the 24 x 20 picture's own alpha and the metrics 24, 20,
// 18, 1, 22.
TEST_F(KivoFontTest, RegisteredImageServesTheCodeUntilRemoved) {
  SetFaceMetrics(64, 64);
  fake_.glyphs[0x81A5] = Solid(8, 8, 0, 48, 40);
  ref_ptr<IKFont> font = NewFont();
  font->Create(16, nullptr, 4);
  std::vector<std::uint8_t> alpha(24 * 20);
  // iota on bytes wraps after 255, so the 480 values run from 0 to 255 and then start again at 0;
  // Alpha must give back each byte as set.
  std::iota(alpha.begin(), alpha.end(), 0);
  ref_ptr<IKBg> heart = Picture(24, 20, alpha);
  ASSERT_EQ(font->SetGlyphImage(0x81A5, heart.Get(), nullptr), S_OK);

  GlyphMetrics m{};
  EXPECT_EQ(Alpha(font.Get(), 0x81A5, &m), alpha);
  EXPECT_EQ(std::vector<int>({m.advance, m.height, m.ascent, m.originX, m.inkWidth}),
            std::vector<int>({24, 20, 18, 1, 22}));
  IKBg* image = nullptr;
  ASSERT_EQ(font->GetGlyph(0x81A5, &image, nullptr), S_OK);
  EXPECT_EQ(image, heart.Get()) << "the registered picture itself";
  image->Release();

  // Given metrics replace the derived ones.
  const GlyphMetrics given{30, 24, 20, 2, 26};
  font->SetGlyphImage(0x81A5, heart.Get(), &given);
  font->GetGlyph(0x81A5, nullptr, &m);
  EXPECT_EQ(m.advance, 30);

  // A null image removes the registration and the face's glyph comes back, with advance (40 + 2) /
  // 4 = 10.
  ASSERT_EQ(font->SetGlyphImage(0x81A5, nullptr, nullptr), S_OK);
  font->GetGlyph(0x81A5, nullptr, &m);
  EXPECT_EQ(m.advance, 10) << "back to the face's glyph";

  // Setting the font up again drops the registrations.
  font->SetGlyphImage(0x81A5, heart.Get(), nullptr);
  font->Create(16, nullptr, 4);
  font->GetGlyph(0x81A5, nullptr, &m);
  EXPECT_EQ(m.advance, 10);
}

// The rasterizer is opened at height times scale: first 16 * 4 = 64, then 10 * 3 = 30 for the
// default face that a null name picks.
TEST_F(KivoFontTest, CreateHandsTheAskedFaceToTheRasterizer) {
  SetFaceMetrics(64, 64);
  ref_ptr<IKFont> font = NewFont();
  ASSERT_EQ(font->Create(16, "ＭＳ Ｐ明朝", 4), S_OK);
  ASSERT_FALSE(fake_.openedNames.empty());
  EXPECT_EQ(fake_.openedNames.back(), "ＭＳ Ｐ明朝");
  EXPECT_EQ(fake_.openedHeights.back(), 64);
  EXPECT_STREQ(font->GetFaceName(), "ＭＳ Ｐ明朝");
  font->Create(10, nullptr, 3);
  EXPECT_EQ(fake_.openedNames.back(), "ＭＳ ゴシック");
  EXPECT_EQ(fake_.openedHeights.back(), 30);
  // A face name longer than the record keeps whole characters.
  font->Create(10, "あいうえおかきくけこさしすせそたち", 4);
  // The 17-character name comes back as its first 15 characters.
  EXPECT_EQ(std::string(font->GetFaceName()), "あいうえおかきくけこさしすせそ");
}

// charSet 0 with face Arial makes kA unrasterizable, while the ASCII 'A' still passes.
TEST_F(KivoFontTest, CanRasterizeFollowsCharacterSetAndFileState) {
  SetFaceMetrics(64, 64);
  ref_ptr<IKFont> font = NewFont();
  font->Create(16, nullptr, 4);
  EXPECT_TRUE(font->CanRasterize(kA));
  EXPECT_TRUE(font->IsGdiFont());
  KivoLogFont western{};
  western.charSet = 0;
  std::strcpy(western.faceName, "Arial");
  font->CreateIndirect(16, &western, 4);
  EXPECT_FALSE(font->CanRasterize(kA));
  EXPECT_TRUE(font->CanRasterize('A'));
}

// The three refusals, for height 0, scale 0 and height 5000, leave three entries in boxes_.
TEST_F(KivoFontTest, BadSizesAreReportedFailures) {
  ref_ptr<IKFont> font = NewFont();
  EXPECT_EQ(font->Create(0, nullptr, 4), E_FAIL);
  EXPECT_EQ(font->Create(16, nullptr, 0), E_FAIL);
  EXPECT_EQ(font->Create(5000, nullptr, 4), E_FAIL);
  EXPECT_EQ(boxes_.size(), 3u);
}

}  // namespace
