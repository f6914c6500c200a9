// The fast span loops and the divide-free BlendOver against the plain operators, exhaustive over
// source alpha x opacity (and over destination alpha for the BlendOver family), so that every
// weight the fast paths compute in registers is checked against the tables and divisions.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modules/blitcore/blend_tables.h"
#include "modules/blitcore/fast_over.h"
#include "modules/blitcore/fast_spans.h"
#include "modules/blitcore/pixel_ops.h"
#include "platform/process.h"
#include "tests/blitcore/diff_util.h"

using namespace blit;

namespace {

class FastOpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildMulTables(); }
};

using FastFn = void (*)(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op);
using PlainFn = void (*)(std::uint32_t& d, std::uint32_t s, std::uint32_t op);

struct SpanCase {
  const char* name;
  std::uint32_t opLo, opHi;
  FastFn fast;
  PlainFn plain;
};

const std::uint32_t kKey = 0x80112233u;

const SpanCase kSpanCases[] = {
    {"AlphaOpaqueSpan unscaled", 255, 255,
     [](std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t) { fast::AlphaOpaqueSpan(d, s, n, ~0u, 0); },
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t) {
       const std::uint32_t a = Alpha(s);
       if (a == 255) d = s;
       else if (a != 0) BlendWeighted(d, s, Splat(a), Splat(256 - a));
     }},
    {"AlphaOpaqueSpan stretched, prefetching", 255, 255,
     [](std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t) {
       fast::AlphaOpaqueSpan(d, s, n, 0x00FFFFFFu, 128);
     },
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t) {
       const std::uint32_t a = Alpha(s);
       if (a == 255) d = s & 0x00FFFFFFu;
       else if (a != 0) BlendWeighted(d, s, Splat(a), Splat(256 - a));
     }},
    {"AlphaScaledSpan", 1, 254, fast::AlphaScaledSpan,
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t op) {
       const WeightTablePair& p = WeightPair2().Require((255 - op) * 0x010101u, op * 0x010101u);
       if (Alpha(s) != 0) BlendWeighted(d, s, FromEntry(p.low[Alpha(s)]), FromEntry(p.high[Alpha(s)]));
     }},
    {"AddAlphaWeightedSpan", 1, 255, fast::AddAlphaWeightedSpan,
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t op) {
       const WeightTablePair& p = WeightPair1().Require(0xFFFFFFu, op * 0x010101u);
       if (Alpha(s) != 0) BlendWeighted(d, s, FromEntry(p.low[Alpha(s)]), FromEntry(p.high[Alpha(s)]));
     }},
    {"AddWeightedSpan keyed", 1, 255,
     [](std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) { fast::AddWeightedSpan(d, s, n, op, kKey); },
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t op) {
       if (s != kKey) BlendWeighted(d, s, Splat(op), Splat(255));
     }},
    {"FillAlphaSpan", 1, 255,
     [](std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) { fast::FillAlphaSpan(d, s, n, 0x00C08040u, op); },
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t op) {
       const std::uint32_t w = Alpha(s) * op / 256;
       BlendWeighted(d, 0x00C08040u, Splat(w), Splat(256 - w));
     }},
    {"MixSpan alpha", 255, 255,
     [](std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) { fast::MixSpan(d, s, n, fast::kMixAlpha, op); },
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t) { BlendMix(d, s, Alpha(s)); }},
    {"MixSpan alpha scaled", 1, 254,
     [](std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) { fast::MixSpan(d, s, n, fast::kMixAlphaScaled, op); },
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t op) { BlendMix(d, s, Mul(op, Alpha(s))); }},
    {"MixSpan constant", 1, 254,
     [](std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) { fast::MixSpan(d, s, n, fast::kMixConstant, op); },
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t op) { BlendMix(d, s, op); }},
    {"AddAlphaSpan", 1, 255, fast::AddAlphaSpan,
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t op) {
       if (op == 255) BlendAddAlpha(d, s);
       else BlendAddAlphaScaled(d, s, op);
     }},
    {"AddColourSpan", 1, 255, fast::AddColourSpan,
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t op) {
       if (op == 255) BlendAddSat(d, s);
       else BlendAddConstant(d, s, op);
     }},
    {"MixFillSpan", 1, 255,
     [](std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) { fast::MixFillSpan(d, n, s[0], op); },
     [](std::uint32_t& d, std::uint32_t, std::uint32_t op) { BlendMix(d, 0x12345678u, op); }},
    {"AddFillSpan", 1, 255,
     [](std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t op) { fast::AddFillSpan(d, n, s[0], op); },
     [](std::uint32_t& d, std::uint32_t, std::uint32_t op) {
       if (op == 255) BlendAddSat(d, 0x12345678u);
       else BlendAddConstant(d, 0x12345678u, op);
     }},
    {"OverSpan", 1, 255, fast::OverSpan,
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t op) {
       if (op == 255) BlendOver(d, s);
       else BlendOverScaled(d, s, op);
     }},
    {"OverArgbSpan", 1, 255, fast::OverArgbSpan,
     [](std::uint32_t& d, std::uint32_t s, std::uint32_t op) {
       if (op == 255) BlendOver(d, s);
       else BlendOverScaled(d, s, op);
     }},
};

