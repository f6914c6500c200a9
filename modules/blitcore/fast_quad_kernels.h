#pragma once
// The fast quad kernels: the same contract and the same pixels as quad_kernels.h, which stays as
// their oracle. The rasteriser is shared; each span's texels are fetched without a per-pixel
// bounds test (the run of columns whose texels exist is solved for once per span) and blended
// by the span loops of fast_spans.h.
#include <cstdint>

#include "engine/interfaces/bg.h"

namespace blit {

void FastBltQuadKernel(IKBg* dst, IKBg* src, const KivoPoint* srcQuad, const KivoPoint* dstQuad, std::uint32_t op,
                       const KivoRect* clip, bool stepByWidth);
void FastBltQuadAddKernel(IKBg* dst, IKBg* src, const KivoPoint* srcQuad, const KivoPoint* dstQuad, std::uint32_t op,
                          const KivoRect* clip, bool stepByWidth);
void FastFillQuadKernel(IKBg* dst, const KivoPoint* quad, std::uint32_t colour, std::uint32_t op, const KivoRect* clip);
void FastFillQuadAddKernel(IKBg* dst, const KivoPoint* quad, std::uint32_t colour, std::uint32_t op,
                           const KivoRect* clip);

}  // namespace blit
