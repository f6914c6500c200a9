#pragma once
// The rectangle kernels behind Blt, BltAdd, FillAlpha, FillRect and FillRectAdd. The callers have
// already handled null sources, refused destinations and opacity 0; op is the opacity's low byte
// (1 to 255). A destination is ARGB only when its mode byte is 1, a source whenever it is not 0.
#include <cstdint>

#include "engine/interfaces/bg.h"
#include "modules/blitcore/blit_geometry.h"

namespace blit {

void BltKernel(IKBg* dst, IKBg* src, std::int32_t x, std::int32_t y, std::uint32_t op, const KivoRect* srcRect,
               const KivoSize* dstSize, const KivoRect* clip);
// Additive blit onto an XRGB destination over a record already set up.
void BltAddKernel(IKBg* dst, IKBg* src, const BlitGeometry& g, std::uint32_t op);
// Colour laid through an ARGB source's alpha over a record already set up.
void FillAlphaKernel(IKBg* dst, IKBg* src, const BlitGeometry& g, std::uint32_t colour, std::uint32_t op);
void FillRectKernel(IKBg* dst, std::uint32_t colour, std::uint32_t op, const KivoRect* rect, const KivoRect* clip);
// XRGB destinations only.
void FillRectAddKernel(IKBg* dst, std::uint32_t colour, std::uint32_t op, const KivoRect* rect, const KivoRect* clip);

inline bool IsArgbDestination(IKBg* image) { return image->GetAlphaMode() == 1; }
inline bool IsArgbSource(IKBg* image) { return image->GetAlphaMode() != 0; }

}  // namespace blit
