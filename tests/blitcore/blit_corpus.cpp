/*
 * Runs a fixed sequence of blits, additive blits, alpha fills, rectangle fills and quad fills onto
 * freshly created images. It covers every pairing of destination mode, source mode and opacity
 * from {0, 1, 2} × {0, 1, 2} × {255, 128, 3}. Both images of each pairing get seeded pseudo-random
 * content. Each destination's final pixels are appended to one vector. Since the seeds and calls
 * are fixed, the output depends only on the KivoBg implementation that creates and draws the
 * images.
 */
#include "tests/blitcore/blit_corpus.h"

#include "tests/blitcore/bg_test_util.h"

namespace {

// Deterministic content with a mix of transparent, opaque and partial alpha.
void FillPattern(ref_ptr<IKBg>& img, std::uint32_t seed) {
  // The image is filled row by row through Put, so the row table decides the layout.
  std::int32_t w = 0, h = 0;
  img->GetSize(&w, &h);
  std::uint32_t state = seed;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      // A linear congruential step gives the same picture for the same seed on every run and
      // platform.
      state = state * 1664525u + 1013904223u;
      std::uint32_t v = state;
      // Pick 0 makes the pixel transparent and 1 makes it opaque, while 2 and 3 keep a random
      // alpha, giving roughly a quarter, a quarter and a half.
      const std::uint32_t pick = (state >> 8) % 4;
      if (pick == 0) v &= 0x00FFFFFFu;
      if (pick == 1) v |= 0xFF000000u;
      bgtest::Put(img, x, y, v);
    }
  }
}

}  // namespace

std::vector<std::uint32_t> RunBlitCorpus() {
  std::vector<std::uint32_t> out;
  const std::uint8_t modes[] = {0, 1, 2};
  const std::uint32_t opacities[] = {255, 128, 3};
  const KivoSize stretch{37, 23}, shrink{9, 7};
  const KivoRect clip{3, 2, 40, 30};
  const KivoRect part{2, 1, 19, 15};
  const KivoPoint quad[4] = {{20, -3}, {45, 12}, {5, 22}, {31, 38}};
  const KivoPoint srcQuad[4] = {{0, 0}, {20, 0}, {0, 16}, {20, 16}};
  // Each image takes the next seed, so no two images share content, yet every run repeats.
  std::uint32_t seed = 1;
  for (std::uint8_t dm : modes) {
    for (std::uint8_t sm : modes) {
      for (std::uint32_t op : opacities) {
        ref_ptr<IKBg> dst = bgtest::MakeImage(48, 40, dm);
        ref_ptr<IKBg> src = bgtest::MakeImage(21, 17, sm);
        FillPattern(dst, seed++);
        FillPattern(src, seed++);
        // Null part, stretch and clip draw the whole source at its own size.
        dst->Blt(src.Get(), 1, 2, op, nullptr, nullptr, nullptr);
        dst->Blt(src.Get(), -4, 20, op, &part, nullptr, &clip);
        dst->Blt(src.Get(), 5, 3, op, nullptr, &stretch, &clip);
        dst->Blt(src.Get(), 30, 25, op, &part, &shrink, nullptr);
        dst->BltAdd(src.Get(), 10, 10, op, nullptr, &stretch, nullptr);
        // The colour key is taken from a source pixel, so the keyed add skips pixels of that
        // value. The key is then set to 0xFFFFFFFF for the remaining calls.
        src->SetColorKey(bgtest::At(src, 3, 3));
        dst->BltAdd(src.Get(), 2, 2, op, nullptr, nullptr, nullptr);
        src->SetColorKey(0xFFFFFFFFu);
        dst->FillAlpha(src.Get(), 6, 6, 0x336699u, op, nullptr, &stretch, nullptr);
        dst->FillRect(0x80C040u, op, &part, nullptr);
        dst->FillRectAdd(0x102030u, op, nullptr, &clip);
        dst->BltQuad(src.Get(), srcQuad, quad, op, nullptr, 0);
        dst->BltQuadAdd(src.Get(), srcQuad, quad, op, &clip, 1);
        dst->FillQuad(quad, 0x20A0E0u, op, &clip);
        dst->FillQuadAdd(quad, 0x050505u, op, nullptr);
        // Each pairing adds 48 × 40 = 1920 values, so 27 pairings give 51840 values in all.
        const std::vector<std::uint32_t> px = bgtest::Pixels(dst);
        out.insert(out.end(), px.begin(), px.end());
      }
    }
  }
  return out;
}
