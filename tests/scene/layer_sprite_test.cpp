// The layer sprite's cross-fade timeline (by its formula: full at about 0.53 of the period) and
// the tone map.
#include <gtest/gtest.h>

#include "adv/scene/cross_fade_layer_sprite.h"
#include "adv/scene/tone_map_sprite.h"
#include "engine/graphics/core/easing.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "tests/scene/scene_fixture.h"

using AdvLayerSprite = GameTest;

namespace {

// Each test gets a fresh layer and two plain sprites; the ref_ptr members release them when the
// test ends.
struct Pair {
  ref_ptr<CrossFadeLayerSprite> layer{new CrossFadeLayerSprite()};
  ref_ptr<IKSprite> a{new KivoSprite()};
  ref_ptr<IKSprite> b{new KivoSprite()};
};

}  // namespace

TEST_F(AdvLayerSprite, CrossFadeOpacitiesOverAThousandMilliseconds) {
  Pair p;
  Root()->AddChild(p.layer.Get(), 0);
  p.layer->SetLayerSprite(p.a.Get(), 0);
  Frame();
  // a was set with 0 ms, so it became current at once; b with 1000 ms starts a cross-fade from a.
  p.layer->SetLayerSprite(p.b.Get(), 1000);
  EXPECT_TRUE(p.layer->IsTransitioning());
  // t, the new picture's opacity, the old one's (-1: eased out by the cosine curve).
  const struct {
    std::int32_t t;
    std::int32_t next;
    std::int32_t current;
  } rows[] = {{0, 0, 255},    {300, 169, 255}, {533, 254, -1}, {540, 255, -1},
              {550, 255, 180}, {600, 255, -1},  {800, 255, 0}};
  std::int32_t now = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.t);
    // Frame takes the step since the previous row, so the clock is always at r.t.
    Frame(static_cast<std::uint32_t>(r.t - now));
    now = r.t;
    EXPECT_EQ(p.b->GetOpacity(), r.next);
    // For the -1 rows the expected value comes from the same easing call at t minus 300; at 600 ms
    // that is step 300 of 500.
    const std::int32_t current = r.current >= 0 ? r.current : EaseInt(3, 500, r.t - 300, 255, 0);
    EXPECT_EQ(p.a->GetOpacity(), current);
  }
  // 800 plus 200 reaches the full 1000 ms, which ends the transition.
  Frame(200);
  EXPECT_FALSE(p.layer->IsTransitioning());
  EXPECT_EQ(p.layer->Current(), p.b.Get());
  EXPECT_EQ(p.layer->Next(), nullptr);
  EXPECT_EQ(p.b->GetOpacity(), 255);
  Frame();
  // The outgoing sprite leaves the tree one frame after the transition ends, not in the same
  // frame.
  EXPECT_FALSE(p.a->HasParent());
  p.layer->Detach();
}

TEST_F(AdvLayerSprite, TheSameSpriteAgainFinishesTheRunningFadeAndStartsNone) {
  Pair p;
  Root()->AddChild(p.layer.Get(), 0);
  Frame();
  p.layer->SetLayerSprite(p.a.Get(), 0);
  p.layer->SetLayerSprite(p.b.Get(), 1000);
  Frame(100);
  EXPECT_TRUE(p.layer->IsTransitioning());
  // Setting the incoming sprite again completes the running fade at once instead of restarting it.
  p.layer->SetLayerSprite(p.b.Get(), 1000);
  EXPECT_FALSE(p.layer->IsTransitioning());
  EXPECT_EQ(p.layer->Current(), p.b.Get());
  EXPECT_EQ(p.b->GetOpacity(), 255);
  p.layer->Detach();
}

