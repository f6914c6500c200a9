#pragma once
// KivoDrawTarget2D: the surface sprites are drawn into. A 32-bit back buffer (an XRGB image over a
// DIB section, so that the display can copy it to the window), a set of dirty rectangles on a
// 16 x 32 grid, and a clear colour.
#include <cstdint>

#include "engine/graphics/core/multi_rects.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/draw_target.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoDrawTarget2D final : public KivoRefObject<IKDrawTarget> {
 public:
  KivoDrawTarget2D();
  ~KivoDrawTarget2D() override = default;

  std::int32_t GetKind() override { return KIVO_DRAW_TARGET_2D; }
  HRESULT SetSize(const std::int32_t* size) override;
  const std::int32_t* GetSize() override { return size_; }
  HRESULT SetClearColor(std::uint32_t color) override;
  HRESULT Clear(const KivoRect* rect) override;
  IKMultiRects* GetDirtyRects() override { return dirty_.Get(); }
  IKBg* GetImage() override { return image_.Get(); }

 private:
  std::int32_t size_[2] = {0, 0};
  std::uint32_t clearColor_ = 0xFF000000;  // opaque black, bytes R, G, B, A
  ref_ptr<KivoMultiRects> dirty_;
  ref_ptr<IKBg> image_;
};