void CompareSpanCases() {
  // 259 pixels: every source alpha once, in whole vectors and a three-pixel tail.
  constexpr std::size_t kN = 259;
  difftest::Rng rng(0xA1FA);
  for (const SpanCase& c : kSpanCases) {
    for (int round = 0; round < 2; ++round) {
      std::vector<std::uint32_t> s(kN), d(kN);
      for (std::size_t i = 0; i < kN; ++i) {
        s[i] = (rng.U32() & 0x00FFFFFFu) | static_cast<std::uint32_t>(i % 256) << 24;
        d[i] = rng.U32();
      }
      s[3] = kKey;
      s[0] = 0x12345678u;  // the fill colour of the fill cases
      for (std::uint32_t op = c.opLo; op <= c.opHi; ++op) {
        std::vector<std::uint32_t> want = d, got = d;
        for (std::size_t i = 0; i < kN; ++i) c.plain(want[i], s[i], op);
        c.fast(got.data(), s.data(), kN, op);
        for (std::size_t i = 0; i < kN; ++i)
          ASSERT_EQ(got[i], want[i]) << c.name << " op " << op << " pixel " << i << std::hex << " s " << s[i] << " d "
                                     << d[i];
      }
    }
  }
}

// Every (alpha, byte) pair through every span at its lowest, a middle and its highest opacity:
// a source byte of 255 shows any weight exactly (floor(255 w / 256) = w - 1 for w >= 1), and the
// other bytes cover every product. With alpha outermost each alpha fills whole groups (clear,
// opaque and uniform runs take their shortcuts); with alpha innermost every group is mixed.
void CompareSpansForEveryAlphaAndByte() {
  std::vector<std::uint32_t> s(65536), d(65536);
  for (int order = 0; order < 2; ++order) {
    for (std::uint32_t i = 0; i < 65536; ++i) {
      const std::uint32_t a = order == 0 ? i >> 8 : i & 0xFF, c = order == 0 ? i & 0xFF : i >> 8;
      s[i] = a << 24 | c << 16 | 0xFF00u | (255 - c);
      d[i] = (c * 37 & 0xFF) << 24 | (255 - c) << 16 | c << 8 | 0xFFu;
    }
    s[0] = 0x12345678u;  // the fill colour of the fill cases
    for (const SpanCase& c : kSpanCases) {
      for (std::uint32_t op : {c.opLo, (c.opLo + c.opHi) / 2, c.opHi}) {
        std::vector<std::uint32_t> want = d, got = d;
        for (std::size_t i = 0; i < s.size(); ++i) c.plain(want[i], s[i], op);
        c.fast(got.data(), s.data(), s.size(), op);
        for (std::size_t i = 0; i < s.size(); ++i)
          ASSERT_EQ(got[i], want[i]) << c.name << " op " << op << " order " << order << " pixel " << i << std::hex
                                     << " s " << s[i] << " d " << d[i];
      }
    }
  }
}

