// The shading-off fade: the padding, the box blur against a plain sum, the blur levels of one
// colour, the level arithmetic of the three modes and what Draw shows at their ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <random>

#include "engine/graphics/image/shading_off_fade.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blitcore_classes.h"
#include "tests/graphics/image/image_fixture.h"

namespace {

class ShadingOffFadeTest : public ImageTest {
 protected:
  // Reads all 32 bits, top byte included.
  static std::uint32_t At(IKBg* image, int x, int y) { return image->GetRowTable()[y][x]; }
};

// The margin is 5 on each side, so the inner area starts at (5, 5). Each margin pixel must copy
// the nearest inner pixel, corners included, which is what the clamp expresses.
TEST_F(ShadingOffFadeTest, PadBordersRepeatsTheInnerEdgeIntoEveryMargin) {
  // A 4 x 3 picture: W = 15, H = 14, every inner pixel distinct.
  ref_ptr<IKBg> p = SfShadingOffFade::NewPadded(4, 3);
  ASSERT_TRUE(p);
  for (int y = 5; y < 8; ++y)
    for (int x = 5; x < 9; ++x) p->GetRowTable()[y][x] = static_cast<std::uint32_t>(0x100 * y + x);
  SfShadingOffFade::PadBorders(p.Get());
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 15; ++x) {
      const int ix = std::clamp(x, 5, 8), iy = std::clamp(y, 5, 7);
      ASSERT_EQ(At(p.Get(), x, y) & 0xFFFFFF, static_cast<std::uint32_t>(0x100 * iy + ix)) << x << "," << y;
    }
}

// The box is 11 × 11 (radius 5), and 541 / 65536 is close to 1/121. A flat 255 gives floor(121 ×
// 255 × 541 / 65536) = 254, one step below.
TEST_F(ShadingOffFadeTest, BoxBlurIsTheBoxSumTimes541AndLeavesTheMargins) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{13, 7}, std::pair{40, 25}}) {
    // The source and target are padded by 11, so every inner box stays in bounds even at 1 × 1.
    // The margins of the target keep the 0xABCDEF fill.
    ref_ptr<IKBg> src = Noise(w + 11, h + 11, static_cast<unsigned>(w)), dst = Image(w + 11, h + 11, 0x00ABCDEF);
    SfShadingOffFade::BoxBlur(dst.Get(), src.Get());
    for (int y = 0; y < h + 11; ++y)
      for (int x = 0; x < w + 11; ++x) {
        const bool inner = x >= 5 && x < w + 5 && y >= 5 && y < h + 5;
        std::uint32_t want = 0x00ABCDEF;
        if (inner) {
          want = 0;
          for (int shift : {0, 8, 16}) {
            std::uint32_t sum = 0;
            for (int yy = y - 5; yy <= y + 5; ++yy)
              for (int xx = x - 5; xx <= x + 5; ++xx) sum += (At(src.Get(), xx, yy) >> shift) & 0xFF;
            want |= ((sum * 541) >> 16) << shift;
          }
        }
        // Inner pixels are compared on all 32 bits, so the blur must write 0 into the top byte.
        // Margins are compared on colour bytes only.
        ASSERT_EQ(At(dst.Get(), x, y) & (inner ? 0xFFFFFFFF : 0xFFFFFF), want) << w << ": " << x << "," << y;
      }
  }
}

