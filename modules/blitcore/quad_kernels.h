#pragma once
// The quad kernels behind BltQuad, BltQuadAdd, FillQuad and FillQuadAdd. The callers have already
// handled null arguments, refused destinations and opacity 0; op is the opacity's low byte.
#include <cstdint>

#include "engine/interfaces/bg.h"

namespace blit {

void BltQuadKernel(IKBg* dst, IKBg* src, const KivoPoint* srcQuad, const KivoPoint* dstQuad, std::uint32_t op,
                   const KivoRect* clip, bool stepByWidth);
// XRGB destinations only.
void BltQuadAddKernel(IKBg* dst, IKBg* src, const KivoPoint* srcQuad, const KivoPoint* dstQuad, std::uint32_t op,
                      const KivoRect* clip, bool stepByWidth);
void FillQuadKernel(IKBg* dst, const KivoPoint* quad, std::uint32_t colour, std::uint32_t op, const KivoRect* clip);
// XRGB destinations only.
void FillQuadAddKernel(IKBg* dst, const KivoPoint* quad, std::uint32_t colour, std::uint32_t op, const KivoRect* clip);

}  // namespace blit
