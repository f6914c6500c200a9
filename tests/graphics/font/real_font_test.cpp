// The IPA fonts through FreeType and fontconfig: properties, not goldens (hinting and rounding are
// the library's). Each Windows face name of the table must open its own IPA family.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/graphics/font/kivo_font.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blitcore_classes.h"
#include "platform/glyph_rasterizer.h"
#include "tests/support/engine_test.h"

namespace {

// Registers the blitcore classes after the base setup so that KivoCreate can build fonts by class
// id.
class RealFontTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterBlitCoreClasses(GetInterfaceMng());
  }
  // A negative HRESULT returns an empty vector without touching buffer. Otherwise the buffer's
  // bytes are copied out and the buffer is released, so the caller holds no reference.
  std::vector<std::uint8_t> Alpha(IKFont* font, std::uint32_t code, GlyphMetrics* m, HRESULT* hr) {
    IKBuffer* buffer = nullptr;
    *hr = font->GetGlyphAlpha(code, &buffer, m);
    if (*hr < 0) return {};
    const auto* p = static_cast<const std::uint8_t*>(buffer->GetData());
    std::vector<std::uint8_t> out(p, p + buffer->GetSize());
    buffer->Release();
    return out;
  }
};

// Full-width, ASCII and lower-case spellings all map, an IPA family name opens itself, and an
// unknown name falls back to IPAGothic.
TEST_F(RealFontTest, EachTableNameOpensItsIpaFamily) {
  struct Case {
    const char* name;
    const char* family;
  };
  const Case cases[] = {
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"},
      {"ms gothic", "IPAGothic"},        {"ＭＳ Ｐ明朝", "IPAPMincho"}, {"MS PMincho", "IPAPMincho"},
      {"ＭＳ 明朝", "IPAMincho"},        {"MS Mincho", "IPAMincho"},   {"IPAPMincho", "IPAPMincho"},
      {"No Such Face", "IPAGothic"},
  };
  for (const Case& c : cases) {
    plat::MissingGlyphFamily missing;
    std::unique_ptr<plat::GlyphFace> face = plat::OpenGlyphFace(c.name, 64, &missing);
    // On failure, missing names the family and package that could not be found.
    ASSERT_NE(face, nullptr) << c.name << ": " << missing.family << " " << missing.package;
    EXPECT_EQ(face->Family(), c.family) << c.name;
    // Cell-height semantics: ascent + descent is the height asked for (rounding aside).
    EXPECT_NEAR(face->Metrics().height, 64, 1) << c.name;
  }
  EXPECT_NE(debug_.find("No Such Face"), std::string::npos) << "an unknown name is logged";
}

// At 16 pixels and scale 4 the ascent is 13 of 16, some pixel is fully inked, more than 30 carry
// ink, and boxes_ stays empty.
TEST_F(RealFontTest, HiraganaAAt16PixelsHasInkAndGdiLikeMetrics) {
  ref_ptr<IKFont> font = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
  font->Create(16, "ＭＳ Ｐゴシック", 4);
  GlyphMetrics m{};
  HRESULT hr = E_FAIL;
  const std::vector<std::uint8_t> a = Alpha(font.Get(), 0x82A0, &m, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_GE(m.advance, 12);
  EXPECT_LE(m.advance, 16);
  EXPECT_EQ(m.ascent, 13);
  EXPECT_EQ(m.height, 16);
  // One byte per pixel, advance wide by 16 rows.
  ASSERT_EQ(a.size(), std::size_t(m.advance) * 16);
  EXPECT_EQ(*std::max_element(a.begin(), a.end()), 255);
  EXPECT_GT(std::count_if(a.begin(), a.end(), [](std::uint8_t v) { return v > 0; }), 30);
  EXPECT_EQ(boxes_.size(), 0u);
}

TEST_F(RealFontTest, SpacesAreTransparentAndOnlyConvertibleCodesDraw) {
  ref_ptr<IKFont> font = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
  font->Create(16, "ＭＳ ゴシック", 4);
  // Both space codes must succeed with a positive advance and all-zero alpha, while every code in
  // the last loop must fail.
  for (std::uint32_t space : {0x8140u, 0x20u}) {
    GlyphMetrics m{};
    HRESULT hr = E_FAIL;
    const std::vector<std::uint8_t> a = Alpha(font.Get(), space, &m, &hr);
    ASSERT_EQ(hr, S_OK) << std::hex << space;
    EXPECT_GT(m.advance, 0);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](std::uint8_t v) { return v == 0; })) << std::hex << space;
  }
  GlyphMetrics m{};
  HRESULT hr = E_FAIL;
  Alpha(font.Get(), 0x815C, &m, &hr);  // U+2015, the horizontal bar
  EXPECT_EQ(hr, S_OK);
  for (std::uint32_t bad : {0x8540u, 0x82u, 0x7Fu, 0x81u}) {
    Alpha(font.Get(), bad, &m, &hr);
    EXPECT_EQ(hr, E_FAIL) << std::hex << bad;
  }
}

TEST_F(RealFontTest, RasterizerAnswersSizesAndRefusesSmallBuffers) {
  std::unique_ptr<plat::GlyphFace> face = plat::OpenGlyphFace("ＭＳ Ｐゴシック", 64, nullptr);
  ASSERT_NE(face, nullptr);
  plat::GlyphBitmapMetrics gm;
  // Size 0 with a null buffer only reports the bytes needed, with rows padded to 32 bits: a
  // 50-pixel black box takes (50 + 31) / 32 * 4 = 8 bytes a row.
  const std::uint32_t size = face->Render(0x8ABF, &gm, 0, nullptr);  // 漢
  ASSERT_NE(size, plat::kGlyphError);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(size, (gm.blackBoxX + 31) / 32 * 4 * gm.blackBoxY);
  EXPECT_LE(static_cast<std::int32_t>(gm.blackBoxX), face->Metrics().maxCharWidth);
  // Eight guard bytes of 0xEE past size show whether Render writes beyond what it is given.
  std::vector<std::uint8_t> buffer(size + 8, 0xEE);
  // One byte short fails and writes nothing; the exact size writes size bytes and leaves
  // buffer[size] as it was.
  EXPECT_EQ(face->Render(0x8ABF, &gm, size - 1, buffer.data()), plat::kGlyphError);
  EXPECT_EQ(buffer[0], 0xEE) << "nothing written into a buffer too small";
  EXPECT_EQ(face->Render(0x8ABF, &gm, size, buffer.data()), size);
  EXPECT_EQ(buffer[size], 0xEE);
  EXPECT_EQ(face->Render(0x8140, &gm, size, buffer.data()), 0u) << "a blank glyph answers size 0";
  EXPECT_GT(gm.cellIncX, 40);
}

}  // namespace
