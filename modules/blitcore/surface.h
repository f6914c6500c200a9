#pragma once
// The view through which the kernels see an image: pixels, bounds, size, pitch and row table,
// built on the stack from the image's accessors (no ownership). The pixel type tag tells the
// kernels whether the top byte is alpha.
#include <cstdint>

#include "engine/interfaces/bg.h"
#include "modules/blitcore/blit_geometry.h"

namespace blit {

struct PixelARGB {
  static constexpr bool kAlpha = true;
};
struct PixelXRGB {
  static constexpr bool kAlpha = false;
};

class SurfaceBase {
 public:
  explicit SurfaceBase(IKBg* image)
      : pixels_(image->GetPixels()), rows_(image->GetRowTable()), bounds_(*image->GetRect()), pitch_(image->GetPitch()) {
    if (!pixels_) bounds_ = {0, 0, 0, 0};
  }
  virtual ~SurfaceBase() = default;

  virtual std::int32_t GetPitch() const = 0;
  virtual const KivoRect& GetBounds() const = 0;
  virtual KivoSize GetSize() const = 0;

  // Row y, which the caller keeps inside the bounds.
  std::uint32_t* Row(std::int64_t y) const { return rows_[y]; }
  bool Contains(std::int64_t x, std::int64_t y) const {
    return x >= 0 && y >= 0 && x < bounds_.x1 && y < bounds_.y1;
  }

  bool ComputeBlitGeometry(BlitGeometry& g, const SurfaceBase& src, std::int32_t x, std::int32_t y,
                           const KivoRect* srcRect, const KivoSize* dstSize, const KivoRect* clip) const {
    return blit::ComputeBlitGeometry(g, src.GetBounds(), GetBounds(), x, y, srcRect, dstSize, clip);
  }

 protected:
  std::uint32_t* pixels_;
  std::uint32_t* const* rows_;
  KivoRect bounds_;
  std::int32_t pitch_;
};

template <class P>
class Surface final : public SurfaceBase {
 public:
  using Pixel = P;
  using SurfaceBase::SurfaceBase;
  std::int32_t GetPitch() const override { return pitch_; }
  const KivoRect& GetBounds() const override { return bounds_; }
  KivoSize GetSize() const override { return {bounds_.x1, bounds_.y1}; }
};

}  // namespace blit
