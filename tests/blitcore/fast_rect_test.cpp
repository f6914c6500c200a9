// The fast rectangle kernels against the plain ones, over random cases from fixed seeds: every
// kernel row, odd widths, clips, source rects reaching past the source, and stretch factors.
#include <cstdint>
#include <string>

#include "modules/blitcore/blit_geometry.h"
#include "modules/blitcore/fast_rect_kernels.h"
#include "modules/blitcore/rect_kernels.h"
#include "tests/blitcore/bg_fixture.h"
#include "tests/blitcore/diff_util.h"

using namespace difftest;

namespace {

// The order and count of the five kinds must match kKindNames and the rng.In(0, 4) cast in
// MakeCase.
enum class Kind { Blt, BltAdd, FillAlpha, FillRect, FillRectAdd };
// Indexed by static_cast<int>(kind) in Describe.
const char* const kKindNames[] = {"Blt", "BltAdd", "FillAlpha", "FillRect", "FillRectAdd"};

// The values sit on both sides of 128 (127, 128, 129) and at both ends (1, 2, 254, 255), with 255
// listed twice for rng.Pick.
const std::uint32_t kOpacities[] = {1, 2, 64, 127, 128, 129, 200, 254, 255, 255};

// One random kernel call. The has* flags decide whether srcRect, size and clip are passed as
// pointers or as null. Their values are generated either way, so Describe can print them.
struct Case {
  Kind kind;
  std::uint8_t dstMode, srcMode;
  std::uint32_t op, colour;
  std::int32_t x, y;
  bool hasSrcRect, hasSize, hasClip;
  KivoRect srcRect, clip;
  KivoSize size;
  AlphaMix mix;
  bool keyed;

