// The cross fade: the mix formula, the ramp of the rule fade, how the rule is taken at Begin, the
// guards for hostile settings, and the SSE2 rows against the plain reference.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/graphics/image/alpha_map.h"
#include "engine/graphics/image/cross_fade.h"
#include "engine/graphics/image/cross_fade_mix.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blitcore_classes.h"
#include "tests/graphics/image/image_fixture.h"

namespace {

// Fixture helpers: Rule fills an alpha map with given bytes, and At reads one 32-bit pixel, top
// byte included, through the row table.
class CrossFadeTest : public ImageTest {
 protected:
  static ref_ptr<IKAlphaMap> Rule(int w, int h, const std::vector<std::uint8_t>& values) {
    ref_ptr<IKAlphaMap> map = KivoCreate<IKAlphaMap>(kivo_id::CLSID_KivoAlphaMap);
    EXPECT_EQ(map->Create(w, h), S_OK);
    // The values go in as one flat run with no row padding, so Rule(3, 2, {1..6}) gives rows 1 2 3
    // and 4 5 6; an empty list leaves the bytes as Create made them.
    for (std::size_t i = 0; i < values.size(); ++i) map->GetBits()[i] = values[i];
    return map;
  }
  static std::uint32_t At(IKBg* image, int x, int y) { return image->GetRowTable()[y][x]; }
};

// The weight runs from 0 to 0x7F80 (255 × 128): 0 keeps the first byte and 0x7F80 reaches the
// second. 128 × 128 is just past half, and from 0 to 255 it yields 126. Equal bytes stay put at
// every weight.
TEST_F(CrossFadeTest, MixFormulaAtTheDocumentedPoints) {
  EXPECT_EQ(MixByte(0, 255, 128 * 128), 126u);
  EXPECT_EQ(MixByte(255, 0, 0x7F80), 0u) << "the arithmetic shift floors";
  EXPECT_EQ(MixByte(37, 200, 0), 37u);
  for (int w : {0, 0x1000, 0x7F80}) EXPECT_EQ(MixByte(99, 99, w), 99u);
}

// The level is the old scene's share: 255 at the start, 0 at the end. At t = 50 of 100 it is 127,
// not 128, because 127.5 is truncated.
TEST_F(CrossFadeTest, PlainFadeShowsOldMixedAndExactlyNew) {
  ref_ptr<IKBg> oldScene = Image(5, 3, 0x00FF8000), newScene = Image(5, 3, 0x000040FF), target = Image(5, 3, 0);
  ref_ptr<SfCrossFade> fade(new SfCrossFade(0));
  EXPECT_EQ(fade->GetFlags(), 0xE001u);
  fade->Begin(100, oldScene.Get());
  fade->Update(100, 50, newScene.Get());
  EXPECT_EQ(fade->Level(), 127);
  fade->Draw(target.Get(), nullptr, newScene.Get());
  // The plain fade weighs every pixel by level × 128, so level 127 gives 16256.
  const std::uint32_t w = 127 * 128;
  // Each channel is mixed on its own, with the new byte first and the old byte second: blue 0xFF
  // with 0x00, green 0x40 with 0x80, red 0x00 with 0xFF. The results are then put back in place.
  const std::uint32_t want = MixByte(0x40, 0x80, w) << 8 | MixByte(0xFF, 0x00, w) | MixByte(0, 0xFF, w) << 16;
  EXPECT_EQ(At(target.Get(), 4, 2), want);
  fade->Update(100, 100, newScene.Get());
  EXPECT_EQ(fade->Level(), 0);
  fade->Draw(target.Get(), nullptr, newScene.Get());
  // At level 0 the target must equal the new scene bit for bit, not merely come close.
  EXPECT_EQ(At(target.Get(), 0, 0), 0x000040FFu);
  fade->End();
}

// BuildRamp(level, vagueness, table) gives a weight for each rule value. At level 255 every entry
// except the last holds full old weight. At level 0 every entry is 0, which means all new.
TEST_F(CrossFadeTest, RampAtVagueness32) {
  std::uint16_t ramp[256];
  SfCrossFade::BuildRamp(255, 32, ramp);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(ramp[i], 0x7F80) << i;
  EXPECT_EQ(ramp[255], 0x7B80);
  SfCrossFade::BuildRamp(0, 32, ramp);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp[i], 0) << i;
  // Half way: a soft band 32 values wide falling from old to new.
  SfCrossFade::BuildRamp(128, 32, ramp);
  // At level 128 the table must not rise anywhere. It falls from full old weight at rule 0 to 0 at
  // rule 255, so higher rule values switch to the new scene first.
  for (int i = 1; i < 256; ++i) ASSERT_LE(ramp[i], ramp[i - 1]) << i;
  EXPECT_EQ(ramp[0], 0x7F80);
  EXPECT_EQ(ramp[255], 0);
}

