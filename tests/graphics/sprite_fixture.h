#pragma once
// A draw target holding a real dirty set, and the rectangle helpers the sprite tests compare with.
#include <ostream>
#include <vector>

#include "engine/graphics/core/multi_rects.h"
#include "engine/graphics/core/sprite.h"
#include "engine/interfaces/draw_target.h"
#include "engine/runtime/object/ref_ptr.h"
#include "tests/support/engine_test.h"

bool operator==(const KivoRect& a, const KivoRect& b);
std::ostream& operator<<(std::ostream& os, const KivoRect& r);

using Rects = std::vector<KivoRect>;
Rects ResultsOf(IKMultiRects* set);

class FakeTarget final : public KivoRefObject<IKDrawTarget> {
 public:
  FakeTarget();
  std::int32_t GetKind() override { return 1; }
  HRESULT SetSize(const std::int32_t*) override { return S_OK; }
  const std::int32_t* GetSize() override { return size_; }
  HRESULT SetClearColor(std::uint32_t) override { return S_OK; }
  HRESULT Clear(const KivoRect*) override { return S_OK; }
  IKMultiRects* GetDirtyRects() override { return dirty_.Get(); }
  IKBg* GetImage() override { return nullptr; }

 private:
  std::int32_t size_[2] = {800, 600};
  ref_ptr<KivoMultiRects> dirty_;
};

// A multi-rectangle set over the 800 x 600 screen with 16 x 32 cells.
ref_ptr<KivoMultiRects> ScreenRects();

inline ref_ptr<KivoSprite> MakeSprite() { return ref_ptr<KivoSprite>(new KivoSprite()); }