void CompareTowardForEveryBytePair() {
  // Every (source, destination) byte pair, four pairs per pixel.
  std::vector<std::uint32_t> s(16384), d(16384);
  for (std::uint32_t i = 0; i < 65536; ++i) {
    s[i / 4] |= (i >> 8) << (8 * (i % 4));
    d[i / 4] |= (i & 0xFF) << (8 * (i % 4));
  }
  for (std::uint32_t op = 1; op <= 254; ++op) {
    std::vector<std::uint32_t> want = d, got = d;
    for (std::size_t i = 0; i < s.size(); ++i) BlendToward(want[i], s[i], op);
    fast::TowardSpan(got.data(), s.data(), s.size(), op);
    ASSERT_EQ(got, want) << "op " << op;
  }
}

// The flags line of the first processor in /proc/cpuinfo, with spaces around each flag; empty
// where the file cannot be read. Linux lists the AVX-512 flags only when it saves their registers.
std::string CpuInfoFlags() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("flags", 0) == 0) return line.substr(line.find(':') + 1) + " ";
  return {};
}

}  // namespace

TEST_F(FastOpsTest, LoadPicksTheWidestVectorPathTheProcessorHas) {
  using fast::SpanPath;
  const SpanPath chosen = fast::ActiveSpanPath();
  if (chosen == SpanPath::kPlain) {  // the build of the plain C++ spans
    EXPECT_FALSE(fast::ForceSpanPath(SpanPath::kAvx512));
    EXPECT_FALSE(fast::ForceSpanPath(SpanPath::kSse2));
    return;
  }
  EXPECT_EQ(chosen, plat::CpuHasAvx512() ? SpanPath::kAvx512 : plat::CpuHasAvx2() ? SpanPath::kAvx2 : SpanPath::kSse2);
  EXPECT_EQ(fast::ForceSpanPath(SpanPath::kAvx512), plat::CpuHasAvx512());
  EXPECT_EQ(fast::ForceSpanPath(SpanPath::kAvx2), plat::CpuHasAvx2());
  EXPECT_TRUE(fast::ForceSpanPath(SpanPath::kSse2));
  EXPECT_FALSE(fast::ForceSpanPath(SpanPath::kPlain));
  EXPECT_EQ(fast::ActiveSpanPath(), SpanPath::kSse2);
  fast::ForceSpanPath(chosen);
  const std::string flags = CpuInfoFlags();
  if (flags.empty()) return;
  const bool listed = flags.find(" avx512f ") != std::string::npos && flags.find(" avx512bw ") != std::string::npos;
  EXPECT_EQ(plat::CpuHasAvx512(), listed) << flags;
  EXPECT_EQ(plat::CpuHasAvx2(), flags.find(" avx2 ") != std::string::npos);
}

TEST_F(FastOpsTest, SpanLoopsMatchTheOperatorsForEveryAlphaAndOpacity) {
  difftest::ForEachSpanPath([] { CompareSpanCases(); });
}

TEST_F(FastOpsTest, SpanLoopsMatchTheOperatorsForEveryAlphaAndByte) {
  difftest::ForEachSpanPath([] { CompareSpansForEveryAlphaAndByte(); });
}

TEST_F(FastOpsTest, TowardSpanMatchesForEveryBytePairAndOpacity) {
  difftest::ForEachSpanPath([] { CompareTowardForEveryBytePair(); });
}

TEST_F(FastOpsTest, OverArgbSpanMatchesForEveryAlphaPairInRunsAndMixes) {
  // Every (source alpha, destination alpha) pair: the single-precision quotients against the
  // divisions. Then runs of clear and opaque sources, which take the group shortcuts.
  const std::uint32_t colours[][2] = {{0x00FF8001u, 0x0000FF7Fu}, {0x00123456u, 0x00FEDCBAu}};
  difftest::ForEachSpanPath([&] {
    for (const auto& pair : colours) {
      for (std::uint32_t da = 0; da < 256; ++da) {
        std::vector<std::uint32_t> s(256), want(256, da << 24 | pair[1]);
        for (std::uint32_t a = 0; a < 256; ++a) s[a] = a << 24 | pair[0];
        std::vector<std::uint32_t> got = want;
        for (std::uint32_t a = 0; a < 256; ++a) BlendOver(want[a], s[a]);
        fast::OverArgbSpan(got.data(), s.data(), s.size(), 255);
        ASSERT_EQ(got, want) << "dA " << da;
      }
    }
    difftest::Rng rng(0x0FE4);
    std::vector<std::uint32_t> s(1000), d(1000);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const std::uint32_t run = static_cast<std::uint32_t>(i / 37 % 3);
      const std::uint32_t a = run == 0 ? 0 : run == 1 ? 255 : rng.U32() >> 24;
      s[i] = a << 24 | (rng.U32() & 0x00FFFFFFu);
      d[i] = rng.U32();
    }
    for (std::uint32_t op : {255u, 200u, 1u}) {
      std::vector<std::uint32_t> want = d, got = d;
      for (std::size_t i = 0; i < s.size(); ++i) BlendOverScaled(want[i], s[i], op);  // M[255][a] = a
      fast::OverArgbSpan(got.data(), s.data(), s.size(), op);
      ASSERT_EQ(got, want) << "op " << op;
    }
  });
}


