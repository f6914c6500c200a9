#pragma once
// The multiply tables and the two cached weight-table pairs every kernel blends with.
#include <cstdint>

namespace blit {

// M[r][c] = r * c / 255 and I[r][c] = c * (255 - r) / 255, truncated; filled once at module start.
extern std::uint8_t MulTable[256][256];
extern std::uint8_t InvMulTable[256][256];
void BuildMulTables();

// A pair of weight tables indexed by source alpha: per-channel weights in bytes B, G, R, top 0.
// L[a].C = a * d.C / 256 and H[a].C = 255 - a * (255 - c.C) / 256, with (d.C, c.C) at a = 255.
struct WeightTablePair {
  std::uint32_t low[256];   // RampTableSrc
  std::uint32_t high[256];  // RampTableDst
  std::uint32_t keyC;
  std::uint32_t keyD;

  // Rebuilds only when (c, d) differs from the pair's key.
  const WeightTablePair& Require(std::uint32_t c, std::uint32_t d);
  void Build(std::uint32_t c, std::uint32_t d);
};

// Pair 1 serves the additive blit of ARGB sources, pair 2 the translucent ARGB-onto-XRGB blit.
// The keys start at a value no request (top byte 0) can match.
WeightTablePair& WeightPair1();
WeightTablePair& WeightPair2();

}  // namespace blit
