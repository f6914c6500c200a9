// The vector span kernels built for AVX-512 (F and BW). This file alone is compiled with
// -mavx512f -mavx512bw: it includes nothing with inline code but the AVX-512 operations, so no
// AVX-512 instruction can reach a shared inline function that other callers might pick up.
#include "modules/blitcore/fast_spans_wide.h"

#if !defined(__AVX512F__) || !defined(__AVX512BW__)
#error "fast_spans_avx512.cpp must be compiled with -mavx512f -mavx512bw"
#endif

#include "modules/blitcore/simd_avx512.h"

namespace blit::fast::avx512 {
#include "modules/blitcore/span_kernels.inc"
}  // namespace blit::fast::avx512