TEST_F(ShadingOffFadeTest, OneColourLosesOneStepPerPassAndBlackStaysBlack) {
  for (auto [colour, want] : {std::pair<std::uint32_t, std::array<std::uint32_t, 3>>{0xFFFFFFFF, {252, 244, 236}},
                              std::pair<std::uint32_t, std::array<std::uint32_t, 3>>{0xFF000000, {0, 0, 0}}}) {
    // Each level is 41 × 31, the 30 × 20 scene plus 11. The top byte of the 0xFF000000 fill must
    // not reach the blurred bytes.
    ref_ptr<IKBg> scene = Image(30, 20, colour), next = Image(30, 20, 0);
    ref_ptr<SfShadingOffFade> fade(new SfShadingOffFade(0, false));
    EXPECT_EQ(fade->GetFlags(), 0x3001u);
    fade->SetSecondImage(300, scene.Get(), next.Get());
    ASSERT_EQ(fade->Levels().size(), 3u);
    for (int i = 0; i < 3; ++i) {
      IKBg* level = fade->Levels()[i].Get();
      EXPECT_EQ(level->GetAlphaMode(), 0);
      std::int32_t w = 0, h = 0;
      level->GetSize(&w, &h);
      EXPECT_EQ(w, 41);
      EXPECT_EQ(h, 31);
      // Inner corners and the middle: the whole box sees the padded edge, so all are equal.
      for (auto [x, y] : {std::pair{5, 5}, std::pair{34, 24}, std::pair{20, 15}}) {
        const std::uint32_t v = want[i];
        EXPECT_EQ(At(level, x, y), v | v << 8 | v << 16) << i << ": " << x << "," << y;
      }
    }
    // End releases every level.
    fade->End();
    EXPECT_TRUE(fade->Levels().empty());
  }
}

// Each mode is checked at t = 0 and t = d. The target is refilled before the mode-1 draw, so every
// pixel has to be drawn again.
TEST_F(ShadingOffFadeTest, ModeEndsShowWhatTheyShould) {
  ref_ptr<IKBg> oldScene = Noise(24, 16, 1), newScene = Noise(24, 16, 2), target = Image(24, 16, 0);
  // Mode 0: the old scene sharp under an invisible new scene, then the new scene opaque.
  ref_ptr<SfShadingOffFade> blurOut(new SfShadingOffFade(0, false));
  blurOut->Begin(300, oldScene.Get());
  blurOut->SetSecondImage(300, oldScene.Get(), newScene.Get());
  blurOut->Update(300, 0, newScene.Get());
  EXPECT_EQ(blurOut->Level(), 0);
  EXPECT_EQ(blurOut->Mix(), 0);
  EXPECT_EQ(blurOut->Alpha(), 0);
  blurOut->Draw(target.Get(), nullptr, newScene.Get());
  EXPECT_TRUE(SameColours(target.Get(), oldScene.Get()));
  blurOut->Update(300, 300, newScene.Get());
  EXPECT_EQ(blurOut->Level(), 3);
  EXPECT_EQ(blurOut->Alpha(), 255);
  blurOut->Draw(target.Get(), nullptr, newScene.Get());
  EXPECT_TRUE(SameColours(target.Get(), newScene.Get()));

  // Mode 1: the old scene at 255 over the most blurred new picture, then only the sharp new one.
  ref_ptr<SfShadingOffFade> focusIn(new SfShadingOffFade(1, true));
  // No Begin comes before this: SetSecondImage alone must prepare mode 1.
  focusIn->SetSecondImage(300, oldScene.Get(), newScene.Get());
  focusIn->Update(300, 0, newScene.Get());
  EXPECT_EQ(focusIn->Level(), 0);
  EXPECT_EQ(focusIn->Alpha(), 0);
  target->Fill(0x123456, nullptr);
  focusIn->Draw(target.Get(), nullptr, newScene.Get());
  EXPECT_TRUE(SameColours(target.Get(), oldScene.Get()));
  focusIn->Update(300, 300, newScene.Get());
  EXPECT_GE(focusIn->Level(), 3);
  focusIn->Draw(target.Get(), nullptr, newScene.Get());
  EXPECT_TRUE(SameColours(target.Get(), newScene.Get()));

  // Mode 2 half way: level 2, L[1] with L[2] at the mix over it; at the end only the new scene.
  ref_ptr<SfShadingOffFade> both(new SfShadingOffFade(2, false));
  both->SetSecondImage(300, oldScene.Get(), newScene.Get());
  ASSERT_EQ(both->Levels().size(), 3u);
  both->Update(300, 150, newScene.Get());
  EXPECT_EQ(both->Level(), 2);
  both->Draw(target.Get(), nullptr, newScene.Get());
  ref_ptr<IKBg> want = Image(24, 16, 0);
  // The offset -5, -5 puts each level's inner area onto the 24 × 16 picture.
  want->Blt(both->Levels()[1].Get(), -5, -5, 255, nullptr, nullptr, nullptr);
  // A zero mix would add nothing, so that blit is left out.
  if (both->Mix() > 0) want->Blt(both->Levels()[2].Get(), -5, -5, both->Mix(), nullptr, nullptr, nullptr);
  EXPECT_TRUE(SameColours(target.Get(), want.Get()));
  both->Update(300, 300, newScene.Get());
  EXPECT_EQ(both->Level(), 4);
  both->Draw(target.Get(), nullptr, newScene.Get());
  EXPECT_TRUE(SameColours(target.Get(), newScene.Get()));
}