TEST_F(AdvLayerSprite, FadingToNothingLeavesTheLayerEmptyAndDetachingFinishes) {
  Pair p;
  Root()->AddChild(p.layer.Get(), 0);
  Frame();  // attached: attaching finishes a transition
  p.layer->SetLayerSprite(p.a.Get(), 0);
  p.layer->SetLayerSprite(nullptr, 1000);
  Frame(550);
  // Fading to nothing follows the same curve as the old sprite in the first test: 180 at 550 ms.
  EXPECT_EQ(p.a->GetOpacity(), 180);
  Frame(500);
  EXPECT_EQ(p.layer->Current(), nullptr);

  p.a->SetOpacity(255);  // the fade-out left it at its last step
  p.layer->SetLayerSprite(p.b.Get(), 0);
  p.layer->SetLayerSprite(p.a.Get(), 1000);
  Frame(100);
  // Detaching in the middle of a fade completes it: a stays current at full opacity.
  p.layer->Detach();
  Frame();
  EXPECT_FALSE(p.layer->IsTransitioning());
  EXPECT_EQ(p.layer->Current(), p.a.Get());
  EXPECT_EQ(p.a->GetOpacity(), 255);
}

using AdvToneMap = ScreenTest;

TEST_F(AdvToneMap, RemapsByTheGreyOfEachPixelAndIgnoresMatricesAndOpacity) {
  ref_ptr<IKBg> target = NewImage(4, 2, 0);
  target->Fill(0xFF1E3C5Au, nullptr);  // R 30, G 60, B 90: grey 60
  ref_ptr<ToneMapSprite> plain(new ToneMapSprite());
  SpriteDrawState state;
  const KivoRect all = {0, 0, 4, 2};
  plain->Draw(target.Get(), &state, &all);
  // Without a picture, the grey is written into all three channels and alpha is cleared: grey 60
  // is 0x3C.
  EXPECT_EQ(target->GetRowTable()[1][3], 0x003C3C3Cu);

  // A 16 x 16 picture gives the whole table; under a matrix nothing is drawn.
  ref_ptr<IKBg> picture = NewImage(16, 16, 0);
  // Entry i of the picture has alpha 0xAB, green 255 minus i and blue i.
  for (int i = 0; i < 256; ++i) picture->GetRowTable()[i / 16][i % 16] = 0xAB000000u | (255 - i) << 8 | i;
  ref_ptr<ToneMapSprite> toned(new ToneMapSprite(picture.Get()));
  // The table keeps the colour and drops the picture's alpha.
  EXPECT_EQ(toned->Table()[0], 0x0000FF00u);
  EXPECT_EQ(toned->Table()[255], 0x000000FFu);
  target->Fill(0xFF1E3C5Au, nullptr);
  state.hasMatrix = 1;
  toned->Draw(target.Get(), &state, &all);
  EXPECT_EQ(target->GetRowTable()[0][0], 0xFF1E3C5Au);
  state.hasMatrix = 0;
  state.hasClip = 1;
  state.clip = {2, 0, 3, 1};
  state.opacity = 0;
  toned->Draw(target.Get(), &state, &all);
  // Grey 60 maps to entry 60: green 195 (0xC3) and blue 60. The clip covers only pixel (2,0), and
  // opacity 0 does not stop the draw.
  EXPECT_EQ(target->GetRowTable()[0][2], 0x0000C33Cu);  // entry 60
  EXPECT_EQ(target->GetRowTable()[0][1], 0xFF1E3C5Au);
  EXPECT_EQ(target->GetRowTable()[1][2], 0xFF1E3C5Au);

  const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  toned->SetMatrix(m);
  // The tone map refuses a matrix of its own, so GetMatrix stays null.
  EXPECT_EQ(toned->GetMatrix(), nullptr);
}

TEST_F(AdvToneMap, DrawsNothingUnderAParentsMatrix) {
  ref_ptr<IKSpriteBg> bg = CreateSpriteBg();
  ASSERT_TRUE(bg);
  bg->SetImage(Gradient(800, 600).Get());
  ref_ptr<IKSprite> parent(new KivoSprite());
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  parent->SetMatrix(m);
  ref_ptr<IKSprite> tone(new ToneMapSprite());
  tone->SetSize(800, 600);
  parent->AddChild(tone.Get(), 0);
  Root()->AddChild(bg.Get(), 0);
  Root()->AddChild(parent.Get(), 1);
  // An identity matrix on the parent is still a matrix, and the tone map skips its draw until the
  // matrix is removed.
  RunFrames(2);
  ExpectFrame("adv/tonemap/under_matrix");  // the gradient, unchanged
  parent->SetMatrix(nullptr);
  RunFrames(2);
  ExpectFrame("adv/tonemap/grey");
}