  // Optional arguments that are not passed are printed with a "none " prefix, still followed by
  // their values. snprintf truncates anything past the 256-byte buffer.
  std::string Describe() const {
    char text[256];
    std::snprintf(text, sizeof text,
                  "%s dst mode %d src mode %d op %u at (%d, %d) srcRect %s(%d,%d,%d,%d) size %s(%d,%d) "
                  "clip %s(%d,%d,%d,%d) mix %d keyed %d",
                  kKindNames[static_cast<int>(kind)], dstMode, srcMode, op, x, y, hasSrcRect ? "" : "none ",
                  srcRect.x0, srcRect.y0, srcRect.x1, srcRect.y1, hasSize ? "" : "none ", size.cx, size.cy,
                  hasClip ? "" : "none ", clip.x0, clip.y0, clip.x1, clip.y1, static_cast<int>(mix), keyed);
    return text;
  }
};

// A size from the source width: one-to-one, x2, x0.5, a third, or anything.
std::int32_t StretchOf(Rng& rng, std::int32_t n) {
  // Every result is at least 1. For n = 5 the five cases give 5, 10, 2, 1, or anything from 1 to
  // 17. For n = 1 the half and the third both fall back to 1.
  switch (rng.In(0, 4)) {
    case 0: return n;
    case 1: return n * 2;
    case 2: return n / 2 > 0 ? n / 2 : 1;
    case 3: return n / 3 > 0 ? n / 3 : 1;
    default: return rng.In(1, 3 * n + 2);
  }
}

Case MakeCase(Rng& rng, std::int32_t dw, std::int32_t dh, std::int32_t sw, std::int32_t sh) {
  Case c{};
  c.kind = static_cast<Kind>(rng.In(0, 4));
  c.dstMode = static_cast<std::uint8_t>(rng.In(0, 2));
  c.srcMode = static_cast<std::uint8_t>(rng.In(0, 2));
  // The additive kinds override the mode drawn above with 0 or 2, so their destination is never
  // mode 1.
  if (c.kind == Kind::BltAdd || c.kind == Kind::FillRectAdd) c.dstMode = rng.In(0, 1) ? 0 : 2;
  // FillAlpha always gets a source in mode 1 or 2, never mode 0.
  if (c.kind == Kind::FillAlpha) c.srcMode = static_cast<std::uint8_t>(rng.In(1, 2));
  c.op = rng.Pick(kOpacities);
  c.colour = rng.U32();
  // x runs from -sw to dw and y from -sh to dh, so the source can lie wholly outside the
  // destination, overlap an edge or lie inside it.
  c.x = rng.In(-sw, dw);
  c.y = rng.In(-sh, dh);
  c.hasSrcRect = rng.In(0, 2) == 0;
  // Now and then a source rect reaching past the source: the set-up keeps the reads inside.
  const std::int32_t slack = rng.In(0, 3) == 0 ? 3 : 0;
  // x0 stays at or below sw - 1, and x1 at x0 + 1 or above. The source rect is therefore never
  // empty, but with slack it can start up to 3 texels before the source or end 3 past it.
  c.srcRect.x0 = rng.In(-slack, sw - 1);
  c.srcRect.y0 = rng.In(-slack, sh - 1);
  c.srcRect.x1 = rng.In(c.srcRect.x0 + 1, sw + slack);
  c.srcRect.y1 = rng.In(c.srcRect.y0 + 1, sh + slack);
  // The stretch is based on the width actually read: the source rect's width when one is passed,
  // otherwise the whole source.
  const std::int32_t rw = c.hasSrcRect ? c.srcRect.x1 - c.srcRect.x0 : sw;
  const std::int32_t rh = c.hasSrcRect ? c.srcRect.y1 - c.srcRect.y0 : sh;
  c.hasSize = rng.In(0, 1) == 0;
  // Size is always generated but only passed when hasSize is set.
  c.size = {StretchOf(rng, rw), StretchOf(rng, rh)};
  c.hasClip = rng.In(0, 1) == 0;
  // As with the origin, clip x1 may equal x0, which gives an empty clip.
  c.clip.x0 = rng.In(-2, dw - 1);
  c.clip.y0 = rng.In(-2, dh - 1);
  c.clip.x1 = rng.In(c.clip.x0, dw + 2);
  c.clip.y1 = rng.In(c.clip.y0, dh + 2);
  // In(0, 5) below 4 picks mix 0 in four of the six outcomes; otherwise the mix is 1 or 2.
  c.mix = static_cast<AlphaMix>(rng.In(0, 5) < 4 ? 0 : rng.In(1, 2));
  // One case in three uses a colour key.
  c.keyed = rng.In(0, 2) == 0;
  return c;
}

using BltFn = void (*)(IKBg*, IKBg*, std::int32_t, std::int32_t, std::uint32_t, const KivoRect*, const KivoSize*,
                       const KivoRect*);
using GeometryFn = void (*)(IKBg*, IKBg*, const blit::BlitGeometry&, std::uint32_t);
using FillFn = void (*)(IKBg*, std::uint32_t, std::uint32_t, const KivoRect*, const KivoRect*);
using FillAlphaFn = void (*)(IKBg*, IKBg*, const blit::BlitGeometry&, std::uint32_t, std::uint32_t);

// Both sets share these signatures. blt and the two rect fills take raw arguments, while bltAdd
// and fillAlpha take the geometry that Run has already computed.
struct KernelSet {
  BltFn blt;
  GeometryFn bltAdd;
  FillAlphaFn fillAlpha;
  FillFn fillRect, fillRectAdd;
};
const KernelSet kPlain{blit::BltKernel, blit::BltAddKernel, blit::FillAlphaKernel, blit::FillRectKernel,
                       blit::FillRectAddKernel};
const KernelSet kFast{blit::FastBltKernel, blit::FastBltAddKernel, blit::FastFillAlphaKernel,
                      blit::FastFillRectKernel, blit::FastFillRectAddKernel};

// Runs the case the way KivoBg's dispatch does, after its checks.
void Run(const KernelSet& k, const Case& c, ref_ptr<IKBg>& dst, ref_ptr<IKBg>& src) {
  const KivoRect* srcRect = c.hasSrcRect ? &c.srcRect : nullptr;
  const KivoSize* size = c.hasSize ? &c.size : nullptr;
  const KivoRect* clip = c.hasClip ? &c.clip : nullptr;
  blit::BlitGeometry g{};
  // The geometry is computed for every kind but only used by bltAdd and fillAlpha. When it reports
  // nothing to draw, those two kernels are skipped, while Blt and the fills get the raw arguments
  // and handle empty cases themselves.
  const bool drawn = blit::ComputeBlitGeometry(g, *src->GetRect(), *dst->GetRect(), c.x, c.y, srcRect, size, clip);
  switch (c.kind) {
    case Kind::Blt: k.blt(dst.Get(), src.Get(), c.x, c.y, c.op, srcRect, size, clip); break;
    case Kind::BltAdd:
      if (drawn) k.bltAdd(dst.Get(), src.Get(), g, c.op);
      break;
    case Kind::FillAlpha:
      if (drawn) k.fillAlpha(dst.Get(), src.Get(), g, c.colour, c.op);
      break;
    // For the rect fills, srcRect is passed as the rectangle to fill; null means the whole
    // destination.
    case Kind::FillRect: k.fillRect(dst.Get(), c.colour, c.op, srcRect, clip); break;
    case Kind::FillRectAdd: k.fillRectAdd(dst.Get(), c.colour, c.op, srcRect, clip); break;
  }
}

// Draws each case with both kernel sets onto twin images and compares every pixel.
void CompareCases(std::uint64_t seed, int count, std::int32_t maxW, std::int32_t maxH) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    // Both destination and source sizes range from 1 up to the maximum.
    const std::int32_t dw = rng.In(1, maxW), dh = rng.In(1, maxH);
    const std::int32_t sw = rng.In(1, maxW), sh = rng.In(1, maxH);
    const Case c = MakeCase(rng, dw, dh, sw, sh);
    ref_ptr<IKBg> plainDst = bgtest::MakeImage(dw, dh, c.dstMode);
    ref_ptr<IKBg> src = bgtest::MakeImage(sw, sh, c.srcMode);
    Paint(plainDst, rng);
    // The source is painted with the case's alpha mix.
    Paint(src, rng, c.mix);
    // The key is taken from a random pixel of the source (index 0 to sw*sh - 1), so at least one
    // source pixel matches it.
    if (c.keyed) src->SetColorKey(src->GetPixels()[rng.In(0, sw * sh - 1)]);
    // The twin is taken after painting, so both destinations start equal. The same source serves
    // both kernel sets.
    ref_ptr<IKBg> fastDst = Twin(plainDst);
    Run(kPlain, c, plainDst, src);
    Run(kFast, c, fastDst, src);
    // An empty string means every pixel matched.
    const std::string diff = FirstDifference(plainDst, fastDst);
    ASSERT_TRUE(diff.empty()) << "seed " << seed << " case " << i << " (" << dw << "x" << dh << " <- " << sw << "x"
                              << sh << ") " << c.Describe() << ": " << diff;
  }
}

}  // namespace