// Durations of 0 to 8 leave few steps for the level arithmetic. Every step must stay in range, and
// the last draw must show the new scene. With d = 0 the loop runs once, at t = 0.
TEST_F(ShadingOffFadeTest, ShortDurationsStayInRangeAndEndOnTheNewScene) {
  ref_ptr<IKBg> oldScene = Noise(16, 12, 3), newScene = Noise(16, 12, 4), target = Image(16, 12, 0);
  for (int mode : {0, 1, 2}) {
    for (int d : {0, 1, 2, 3, 4, 5, 8}) {
      ref_ptr<SfShadingOffFade> fade(new SfShadingOffFade(mode, false));
      fade->SetSecondImage(d, oldScene.Get(), newScene.Get());
      for (int t = 0; t <= d; ++t) {
        fade->Update(d, t, newScene.Get());
        EXPECT_GE(fade->Level(), 0);
        // Mode 0 stops at level 3, while the other modes may reach 5.
        EXPECT_LE(fade->Level(), mode == 0 ? 3 : 5) << mode << " d " << d << " t " << t;
        EXPECT_GE(fade->Mix(), 0);
        EXPECT_LE(fade->Mix(), 255);
        EXPECT_GE(fade->Alpha(), 0);
        EXPECT_LE(fade->Alpha(), 255);
        fade->Draw(target.Get(), nullptr, newScene.Get());
      }
      EXPECT_TRUE(SameColours(target.Get(), newScene.Get())) << "mode " << mode << " d " << d;
    }
  }
}

// A duration of 2 × 10^9 with no SetSecondImage and a null scene exercises only the arithmetic.
// Times near 2 × 10^9 times 255 go far past the 32-bit range, yet the mix must stay within 0 to
// 255.
TEST_F(ShadingOffFadeTest, LongDurationsKeepTheMixInRange) {
  for (int mode : {0, 1, 2}) {
    ref_ptr<SfShadingOffFade> fade(new SfShadingOffFade(mode, false));
    for (int t : {1, 1000000, 900000000, 1999999999}) {
      fade->Update(2000000000, t, nullptr);
      EXPECT_GE(fade->Mix(), 0) << mode << " t " << t;
      EXPECT_LE(fade->Mix(), 255) << mode << " t " << t;
      EXPECT_LE(fade->Level(), 4);
    }
  }
}

// Mode 7 builds no levels, and Draw must still show the new scene.
TEST_F(ShadingOffFadeTest, UnknownModeShowsTheNewScene) {
  ref_ptr<IKBg> oldScene = Noise(8, 8, 5), newScene = Noise(8, 8, 6), target = Image(8, 8, 0);
  ref_ptr<SfShadingOffFade> fade(new SfShadingOffFade(7, false));
  fade->SetSecondImage(300, oldScene.Get(), newScene.Get());
  EXPECT_TRUE(fade->Levels().empty());
  fade->Update(300, 100, newScene.Get());
  fade->Draw(target.Get(), nullptr, newScene.Get());
  EXPECT_TRUE(SameColours(target.Get(), newScene.Get()));
}

}  // namespace