TEST_F(FastOpsTest, OverArgbSpanMatchesForEveryAlphaPairAndByte) {
  // Every (source alpha, destination alpha) pair with every byte value in every channel of both
  // pixels: each weight the span forms meets every byte its one-multiply products take. Alpha
  // varies fastest, so that every vector is a mix and takes the blended path.
  std::vector<std::uint32_t> s(65536), d(65536);
  for (std::uint32_t da = 0; da < 256; ++da) {
    for (std::uint32_t i = 0; i < 65536; ++i) {
      const std::uint32_t a = i & 0xFF, c = i >> 8;
      s[i] = a << 24 | c << 16 | (255 - c) << 8 | (c ^ 0x5A);
      d[i] = da << 24 | (c ^ 0xA5) << 16 | c << 8 | (255 - c);
    }
    std::vector<std::uint32_t> want = d;
    for (std::size_t i = 0; i < s.size(); ++i) BlendOver(want[i], s[i]);
    difftest::ForEachSpanPath([&] {
      std::vector<std::uint32_t> got = d;
      fast::OverArgbSpan(got.data(), s.data(), s.size(), 255);
      for (std::size_t i = 0; i < s.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "dA " << da << " pixel " << i << std::hex << " s " << s[i] << " d " << d[i];
    });
    if (HasFatalFailure()) return;
  }
}


TEST_F(FastOpsTest, DivideFreeBlendOverMatchesForEveryAlphaPair) {
  // The weights depend only on (source alpha, destination alpha): all 65536 pairs, two colourings.
  const std::uint32_t colours[][2] = {{0x00FF8001u, 0x0000FF7Fu}, {0x00123456u, 0x00FEDCBAu}};
  for (const auto& pair : colours) {
    for (std::uint32_t da = 0; da < 256; ++da) {
      for (std::uint32_t a = 0; a < 256; ++a) {
        std::uint32_t want = da << 24 | pair[1], got = want;
        BlendOverAlpha(want, pair[0], a);
        fast::OverAlpha(got, pair[0] | 0xAB000000u, a);
        ASSERT_EQ(got, want) << "a " << a << " dA " << da;
      }
    }
  }
}

TEST_F(FastOpsTest, ConstantOverMatchesForEveryOpacityAndDestinationAlpha) {
  std::vector<std::uint32_t> d(256), s(256);
  difftest::Rng rng(0xC0DE);
  for (std::uint32_t i = 0; i < 256; ++i) {
    d[i] = i << 24 | (rng.U32() & 0x00FFFFFFu);
    s[i] = rng.U32();
  }
  const std::uint32_t colour = 0xEE7F00FFu;
  for (std::uint32_t op = 1; op <= 255; ++op) {
    fast::ConstantOver over(op);
    over.SetColour(colour);
    std::vector<std::uint32_t> wantSpan = d, gotSpan = d, wantFill = d, gotFill = d;
    for (std::size_t i = 0; i < d.size(); ++i) {
      BlendOverConstant(wantSpan[i], s[i], op);
      BlendOverConstant(wantFill[i], colour, op);
    }
    over.Span(gotSpan.data(), s.data(), s.size());
    over.Fill(gotFill.data(), gotFill.size());
    ASSERT_EQ(gotSpan, wantSpan) << "op " << op;
    ASSERT_EQ(gotFill, wantFill) << "op " << op;
  }
}
