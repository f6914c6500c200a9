// The box sprite: fill opacity from the sprite's opacity and the colour's alpha, change
// detection, and the fill each drawing path makes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blitcore_classes.h"
#include "modules/winpresent/sprite_box.h"
#include "tests/graphics/present/recording_bg.h"
#include "tests/support/engine_test.h"

namespace {

class SpriteBoxTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    box_ = ref_ptr<KivoSpriteBox>(new KivoSpriteBox());
    // The box covers 10 to 110 by 20 to 70, which is where the fill's x0 of 10 and y1 of 70 come
    // from.
    box_->SetSize(100, 50);
    box_->SetPosition(10, 20, 0);
  }
  bool Frame() { return box_->UpdateDrawState(nullptr, nullptr); }
  void DrawInto(IKBg* target) {
    const KivoRect dirty = {0, 0, 800, 600};
    Frame();
    box_->Draw(target, box_->GetDrawState(), &dirty);
  }
  ref_ptr<KivoSpriteBox> box_;
};

TEST_F(SpriteBoxTest, FillOpacityCombinesSpriteOpacityAndColourAlpha) {
  const struct {
    std::uint8_t opacity, alpha;
    std::uint32_t expected;
  } cases[] = {{128, 255, 128}, {255, 255, 255}, {255, 127, 127}, {255, 0, 0}, {0, 255, 0}, {64, 128, 32}};
  for (const auto& c : cases) EXPECT_EQ(KivoSpriteBox::FillOpacity(c.opacity, c.alpha), c.expected);

  RecordingBg target(800, 600);
  box_->SetColor(0x80FF0010);  // R 0x10, G 0, B 0xFF, A 0x80
  box_->SetOpacity(255);
  DrawInto(&target);
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0].op, "FillRect");
  // The fill colour is passed without its alpha byte, which instead becomes the fill opacity: 0x80
  // with sprite opacity 255 gives 128.
  EXPECT_EQ(target.calls[0].colour, 0x1000FFu);
  EXPECT_EQ(target.calls[0].opacity, 128u);
  EXPECT_EQ(target.calls[0].rect.x0, 10);
  EXPECT_EQ(target.calls[0].rect.y1, 70);
}

TEST_F(SpriteBoxTest, WhiteAtHalfOpacityOverBlackIsMidGreyAndAlphaZeroLeavesBlack) {
  // Registration makes CLSID_KivoBg creatable. The new 200 x 100 picture reads black, as the pixel
  // outside the box shows.
  RegisterBlitCoreClasses(GetInterfaceMng());
  ref_ptr<IKBg> screen = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->Create(200, 100, 0, 0), S_OK);
  // The colour is left at its default, which this test expects to be white: 0xFF at opacity 128
  // over black gives 0x80 in each channel.
  box_->SetOpacity(128);
  DrawInto(screen.Get());
  const std::uint32_t* px = screen->GetPixels();
  // The pitch is in bytes and each pixel is a 32-bit word, so dividing by 4 gives pixels per row.
  const int stride = screen->GetPitch() / 4;
  EXPECT_EQ(px[30 * stride + 50] & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(px[10 * stride + 5] & 0xFFFFFF, 0u);  // outside the box

  // Clears the whole picture back to black before the second draw.
  screen->Fill(0, nullptr);
  box_->SetOpacity(255);
  // An alpha of 0 makes the fill opacity 0, so the black underneath stays.
  box_->SetColor(0x00FFFFFF);  // alpha 0
  DrawInto(screen.Get());
  EXPECT_EQ(px[30 * stride + 50] & 0xFFFFFF, 0u);
}

TEST_F(SpriteBoxTest, ColourOrModeChangesAreChanges) {
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Frame());
  // Only the lowest colour bit differs, and that alone counts as a change.
  box_->SetColor(0xFFFFFFFE);
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Frame());
  box_->SetAdditive(1);
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Frame());
}

TEST_F(SpriteBoxTest, UprightMatrixFillsItsCornersAndRotationFillsAQuad) {
  const float twice[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Scaling by 2 doubles the 100 x 50 box to 200 x 50... 200 x 100 from (10, 20), hence the fill's
  // right edge of 210 and bottom of 120.
  box_->SetMatrix(twice);
  {
    RecordingBg target(800, 600);
    DrawInto(&target);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].op, "FillRect");
    // The scaled box covers its transformed corners (scaled, then moved to (10, 20)), not its
    // untransformed rectangle (10, 20, 110, 70).
    EXPECT_EQ(target.calls[0].rect.x0, 10);
    EXPECT_EQ(target.calls[0].rect.y0, 20);
    EXPECT_EQ(target.calls[0].rect.x1, 210);
    EXPECT_EQ(target.calls[0].rect.y1, 120);
  }
  const float a = 0.5235988f;
  const float turn[16] = {std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  box_->SetMatrix(turn);
  // Rotation together with additive mode switches the fill to an additive quad whose corners come
  // from the draw state, truncated.
  box_->SetAdditive(1);
  {
    RecordingBg target(800, 600);
    DrawInto(&target);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].op, "FillQuadAdd");
    const SpriteDrawState* s = box_->GetDrawState();
    EXPECT_EQ(target.calls[0].dstQuad[1].x, static_cast<std::int32_t>(s->corners[1][0]));
    EXPECT_EQ(target.calls[0].dstQuad[2].y, static_cast<std::int32_t>(s->corners[2][1]));
  }
}

}  // namespace
