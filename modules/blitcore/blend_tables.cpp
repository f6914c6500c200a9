/*
 * Fills the multiply tables and builds weight-table pairs, each cached by its (c, d) key.
 */
#include "modules/blitcore/blend_tables.h"

namespace blit {

std::uint8_t MulTable[256][256];
std::uint8_t InvMulTable[256][256];

void BuildMulTables() {
  for (int r = 0; r < 256; ++r) {
    for (int c = 0; c < 256; ++c) {
      // Example: r 128, c 200 gives 25600 / 255 = 100. InvMulTable gives 200 * 127 / 255 = 99.
      MulTable[r][c] = static_cast<std::uint8_t>(r * c / 255);
      InvMulTable[r][c] = static_cast<std::uint8_t>(c * (255 - r) / 255);
    }
  }
}

const WeightTablePair& WeightTablePair::Require(std::uint32_t c, std::uint32_t d) {
  if (c != keyC || d != keyD) Build(c, d);
  return *this;
}

void WeightTablePair::Build(std::uint32_t c, std::uint32_t d) {
  std::uint32_t incL[3], incH[3], sumL[3] = {0, 0, 0}, sumH[3] = {0, 0, 0};
  for (int ch = 0; ch < 3; ++ch) {
    // Per channel, low steps by d.C and high by the complement of c.C, so entry a holds a * inc /
    // 256. Example: d.C 200 at a 128 gives 25600 / 256 = 100.
    incL[ch] = (d >> (8 * ch)) & 0xFF;
    incH[ch] = 255 - ((c >> (8 * ch)) & 0xFF);
  }
  for (int a = 0; a < 256; ++a) {
    // The extra step at 255 makes the sums exactly 256 increments: the entry becomes (d.C, c.C).
    if (a == 255) {
      for (int ch = 0; ch < 3; ++ch) {
        sumL[ch] += incL[ch];
        sumH[ch] += incH[ch];
      }
    }
    std::uint32_t lo = 0, hi = 0;
    for (int ch = 0; ch < 3; ++ch) {
      lo |= ((sumL[ch] / 256) & 0xFF) << (8 * ch);
      // The high entry is 255 minus the accumulated complement. Example: c.C 55 at a 128 gives 255
      // - 128 * 200 / 256 = 155.
      hi |= (255 - ((sumH[ch] / 256) & 0xFF)) << (8 * ch);
      sumL[ch] += incL[ch];
      sumH[ch] += incH[ch];
    }
    low[a] = lo;
    high[a] = hi;
  }
  keyC = c;
  keyD = d;
}

namespace {
WeightTablePair g_pair1{{}, {}, 0xFFFFFFFFu, 0xFFFFFFFFu};
WeightTablePair g_pair2{{}, {}, 0xFFFFFFFFu, 0xFFFFFFFFu};
}  // namespace

WeightTablePair& WeightPair1() { return g_pair1; }
WeightTablePair& WeightPair2() { return g_pair2; }

}  // namespace blit