TEST_F(BgTest, FastRectKernelsMatchPlainOnSmallOddImages) {
  // 3000 cases up to 23x9, so most widths are small and odd.
  ForEachSpanPath([] { CompareCases(0x5EED0001, 3000, 23, 9); });
}

// Rows long enough for the vector loops' steady state and the stretch tables.
TEST_F(BgTest, FastRectKernelsMatchPlainOnWiderImages) {
  ForEachSpanPath([] { CompareCases(0x5EED0002, 200, 150, 12); });
}

TEST_F(BgTest, FastStretchesMatchPlainForWholeFactors) {
  ForEachSpanPath([] {
    // x2 and x0.5 each way, as the game stretches, with and without clips cutting the left edge.
    Rng rng(0x5EED0003);
    // Against the 32x10 source, 64x20 doubles both axes, 16x5 halves both and 64x10 doubles only
    // the width. 31x10 and 33x21 are near whole factors but not whole ones.
    const KivoSize sizes[] = {{64, 20}, {16, 5}, {31, 10}, {64, 10}, {33, 21}};
    // The first clip covers the whole 70x30 destination. The second cuts the left edge at 3, past
    // the drawing origin x = 1. The third keeps a single pixel.
    const KivoRect clips[] = {{0, 0, 70, 30}, {3, 1, 60, 18}, {17, 7, 18, 8}};
    for (std::uint8_t dm : {0, 1})
      for (std::uint8_t sm : {0, 1})
        for (std::uint32_t op : {255u, 128u})
          for (const KivoSize& size : sizes)
            for (const KivoRect& clip : clips) {
              ref_ptr<IKBg> src = bgtest::MakeImage(32, 10, sm);
              ref_ptr<IKBg> plainDst = bgtest::MakeImage(70, 30, dm);
              Paint(src, rng);
              Paint(plainDst, rng);
              ref_ptr<IKBg> fastDst = Twin(plainDst);
              // A null source rect draws the whole source at (1, 2), scaled to size.
              blit::BltKernel(plainDst.Get(), src.Get(), 1, 2, op, nullptr, &size, &clip);
              blit::FastBltKernel(fastDst.Get(), src.Get(), 1, 2, op, nullptr, &size, &clip);
              ASSERT_EQ(FirstDifference(plainDst, fastDst), "")
                  << "modes " << int{dm} << "/" << int{sm} << " op " << op << " size " << size.cx << "x" << size.cy;
            }
  });
}

