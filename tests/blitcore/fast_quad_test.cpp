// The fast quad kernels against the plain ones over random quads from fixed seeds: turned,
// zoomed, mirrored and arbitrary corners, source quads reaching past the source, clips, both
// step modes, every kernel row.
#include <cmath>
#include <cstdint>
#include <string>

#include "modules/blitcore/fast_quad_kernels.h"
#include "modules/blitcore/quad_kernels.h"
#include "tests/blitcore/bg_fixture.h"
#include "tests/blitcore/diff_util.h"

using namespace difftest;

namespace {

enum class Kind { BltQuad, BltQuadAdd, FillQuad, FillQuadAdd };

// The list covers the lowest and highest opacities and the midpoint, and 255 is listed twice, so
// full opacity has two of the six entries that rng.Pick chooses from.
const std::uint32_t kOpacities[] = {1, 77, 128, 254, 255, 255};

// Corners are stored in Z order: top-left, top-right, bottom-left, bottom-right. This is the order
// the kernels read them.
struct Quad {
  KivoPoint p[4];
};

// Corners in the order top-left, top-right, bottom-left, bottom-right.
Quad Turned(double cx, double cy, double hw, double hh, double angle) {
  // Each corner offset (dx, dy) is rotated about (cx, cy) as x = cx + dx*c - dy*s and y = cy +
  // dx*s + dy*c, then rounded to the nearest pixel. With angle 0 the corners come out at cx plus
  // or minus hw and cy plus or minus hh.
  const double c = std::cos(angle), s = std::sin(angle);
  // The offsets are listed in the same Z order as Quad, so a turned quad keeps its corner roles.
  const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
  Quad q{};
  for (int i = 0; i < 4; ++i) {
    q.p[i].x = static_cast<std::int32_t>(std::lround(cx + corners[i][0] * c - corners[i][1] * s));
    q.p[i].y = static_cast<std::int32_t>(std::lround(cy + corners[i][0] * s + corners[i][1] * c));
  }
  return q;
}

// Draws 0 to 3. Case 0 gives a turned rectangle and case 1 an upright one. Values 2 and 3 both go
// to default, which gives arbitrary corners.
Quad DestinationQuad(Rng& rng, std::int32_t w, std::int32_t h) {
  switch (rng.In(0, 3)) {
    case 0: {
      // The angle is a whole number of degrees, converted to radians.
      const double angle = rng.In(0, 359) * 3.14159265358979 / 180.0;
      // The centre may lie up to 5 pixels outside the image, and the half sizes run up to the full
      // image size, so the quad can cover the image and reach past it.
      return Turned(rng.In(-5, w + 5), rng.In(-5, h + 5), rng.In(1, w), rng.In(1, h), angle);
    }
    case 1: {  // upright, zoomed, now and then mirrored
      // x1 is always greater than x0 and y1 greater than y0, because at least 1 is added. Sizes up
      // to twice the image test zooming.
      std::int32_t x0 = rng.In(-8, w), y0 = rng.In(-8, h), x1 = x0 + rng.In(1, 2 * w), y1 = y0 + rng.In(1, 2 * h);
      // Swapping x0 and x1 in one case in four puts top-left to the right of top-right, which
      // mirrors the quad horizontally.
      if (rng.In(0, 3) == 0) std::swap(x0, x1);
      return Quad{{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}};
    }
    default: {
      Quad q{};
      // Corners land anywhere within a 10-pixel margin in any order, so the quad may be crossed,
      // concave or degenerate.
      for (KivoPoint& p : q.p) p = {rng.In(-10, w + 10), rng.In(-10, h + 10)};
      return q;
    }
  }
}

// Case 0 puts the far corners at w and h, on the exclusive edge. Case 1 puts them on the last
// texel, at w - 1 and h - 1. The default lets corners reach 4 texels outside the source on each
// side.
Quad SourceQuad(Rng& rng, std::int32_t w, std::int32_t h) {
  switch (rng.In(0, 2)) {
    case 0: return Quad{{{0, 0}, {w, 0}, {0, h}, {w, h}}};
    case 1: return Quad{{{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}};
    default: {
      Quad q{};
      for (KivoPoint& p : q.p) p = {rng.In(-4, w + 4), rng.In(-4, h + 4)};
      return q;
    }
  }
}

// A ternary picks the fast or the plain function, and both get identical arguments. Fills ignore
// src, sq and stepByWidth, and blits ignore colour.
void Run(bool fast, Kind kind, ref_ptr<IKBg>& dst, ref_ptr<IKBg>& src, const Quad& sq, const Quad& dq,
         std::uint32_t op, std::uint32_t colour, const KivoRect* clip, bool stepByWidth) {
  switch (kind) {
    case Kind::BltQuad:
      (fast ? blit::FastBltQuadKernel : blit::BltQuadKernel)(dst.Get(), src.Get(), sq.p, dq.p, op, clip, stepByWidth);
      break;
    case Kind::BltQuadAdd:
      (fast ? blit::FastBltQuadAddKernel : blit::BltQuadAddKernel)(dst.Get(), src.Get(), sq.p, dq.p, op, clip,
                                                                   stepByWidth);
      break;
    case Kind::FillQuad: (fast ? blit::FastFillQuadKernel : blit::FillQuadKernel)(dst.Get(), dq.p, colour, op, clip); break;
    case Kind::FillQuadAdd:
      (fast ? blit::FastFillQuadAddKernel : blit::FillQuadAddKernel)(dst.Get(), dq.p, colour, op, clip);
      break;
  }
}

void CompareQuads(std::uint64_t seed, int count, std::int32_t maxW, std::int32_t maxH) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    const Kind kind = static_cast<Kind>(rng.In(0, 3));
    const bool additive = kind == Kind::BltQuadAdd || kind == Kind::FillQuadAdd;
    // Additive kinds never get destination mode 1. QuadDispatchChecks shows the add kernels' entry
    // points return E_FAIL for a mode 1 (ARGB) destination.
    const std::uint8_t dm = additive ? (rng.In(0, 1) ? 0 : 2) : static_cast<std::uint8_t>(rng.In(0, 2));
    const std::uint8_t sm = static_cast<std::uint8_t>(rng.In(0, 2));
    // Destinations are at least half the maximum size in each direction; sources can be as small
    // as 1x1.
    const std::int32_t dw = rng.In(maxW / 2, maxW), dh = rng.In(maxH / 2, maxH);
    const std::int32_t sw = rng.In(1, maxW), sh = rng.In(1, maxH);
    ref_ptr<IKBg> plainDst = bgtest::MakeImage(dw, dh, dm);
    ref_ptr<IKBg> src = bgtest::MakeImage(sw, sh, sm);
    Paint(plainDst, rng);
    Paint(src, rng);
    // The twin is taken after painting, so both destinations start from the same pixels. The one
    // src is then shared by both runs.
    ref_ptr<IKBg> fastDst = Twin(plainDst);
    const Quad dq = DestinationQuad(rng, dw, dh);
    const Quad sq = SourceQuad(rng, sw, sh);
    const std::uint32_t op = rng.Pick(kOpacities);
    const std::uint32_t colour = rng.U32();
    // x1 and y1 are drawn from at least x0 and y0, so the clip can be empty, start 2 pixels before
    // the image, or end 2 pixels past it.
    KivoRect clipRect{rng.In(-2, dw / 2), rng.In(-2, dh / 2), 0, 0};
    clipRect.x1 = rng.In(clipRect.x0, dw + 2);
    clipRect.y1 = rng.In(clipRect.y0, dh + 2);
    // In half the cases no clip is passed.
    const KivoRect* clip = rng.In(0, 1) ? &clipRect : nullptr;
    // The step-by-width mode is used in one case in four.
    const bool stepByWidth = rng.In(0, 3) == 0;
    // The plain kernel runs first on plainDst and the fast one on fastDst, with the same quads,
    // opacity, colour, clip and step mode.
    Run(false, kind, plainDst, src, sq, dq, op, colour, clip, stepByWidth);
    Run(true, kind, fastDst, src, sq, dq, op, colour, clip, stepByWidth);
    const std::string diff = FirstDifference(plainDst, fastDst);
    // The seed and case index are enough to replay a failing case, and the kind, modes and opacity
    // narrow down which kernel row failed.
    ASSERT_TRUE(diff.empty()) << "seed " << seed << " case " << i << " kind " << static_cast<int>(kind) << " modes "
                              << int{dm} << "/" << int{sm} << " op " << op << ": " << diff;
  }
}

}  // namespace

TEST_F(BgTest, FastQuadKernelsMatchPlainOnSmallImages) {
  // 2500 cases with destinations up to 40x30.
  ForEachSpanPath([] { CompareQuads(0x0AD50001, 2500, 40, 30); });
}

// Spans longer than the texel batch, and a turned full-width picture as the rotate fade draws it.
TEST_F(BgTest, FastQuadKernelsMatchPlainOnWideSpans) {
  ForEachSpanPath([] { CompareQuads(0x0AD50002, 60, 600, 16); });
}