// The old scene is white, the new one black, and the rule is {0, 100, 200, 255}. Half way through,
// each pixel takes the weight Ramp()[rule] instead of one shared level.
TEST_F(CrossFadeTest, RuleFadeWeighsEachPixelByItsRuleValueAndLevelZeroIsNew) {
  ref_ptr<IKBg> oldScene = Image(4, 1, 0x00FFFFFF), newScene = Image(4, 1, 0), target = Image(4, 1, 0x123456);
  auto rule = Rule(4, 1, {0, 100, 200, 255});
  auto fade = SfCrossFade::SfCrossFadeWithRule(rule.Get(), 32, false, nullptr, 0);
  fade->Begin(100, oldScene.Get());
  fade->Update(100, 50, newScene.Get());
  fade->Draw(target.Get(), nullptr, newScene.Get());
  for (int x = 0; x < 4; ++x) {
    // The expected byte is worked out the same way the fade should: new 0 mixed toward old 255 by
    // the table entry for that pixel's rule value.
    const std::uint32_t v = MixByte(0, 255, fade->Ramp()[rule->GetBits()[x]]);
    EXPECT_EQ(At(target.Get(), x, 0), v << 16 | v << 8 | v) << x;
  }
  // 0xFE rather than 0xFF comes from the mix flooring. The plain fade at level 255 gives the same
  // 254 in DrawStaysInsideTheClip.
  EXPECT_EQ(At(target.Get(), 0, 0), 0x00FEFEFEu) << "dark rule values keep the old scene longest";
  EXPECT_EQ(At(target.Get(), 3, 0), 0u);
  fade->Update(100, 100, newScene.Get());
  fade->Draw(target.Get(), nullptr, newScene.Get());
  for (int x = 0; x < 4; ++x) EXPECT_EQ(At(target.Get(), x, 0), 0u);
}

// The table is rebuilt only when the level changes. Begin plus the first Update at t = 0 (level
// 255) count as one build, and t = 500 moves the level to 127 for the second.
TEST_F(CrossFadeTest, RepeatedLevelDoesNotRebuildTheRamp) {
  ref_ptr<IKBg> scene = Image(4, 1, 0);
  auto rule = Rule(4, 1, {0, 1, 2, 3});
  auto fade = SfCrossFade::SfCrossFadeWithRule(rule.Get(), 32, false, nullptr, 0);
  fade->Begin(1000, scene.Get());
  fade->Update(1000, 0, scene.Get());
  EXPECT_EQ(fade->RampBuilds(), 1);
  fade->Update(1000, 0, scene.Get());  // level 255 again
  EXPECT_EQ(fade->RampBuilds(), 1);
  fade->Update(1000, 500, scene.Get());
  EXPECT_EQ(fade->RampBuilds(), 2);
}

