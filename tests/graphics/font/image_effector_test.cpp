// The image effector on small pictures: copy, outline, shadow, recolouring, and sizes from wild
// parameters kept small.
#include "engine/graphics/font/image_effector.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/graphics/font/font_fixture.h"

namespace {

// Fixture over FakeFontTest, whose Picture helper makes the small white test pictures; the helpers
// here run the effector and read its output back as 32-bit pixels.
class ImageEffectorTest : public FakeFontTest {
 protected:
  // Makes a fresh effector by class id for each call. EXPECT rather than ASSERT means a failed
  // creation or call is recorded while the test goes on with whatever raw holds, and Adopt takes
  // over the reference raw came back with.
  ref_ptr<IKBg> Apply(const ImageEffectParam& p, IKBg* source) {
    ref_ptr<IKImageEffector> effector = KivoCreate<IKImageEffector>(kivo_id::CLSID_KivoImageEffector);
    EXPECT_TRUE(effector);
    IKBg* raw = nullptr;
    EXPECT_EQ(effector->Apply(&p, source, &raw), S_OK);
    return ref_ptr<IKBg>::Adopt(raw);
  }
  // Writes the word high byte first, so out[0] gets bits 31-24: 0xFF0000FF gives {0xFF, 0x00,
  // 0x00, 0xFF}, read as red, green, blue, alpha, and the effector's output shows it as the pixel
  // 0xFFFF0000.
  static void SetColour(std::uint8_t out[4], std::uint32_t rgba) {
    for (int i = 0; i < 4; ++i) out[i] = std::uint8_t(rgba >> (24 - 8 * i));
  }
  // Fills w and h first, then copies w * h pixels from the start of the pixel memory, so it relies
  // on rows lying back to back with no padding.
  static std::vector<std::uint32_t> Pixels(IKBg* bg, std::int32_t* w, std::int32_t* h) {
    bg->GetSize(w, h);
    return std::vector<std::uint32_t>(bg->GetPixels(), bg->GetPixels() + *w * *h);
  }
};

// With every mode zero the output keeps the source size and every pixel, including the fully
// transparent one.
TEST_F(ImageEffectorTest, AllModesOffCopiesTheSource) {
  ref_ptr<IKBg> src = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  src->Create(2, 2, 1, 0);
  const std::uint32_t px[4] = {0xFF102030, 0xFFFFFFFF, 0x00000000, 0xFF00FF00};
  std::copy(px, px + 4, src->GetPixels());
  const ImageEffectParam p{};
  ref_ptr<IKBg> out = Apply(p, src.Get());
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(Pixels(out.Get(), &w, &h), std::vector<std::uint32_t>(px, px + 4));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
}

TEST_F(ImageEffectorTest, OutlineAndShadowSurroundTheSource) {
  // The 1 x 1 dot with alpha 255 reads back as 0xFFFFFFFF, opaque white.
  ref_ptr<IKBg> dot = Picture(1, 1, {255});
  {
    ImageEffectParam p{};
    // An outline of size 1 grows each side by one, so 1 x 1 becomes 3 x 3; all eight ring pixels
    // take the edge colour and index 4, the centre, keeps the source.
    p.edgeMode = 1;
    p.edgeSize = 1;
    SetColour(p.edgeColor1, 0xFF0000FF);
    std::int32_t w = 0, h = 0;
    const std::vector<std::uint32_t> got = Pixels(Apply(p, dot.Get()).Get(), &w, &h);
    std::vector<std::uint32_t> want(9, 0xFFFF0000);
    want[4] = 0xFFFFFFFF;
    EXPECT_EQ(w, 3);
    EXPECT_EQ(got, want);
  }
  {
    ImageEffectParam p{};
    p.shadowMode = 1;
    // Offsets (-2, 3) grow the picture by their magnitudes to 3 x 4 and push the source right by
    // 2, so the shadow at x = 0 still fits; it lands at index 3 * 3 = 9, and its colour 0x000000FF
    // reads as opaque black.
    p.dx = -2;
    p.dy = 3;
    SetColour(p.shadowColor1, 0x000000FF);
    std::int32_t w = 0, h = 0;
    const std::vector<std::uint32_t> got = Pixels(Apply(p, dot.Get()).Get(), &w, &h);
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 4);
    std::vector<std::uint32_t> want(12, 0);
    want[2] = 0xFFFFFFFF;      // source at (2, 0)
    want[3 * 3] = 0xFF000000;  // shadow at (0, 3)
    EXPECT_EQ(got, want);
  }
  {
    // An outline without a shadow stays around the source whatever the offsets say.
    ImageEffectParam p{};
    p.edgeMode = 1;
    p.edgeSize = 1;
    // The offsets are set but shadowMode stays 0.
    p.dx = 5;
    p.dy = -5;
    SetColour(p.edgeColor1, 0xFF0000FF);
    std::int32_t w = 0, h = 0;
    const std::vector<std::uint32_t> got = Pixels(Apply(p, dot.Get()).Get(), &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(got[0], 0xFFFF0000u);
    EXPECT_EQ(got[4], 0xFFFFFFFFu);
  }
}

TEST_F(ImageEffectorTest, RecolouringReplacesOrTints) {
  struct Case {
    const char* name;
    std::uint8_t alpha;     // source pixel, white
    std::uint32_t colour;   // RGBA
    std::uint32_t want;
  };
  // First case: opaque green replaces the colour and the source alpha 128 stays as 0x80. Second:
  // black at alpha 0x80 over opaque white leaves 255 - 128 = 127 in each channel, giving 0x7F7F7F,
  // and alpha stays 0xFF.
  const Case cases[] = {
      {"opaque colour keeps the alpha", 128, 0x00FF00FF, 0x8000FF00},
      {"half-transparent colour tints the drawn source", 255, 0x00000080, 0xFF7F7F7F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ref_ptr<IKBg> src = Picture(1, 1, {c.alpha});
    ImageEffectParam p{};
    p.textMode = 1;
    SetColour(p.color1, c.colour);
    std::int32_t w = 0, h = 0;
    EXPECT_EQ(Pixels(Apply(p, src.Get()).Get(), &w, &h)[0], c.want);
  }
}

TEST_F(ImageEffectorTest, WildSizesAndOffsetsStaySmall) {
  struct Case {
    std::int32_t edgeSize, dx, dy;
    std::int32_t w, h;  // for a 2 x 1 source with outline and shadow on
  };
  // The table reads as growth of twice the edge size, held to 128 in all and nothing for negative
  // sizes, plus each offset's magnitude held to 256: an INT_MAX edge adds 128, edge 1 adds 2, and
  // INT_MIN, INT_MAX or 300 offsets each add 256.
  const Case cases[] = {
      {-5, 0, 0, 2, 1},
      {INT_MAX, 0, 0, 2 + 128, 1 + 128},
      {1, INT_MIN, INT_MAX, 2 + 2 + 256, 1 + 2 + 256},
      {INT_MIN, -300, 300, 2 + 256, 1 + 256},
  };
  ref_ptr<IKBg> src = Picture(2, 1, {255, 128});
  for (const Case& c : cases) {
    ImageEffectParam p{};
    p.edgeMode = 2;
    p.edgeSize = c.edgeSize;
    p.shadowMode = 2;
    p.dx = c.dx;
    p.dy = c.dy;
    SetColour(p.edgeColor1, 0xFF0000FF);
    SetColour(p.shadowColor1, 0x0000FF80);
    ref_ptr<IKBg> out = Apply(p, src.Get());
    std::int32_t w = 0, h = 0;
    out->GetSize(&w, &h);
    // The streamed values name the failing case in the message.
    EXPECT_EQ(w, c.w) << c.edgeSize << " " << c.dx;
    EXPECT_EQ(h, c.h) << c.edgeSize << " " << c.dy;
  }
}

}  // namespace
