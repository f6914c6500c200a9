// The vector span kernels built for AVX2. This file alone is compiled with -mavx2: it includes
// nothing with inline code but the AVX2 operations, so no AVX2 instruction can reach a shared
// inline function that SSE2 callers might pick up.
#include "modules/blitcore/fast_spans_wide.h"

#if !defined(__AVX2__)
#error "fast_spans_avx2.cpp must be compiled with -mavx2"
#endif

#include "modules/blitcore/simd_avx2.h"

namespace blit::fast::avx2 {
#include "modules/blitcore/span_kernels.inc"
}  // namespace blit::fast::avx2