// A rule the size of the screen is used as it is, without a copy. A smaller rule is tiled into a
// screen-sized copy, with its offset wrapped into the rule's own size.
TEST_F(CrossFadeTest, ScreenSizedRuleIsUsedAsItIsAndASmallerOneTiledFromTheOffset) {
  ref_ptr<IKBg> scene = Image(4, 3, 0);
  // Only the 4 × 3 size matters here, so the bytes are left unset.
  auto same = Rule(4, 3, {});
  auto a = SfCrossFade::SfCrossFadeWithRule(same.Get(), 32, false, nullptr, 0);
  a->Begin(10, scene.Get());
  EXPECT_EQ(a->WorkingRule(), same.Get());

  auto small = Rule(3, 2, {1, 2, 3, 4, 5, 6});
  // -1 wraps in width 3 to 2, and -3 wraps in height 2 to 1.
  const std::int32_t offset[2] = {-1, -3};  // brought to (2, 1)
  auto b = SfCrossFade::SfCrossFadeWithRule(small.Get(), 32, false, offset, 0);
  b->Begin(10, scene.Get());
  ASSERT_NE(b->WorkingRule(), nullptr);
  EXPECT_EQ(b->WorkingRule()->GetSizePtr()[0], 4u);
  // Working pixel (x, y) reads rule ((x + 2) mod 3, (y + 1) mod 2). Row 0 starts at rule row 1,
  // column 2, giving 6 4 5 6. Row 1 starts at rule row 0, giving 3 1 2 3.
  const std::uint8_t want[12] = {6, 4, 5, 6, 3, 1, 2, 3, 6, 4, 5, 6};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(b->WorkingRule()->GetBits()[i], want[i]) << i;
}

// Inverting maps v to 255 - v, so 10 becomes 245 and 250 becomes 5. The inverted bytes live in a
// new map, and the caller's bytes must read 10 and 250 afterwards.
TEST_F(CrossFadeTest, InvertWorksOnACopyAndNeverChangesTheCallersMap) {
  ref_ptr<IKBg> scene = Image(2, 1, 0);
  auto rule = Rule(2, 1, {10, 250});
  auto fade = SfCrossFade::SfCrossFadeWithRule(rule.Get(), 32, true, nullptr, 0);
  fade->Begin(10, scene.Get());
  ASSERT_NE(fade->WorkingRule(), nullptr);
  EXPECT_NE(fade->WorkingRule(), rule.Get());
  EXPECT_EQ(fade->WorkingRule()->GetBits()[0], 245);
  EXPECT_EQ(fade->WorkingRule()->GetBits()[1], 5);
  EXPECT_EQ(rule->GetBits()[0], 10);
  EXPECT_EQ(rule->GetBits()[1], 250);
}

TEST_F(CrossFadeTest, HostileSettingsGiveASafeFade) {
  ref_ptr<IKBg> oldScene = Image(4, 2, 0x00FFFFFF), newScene = Image(4, 2, 0x00102030);
  // Vagueness 0 acts as 1 (the ramp divides by it).
  auto hard = SfCrossFade::SfCrossFadeWithRule(Rule(4, 2, {}).Get(), 0, false, nullptr, 0);
  EXPECT_EQ(hard->Vagueness(), 1);
  hard->Begin(10, oldScene.Get());
  // This Update builds a table with vagueness 1 at level 127; the test only needs it to return.
  hard->Update(10, 5, newScene.Get());
  // A rule with a zero side, or a picture without storage, leaves the plain fade.
  auto empty = SfCrossFade::SfCrossFadeWithRule(Rule(0, 0, {}).Get(), 32, false, nullptr, 0);
  empty->Begin(10, oldScene.Get());
  EXPECT_EQ(empty->WorkingRule(), nullptr);
  // This picture is created but never given a size, so it has no storage.
  ref_ptr<IKBg> bare = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  auto fromBare = SfCrossFade::SfCrossFadeWithRuleImage(bare.Get(), 32, false, nullptr, 0);
  fromBare->Begin(10, oldScene.Get());
  EXPECT_EQ(fromBare->WorkingRule(), nullptr);
  auto fromNull = SfCrossFade::SfCrossFadeWithRuleImage(nullptr, 32, false, nullptr, 0);
  fromNull->Begin(10, oldScene.Get());
  EXPECT_EQ(fromNull->WorkingRule(), nullptr);
  // Pictures of different sizes are not mixed: the new scene is shown as it is.
  ref_ptr<IKBg> bigger = Image(6, 2, 0x00405060), target = Image(6, 2, 0);
  // The plain fade began on a 4 × 2 old scene, and this new scene is 6 × 2.
  empty->Update(10, 5, bigger.Get());
  EXPECT_EQ(empty->Draw(target.Get(), nullptr, bigger.Get()), S_OK);
  // (5, 1) lies outside the 4 × 2 old scene, so only a straight copy of the new scene can produce
  // this value there.
  EXPECT_EQ(At(target.Get(), 5, 1), 0x00405060u);
}

