#pragma once
// Helpers of the differential tests: a seeded generator, pictures with a realistic alpha mix, and
// twin images so that the plain and the fast kernel draw onto identical copies.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "modules/blitcore/fast_spans.h"
#include "tests/blitcore/bg_test_util.h"

namespace difftest {

// Runs f once on each vector path of the spans this build and processor have (SSE2 always on
// x86, AVX2 and AVX-512 where the processor has them; the plain path in builds without SSE2),
// then restores the path the probe chose.
template <class F>
void ForEachSpanPath(F&& f) {
  using blit::fast::SpanPath;
  const SpanPath chosen = blit::fast::ActiveSpanPath();
  for (SpanPath path : {SpanPath::kPlain, SpanPath::kSse2, SpanPath::kAvx2, SpanPath::kAvx512}) {
    if (!blit::fast::ForceSpanPath(path)) continue;
    SCOPED_TRACE(path == SpanPath::kAvx512 ? "AVX-512 spans"
                 : path == SpanPath::kAvx2 ? "AVX2 spans"
                 : path == SpanPath::kSse2 ? "SSE2 spans"
                                           : "plain spans");
    f();
  }
  blit::fast::ForceSpanPath(chosen);
}

// splitmix64: the same sequence on every platform and library.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Next() >> 32); }
  // lo to hi inclusive.
  std::int32_t In(std::int32_t lo, std::int32_t hi) {
    return lo + static_cast<std::int32_t>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Next() % N];
  }

 private:
  std::uint64_t state_;
};

enum class AlphaMix { Mixed, Transparent, Opaque };

// Random colours; top bytes a third 0, a third 255, a third anything (or all 0 / all 255).
inline void Paint(ref_ptr<IKBg>& img, Rng& rng, AlphaMix mix = AlphaMix::Mixed) {
  std::int32_t w = 0, h = 0;
  img->GetSize(&w, &h);
  std::uint32_t* p = img->GetPixels();
  for (std::int64_t i = 0; i < std::int64_t{w} * h; ++i) {
    std::uint32_t v = rng.U32();
    const std::uint32_t pick = mix == AlphaMix::Transparent ? 0 : mix == AlphaMix::Opaque ? 1 : rng.U32() % 3;
    if (pick == 0) v &= 0x00FFFFFFu;
    if (pick == 1) v |= 0xFF000000u;
    p[i] = v;
  }
}

inline ref_ptr<IKBg> Twin(ref_ptr<IKBg>& img) {
  std::int32_t w = 0, h = 0;
  img->GetSize(&w, &h);
  ref_ptr<IKBg> copy = bgtest::MakeImage(w, h, img->GetAlphaMode());
  std::memcpy(copy->GetPixels(), img->GetPixels(), static_cast<std::size_t>(w) * h * 4);
  copy->SetColorKey(img->GetColorKey());
  return copy;
}

// Empty when equal, else where the first difference is.
inline std::string FirstDifference(ref_ptr<IKBg>& want, ref_ptr<IKBg>& got) {
  std::int32_t w = 0, h = 0;
  want->GetSize(&w, &h);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint32_t a = bgtest::At(want, x, y), b = bgtest::At(got, x, y);
      if (a != b) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel (%d, %d): plain %08X, fast %08X", x, y, a, b);
        return text;
      }
    }
  }
  return {};
}

}  // namespace difftest
