// Multiply tables, weight-table pairs and the per-pixel operators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "modules/blitcore/blend_tables.h"
#include "modules/blitcore/pixel_ops.h"

using namespace blit;

namespace {

// The multiply tables are built before every test, since the operators and the checks read them.
class BlendTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildMulTables(); }
};

// Packs alpha, red, green and blue into one ARGB word.
std::uint32_t Px(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace

TEST_F(BlendTest, MultiplyTablesMatchTheirFormulasExhaustively) {
  for (std::uint32_t r = 0; r < 256; ++r) {
    for (std::uint32_t c = 0; c < 256; ++c) {
      // floor(x / 255) by the add-and-shift identity, an independent route to the same value.
      const std::uint32_t x = r * c, y = c * (255 - r);
      // Example: r = 128, c = 255 gives x = 32640 and (32640 + 1 + 127) >> 8 = 128, which is
      // MulTable[128][255].
      ASSERT_EQ(MulTable[r][c], (x + 1 + (x >> 8)) >> 8) << r << "," << c;
      ASSERT_EQ(InvMulTable[r][c], (y + 1 + (y >> 8)) >> 8) << r << "," << c;
      ASSERT_EQ(MulTable[r][c], MulTable[c][r]);
    }
    // Row 255 is the identity and row 0 is zero; InvMulTable is the same with r replaced by 255 −
    // r.
    ASSERT_EQ(MulTable[255][r], r);
    ASSERT_EQ(MulTable[0][r], 0u);
    ASSERT_EQ(InvMulTable[0][r], r);
    ASSERT_EQ(InvMulTable[255][r], 0u);
  }
}

TEST_F(BlendTest, WeightPairsMatchTheClosedFormForEveryOpacity) {
  WeightTablePair pair{};
  for (std::uint32_t op = 0; op < 256; ++op) {
    // c and d repeat the byte in all three channels. With c = 255 − op, high[a] = 255 −
    // floor(a·op/256). Example: op 128, a 254 gives low 127.
    const std::uint32_t c = (255 - op) * 0x010101u, d = op * 0x010101u;
    pair.Build(c, d);
    for (std::uint32_t a = 0; a < 256; ++a) {
      const std::uint32_t lo = a == 255 ? op : a * op / 256;
      const std::uint32_t hi = a == 255 ? 255 - op : 255 - a * op / 256;
      ASSERT_EQ(pair.low[a], lo * 0x010101u) << op << "," << a;
      ASSERT_EQ(pair.high[a], hi * 0x010101u) << op << "," << a;
    }
  }
  // The example pair: c white, d 0x80 grey.
  pair.Build(0xFFFFFF, 0x808080);
  for (std::uint32_t a = 0; a < 256; ++a) ASSERT_EQ(pair.high[a], 0xFFFFFFu);
  EXPECT_EQ(pair.low[254], 127u * 0x010101u);
  EXPECT_EQ(pair.low[255], 128u * 0x010101u);
  // Mixed channels: each channel follows its own colour bytes.
  pair.Build(0x00FF10, 0x4080C0);
  EXPECT_EQ(pair.low[255], 0x4080C0u);
  EXPECT_EQ(pair.high[255], 0x00FF10u);
  EXPECT_EQ(pair.low[100], (100u * 0x40 / 256) << 16 | (100u * 0x80 / 256) << 8 | (100u * 0xC0 / 256));
  EXPECT_EQ(pair.high[100], (255 - 100u * 255 / 256) << 16 | 255u << 8 | (255 - 100u * 0xEF / 256));
}

// Require rebuilds only when the (c, d) key differs from the last one. Swapping the arguments
// counts as a change.
TEST_F(BlendTest, WeightPairRebuildsOnlyWhenItsKeyChanges) {
  WeightTablePair& pair = WeightPair2();
  pair.Require(0x7F7F7F, 0x808080);
  pair.low[10] = 0xDEAD;  // a rebuild would overwrite this
  pair.Require(0x7F7F7F, 0x808080);
  EXPECT_EQ(pair.low[10], 0xDEADu);
  pair.Require(0x808080, 0x7F7F7F);
  // After the swap, d is 0x7F per channel, so low[10] = floor(1270/256) = 4 in each byte.
  EXPECT_EQ(pair.low[10], 10u * 0x7F / 256 * 0x010101u);
}

TEST_F(BlendTest, BlendOverExamples) {
  struct Case {
    std::uint32_t d, s, want;
  } cases[] = {
      {Px(200, 1, 2, 3), Px(0, 90, 90, 90), Px(200, 1, 2, 3)},        // a = 0 keeps colour and alpha
      {Px(0, 7, 8, 9), Px(0, 90, 90, 90), Px(0, 7, 8, 9)},            // transparent onto transparent
      {Px(0, 7, 8, 9), Px(255, 10, 20, 30), Px(255, 10, 20, 30)},     // opaque onto transparent
      {Px(90, 7, 8, 9), Px(255, 10, 20, 30), Px(255, 10, 20, 30)},    // opaque onto partial
      {Px(0, 0, 0, 0), Px(128, 255, 0, 0), Px(128, 255, 0, 0)},       // onto transparent: exact
      {Px(255, 0, 0, 255), Px(128, 255, 0, 0), Px(255, 128, 0, 127)}, // ws 128, wd 127
  };
  for (const Case& c : cases) {
    std::uint32_t d = c.d;
    BlendOver(d, c.s);
    EXPECT_EQ(d, c.want) << std::hex << c.d << " " << c.s;
  }
  std::uint32_t d = Px(255, 0, 0, 255);
  BlendOverScaled(d, Px(255, 255, 0, 0), 128);  // a = M[128][255] = 128
  EXPECT_EQ(d, Px(255, 128, 0, 127));
  d = Px(255, 0, 0, 255);
  BlendOverConstant(d, Px(0, 255, 0, 0), 128);  // the colour's top byte is not read
  EXPECT_EQ(d, Px(255, 128, 0, 127));
  d = Px(3, 4, 5, 6);
  // Copies the colour and forces alpha to 255, ignoring both the source and destination alpha.
  BlendCopyOpaque(d, Px(0, 10, 20, 30));
  EXPECT_EQ(d, Px(255, 10, 20, 30));
}

TEST_F(BlendTest, AdditiveAndMixOperators) {
  std::uint32_t d = Px(77, 250, 100, 0);
  // Saturating add per colour channel, with the destination alpha (77) kept: 250 + 10 clips to
  // 255.
  BlendAddSat(d, Px(9, 10, 10, 10));
  EXPECT_EQ(d, Px(77, 255, 110, 10));

  d = Px(77, 250, 100, 0);
  BlendAddAlpha(d, Px(128, 10, 200, 255));  // adds M[128][c]: 5, 100, 128
  EXPECT_EQ(d, Px(77, 255, 200, 128));

  d = Px(1, 0, 0, 0);
  BlendAddAlphaScaled(d, Px(255, 255, 255, 255), 128);  // w = M[255][128] = 128
  EXPECT_EQ(d, Px(1, 128, 128, 128));

  d = Px(1, 16, 16, 16);
  // Adds M[128][0x80] = floor(16384/255) = 64 to each channel: 16 + 64 = 80.
  BlendAddConstant(d, 0x808080, 128);
  EXPECT_EQ(d, Px(1, 80, 80, 80));

  // Over this grid, BlendAddConstant at opacity 255 matches BlendAddSat, and opacity 0 leaves the
  // pixel, alpha included, unchanged.
  for (std::uint32_t dv : {0u, 1u, 128u, 254u, 255u}) {
    for (std::uint32_t sv : {0u, 3u, 200u, 255u}) {
      std::uint32_t a = Px(5, dv, sv, dv), b = a;
      BlendAddConstant(a, Px(0, sv, dv, 255), 255);
      BlendAddSat(b, Px(0, sv, dv, 255));
      EXPECT_EQ(a, b);
      std::uint32_t z = Px(5, dv, sv, dv);
      BlendAddConstant(z, 0xFFFFFF, 0);
      EXPECT_EQ(z, Px(5, dv, sv, dv));
    }
  }

  // BlendMix keeps the destination alpha (42). Weight 255 takes the source colour fully, and
  // weight 0 keeps the destination.
  d = Px(42, 10, 20, 30);
  BlendMix(d, Px(0, 200, 100, 50), 255);
  EXPECT_EQ(d, Px(42, 200, 100, 50));
  d = Px(42, 10, 20, 30);
  BlendMix(d, Px(0, 200, 100, 50), 0);
  EXPECT_EQ(d, Px(42, 10, 20, 30));
}

TEST_F(BlendTest, BlendWeightedDropsTheLowCarryAndZeroesTheTopByte) {
  // With both weights at 255, red becomes floor(255·255/256) = 254 and green floor(255/256) = 0.
  // The alpha byte is cleared.
  std::uint32_t d = Px(200, 255, 1, 0);
  BlendWeighted(d, 0, Splat(255), Splat(255));
  EXPECT_EQ(d, Px(0, 254, 0, 0));
  d = 0xFFFFFFFFu;
  BlendWeighted(d, 0xFFFFFFFFu, Splat(255), Splat(255));
  EXPECT_EQ(d, 0x00FFFFFFu);  // 254 + 254 saturates
  // Exhaustive over one channel against the two-floor sum, for weights that sum to 256.
  for (std::uint32_t w = 0; w <= 256; w += 8) {
    for (std::uint32_t s = 0; s < 256; ++s) {
      for (std::uint32_t dv = 0; dv < 256; ++dv) {
        std::uint32_t px = dv;
        BlendWeighted(px, s, Splat(w), Splat(256 - w));
        // Example: w = 128, s = 255, dv = 1 gives 127 + 0 = 127.
        const std::uint32_t want = s * w / 256 + dv * (256 - w) / 256;
        ASSERT_EQ(px, want) << w << "," << s << "," << dv;
      }
    }
  }
}

TEST_F(BlendTest, BlendTowardFloorsTheHalfStep) {
  std::uint32_t d = 0;
  // Step floor(255·255/512) = 127, doubled to 254, so 0 moves only to 0xFE.
  BlendToward(d, 0xFFFFFFFFu, 255);
  EXPECT_EQ(d, 0xFEFEFEFEu);
  d = 0xFFFFFFFFu;
  // Step floor(−65025/512) = −128, so 255 − 256 clamps to 0.
  BlendToward(d, 0, 255);
  EXPECT_EQ(d, 0u);
  d = Px(100, 100, 100, 100);
  // Step floor(100·128/512) = 25, doubled: 100 + 50 = 150.
  BlendToward(d, Px(200, 200, 200, 200), 128);
  EXPECT_EQ(d, Px(150, 150, 150, 150));
  for (std::uint32_t op : {1u, 2u, 3u, 64u, 127u, 128u, 129u, 200u, 254u, 255u}) {
    for (std::uint32_t s = 0; s < 256; ++s) {
      for (std::uint32_t dv = 0; dv < 256; ++dv) {
        // The checks use the top byte alone, where no neighbouring channel can borrow or carry.
        std::uint32_t px = dv << 24;
        BlendToward(px, s << 24, op);
        const double step = std::floor((double(s) - double(dv)) * op * 128 / 65536);
        const double want = std::clamp(double(dv) + 2 * step, 0.0, 255.0);
        ASSERT_EQ(px >> 24, std::uint32_t(want)) << op << "," << s << "," << dv;
      }
    }
  }
}