// Both row versions get the same inputs. Starts of 0 to 6 move where each row begins, and counts
// of 1 to 70 include rows shorter than one vector. start + count never passes 76, so every row
// fits in the 80-element buffers.
TEST_F(CrossFadeTest, Sse2RowsMatchTheReferenceOnOddWidthsAndOffsets) {
  // A fixed seed makes each failing round repeat exactly.
  std::mt19937 rng(27);
  std::vector<std::uint32_t> next(80), old(80), ref(80), fast(80);
  std::vector<std::uint8_t> rule(80);
  std::uint16_t ramp[256];
  for (int round = 0; round < 400; ++round) {
    for (int i = 0; i < 80; ++i) {
      // Extremes often: saturation and the sign of o - n are where a lane slips.
      const int pick = rng() % 4;
      // Pick 0 puts all-ones over zero and pick 1 the reverse. Both include the top byte, so both
      // signs of the difference hit their limit in every lane.
      next[i] = pick == 0 ? 0xFFFFFFFFu : pick == 1 ? 0u : rng();
      old[i] = pick == 1 ? 0xFFFFFFFFu : pick == 0 ? 0u : rng();
      rule[i] = static_cast<std::uint8_t>(rng());
    }
    // Random level and vagueness from 1 to 255 give a different table each round.
    SfCrossFade::BuildRamp(static_cast<std::uint8_t>(rng()), 1 + rng() % 255, ramp);
    const int start = rng() % 7, count = 1 + rng() % 70;
    // Weights are level × 128 for levels 0 to 255, the same range the plain fade uses.
    const auto weight = static_cast<std::uint16_t>((rng() % 256) * 128);
    CrossFadeRowRef(ref.data() + start, next.data() + start, old.data() + start, count, weight);
    CrossFadeRowSse2(fast.data() + start, next.data() + start, old.data() + start, count, weight);
    // Only the written span is compared. Entries outside it still hold data from earlier rounds
    // and may differ between the two buffers.
    for (int i = start; i < start + count; ++i) ASSERT_EQ(fast[i], ref[i]) << "plain, round " << round << " x " << i;
    RuleFadeRowRef(ref.data() + start, next.data() + start, old.data() + start, rule.data() + start, ramp, count);
    RuleFadeRowSse2(fast.data() + start, next.data() + start, old.data() + start, rule.data() + start, ramp, count);
    for (int i = start; i < start + count; ++i) ASSERT_EQ(fast[i], ref[i]) << "rule, round " << round << " x " << i;
  }
}

TEST_F(CrossFadeTest, DrawStaysInsideTheClip) {
  ref_ptr<IKBg> oldScene = Image(9, 5, 0x00FFFFFF), newScene = Image(9, 5, 0), target = Image(9, 5, 0x00ABCDEF);
  ref_ptr<SfCrossFade> fade(new SfCrossFade(0));
  fade->Begin(10, oldScene.Get());
  fade->Update(10, 0, newScene.Get());
  // The clip is read as left, top, right, bottom, with right and bottom excluded, as the inside
  // test below shows.
  const KivoRect clip = {3, 1, 8, 4};
  fade->Draw(target.Get(), &clip, newScene.Get());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool inside = x >= 3 && x < 8 && y >= 1 && y < 4;
      // At t = 0 the level is 255 and the weight is 0x7F80. White old over black new floors to
      // 0xFE, and the top byte comes out 0. Pixels outside the clip keep the 0xABCDEF fill.
      EXPECT_EQ(At(target.Get(), x, y), inside ? 0x00FEFEFEu : 0x00ABCDEFu) << x << "," << y;
    }
}

}  // namespace
