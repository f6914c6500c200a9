#pragma once
// The fast rectangle kernels: the same contract and the same pixels as rect_kernels.h, which stays
// as their oracle. Rows run through the span loops of fast_spans.h; stretched blits look their
// source columns up in a table made once per blit.
#include <cstdint>

#include "engine/interfaces/bg.h"
#include "modules/blitcore/blit_geometry.h"

namespace blit {

void FastBltKernel(IKBg* dst, IKBg* src, std::int32_t x, std::int32_t y, std::uint32_t op, const KivoRect* srcRect,
                   const KivoSize* dstSize, const KivoRect* clip);
void FastBltAddKernel(IKBg* dst, IKBg* src, const BlitGeometry& g, std::uint32_t op);
void FastFillAlphaKernel(IKBg* dst, IKBg* src, const BlitGeometry& g, std::uint32_t colour, std::uint32_t op);
void FastFillRectKernel(IKBg* dst, std::uint32_t colour, std::uint32_t op, const KivoRect* rect, const KivoRect* clip);
void FastFillRectAddKernel(IKBg* dst, std::uint32_t colour, std::uint32_t op, const KivoRect* rect,
                           const KivoRect* clip);

}  // namespace blit