TEST_F(BgTest, FastOpaqueFillsMatchPlainOnWholeAndCutRows) {
  ForEachSpanPath([] {
    // Whole-width fills long enough to run as one store (odd sizes, the top or bottom rows cut),
    // and clips that cut columns, which go row by row.
    Rng rng(0x5EED0004);
    // The 1x20000 and 7x3001 images give long, narrow runs; 129x131 and 200x100 are wider blocks.
    const KivoSize sizes[] = {{129, 131}, {200, 100}, {7, 3001}, {1, 20000}};
    // The first clip covers everything. The second cuts the top row and the rows from 99 down. The
    // third cuts column 0, which leaves nothing at all on the 1-wide image. The fourth keeps at
    // most a 3x10 box.
    const KivoRect clips[] = {{-5, -5, 20000, 20000}, {0, 1, 20000, 99}, {1, 0, 200, 131}, {0, 50, 3, 60}};
    for (std::uint8_t dm : {0, 1})
      for (const KivoSize& size : sizes)
        for (const KivoRect& clip : clips) {
          ref_ptr<IKBg> plainDst = bgtest::MakeImage(size.cx, size.cy, dm);
          Paint(plainDst, rng);
          ref_ptr<IKBg> fastDst = Twin(plainDst);
          const std::uint32_t colour = rng.U32();
          // A null fill rect fills the whole image, always at opacity 255 here.
          blit::FillRectKernel(plainDst.Get(), colour, 255, nullptr, &clip);
          blit::FastFillRectKernel(fastDst.Get(), colour, 255, nullptr, &clip);
          ASSERT_EQ(FirstDifference(plainDst, fastDst), "") << "mode " << int{dm} << " size " << size.cx << "x" << size.cy
                                                            << " clip " << clip.x0 << "," << clip.y0;
        }
  });
}

TEST_F(BgTest, FastCopiesMatchPlainForWholeRowBlocks) {
  ForEachSpanPath([] {
    // Same-width images copied whole (one block move when long enough), shifted, with clips that
    // keep or cut whole rows, and an image onto itself with and without overlap.
    Rng rng(0x5EED0005);
    const KivoSize sizes[] = {{200, 100}, {129, 131}, {1, 20000}};
    // The vertical shift moves the copy down 7 rows or up 5, so rows fall off the top or bottom.
    const std::int32_t shifts[] = {0, 7, -5};
    const KivoRect clips[] = {{-5, -5, 20000, 20000}, {0, 1, 20000, 90}, {1, 0, 200, 131}};
    for (const KivoSize& size : sizes)
      for (std::int32_t y : shifts)
        for (const KivoRect& clip : clips) {
          // The source and destination are both mode 0 and the same size, so a whole row of one
          // matches a row of the other.
          ref_ptr<IKBg> src = bgtest::MakeImage(size.cx, size.cy, 0);
          ref_ptr<IKBg> plainDst = bgtest::MakeImage(size.cx, size.cy, 0);
          Paint(src, rng);
          Paint(plainDst, rng);
          ref_ptr<IKBg> fastDst = Twin(plainDst);
          blit::BltKernel(plainDst.Get(), src.Get(), 0, y, 255, nullptr, nullptr, &clip);
          blit::FastBltKernel(fastDst.Get(), src.Get(), 0, y, 255, nullptr, nullptr, &clip);
          ASSERT_EQ(FirstDifference(plainDst, fastDst), "") << "size " << size.cx << "x" << size.cy << " at " << y;
        }
    // The source rect is the top half, rows 0 to 99. At y = 100 it lands on rows 100 to 199
    // without overlap. At y = 30 it lands on rows 30 to 129, over its own rows 30 to 99. At y =
    // -30 rows 30 to 99 move up to rows 0 to 69.
    for (std::int32_t y : {100, 30, -30}) {
      ref_ptr<IKBg> plainImg = bgtest::MakeImage(200, 200, 0);
      Paint(plainImg, rng);
      ref_ptr<IKBg> fastImg = Twin(plainImg);
      const KivoRect half{0, 0, 200, 100};
      // One image is both destination and source here.
      blit::BltKernel(plainImg.Get(), plainImg.Get(), 0, y, 255, &half, nullptr, nullptr);
      blit::FastBltKernel(fastImg.Get(), fastImg.Get(), 0, y, 255, &half, nullptr, nullptr);
      ASSERT_EQ(FirstDifference(plainImg, fastImg), "") << "onto itself at " << y;
    }
  });
}
