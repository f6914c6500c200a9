#pragma once
// A fresh engine with the picture class in-process and the fake glyph source installed: fonts
// made here draw the fake's glyphs, whatever face they ask for.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/font/kivo_font.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/buffer.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blitcore_classes.h"
#include "platform/glyph_rasterizer.h"
#include "tests/support/engine_test.h"

class FakeFontTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterBlitCoreClasses(GetInterfaceMng());
    plat::ClearGlyphFaceCache();
    plat::UseFakeGlyphSource(&fake_);
  }
  void TearDown() override {
    plat::UseFakeGlyphSource(nullptr);
    EngineTest::TearDown();
  }

  // A cell of the given oversampled height with the ascent at 3/4 of it.
  void SetFaceMetrics(std::int32_t height, std::int32_t maxCharWidth) {
    fake_.metrics.height = height;
    fake_.metrics.ascent = height * 3 / 4;
    fake_.metrics.descent = height - fake_.metrics.ascent;
    fake_.metrics.maxCharWidth = maxCharWidth;
  }

  // A glyph whose listed bits (column, row) are set in a w x h black box.
  static plat::FakeGlyph Glyph(std::uint32_t w, std::uint32_t h, std::int32_t originX, std::int32_t originY,
                               std::int16_t advance, const std::vector<std::pair<int, int>>& set) {
    plat::FakeGlyph g;
    g.metrics.blackBoxX = w;
    g.metrics.blackBoxY = h;
    g.metrics.originX = originX;
    g.metrics.originY = originY;
    g.metrics.cellIncX = advance;
    const std::uint32_t pitch = (w + 31) / 32 * 4;
    if (!set.empty()) g.bits.assign(std::size_t{pitch} * h, 0);
    for (auto [c, r] : set) g.bits[std::size_t(r) * pitch + c / 8] |= static_cast<std::uint8_t>(0x80 >> (c % 8));
    return g;
  }
  // Every bit of the black box set.
  static plat::FakeGlyph Solid(std::uint32_t w, std::uint32_t h, std::int32_t originX, std::int32_t originY,
                               std::int16_t advance) {
    std::vector<std::pair<int, int>> all;
    for (std::uint32_t r = 0; r < h; ++r)
      for (std::uint32_t c = 0; c < w; ++c) all.emplace_back(c, r);
    return Glyph(w, h, originX, originY, advance, all);
  }

  ref_ptr<IKFont> NewFont() { return KivoCreate<IKFont>(kivo_id::CLSID_KivoFont); }

  // The coverage bytes of a glyph; empty with *result set on failure.
  static std::vector<std::uint8_t> Alpha(IKFont* font, std::uint32_t code, GlyphMetrics* m = nullptr,
                                         HRESULT* result = nullptr) {
    IKBuffer* buffer = nullptr;
    GlyphMetrics local{};
    const HRESULT hr = font->GetGlyphAlpha(code, &buffer, m ? m : &local);
    if (result) *result = hr;
    if (hr < 0 || !buffer) return {};
    const auto* p = static_cast<const std::uint8_t*>(buffer->GetData());
    std::vector<std::uint8_t> out(p, p + buffer->GetSize());
    buffer->Release();
    return out;
  }

  // A picture whose alpha bytes are the given ones (white), w x h.
  static ref_ptr<IKBg> Picture(std::int32_t w, std::int32_t h, const std::vector<std::uint8_t>& alpha) {
    ref_ptr<IKBg> bg = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    bg->Create(w, h, 1, 0);
    for (std::int32_t i = 0; i < w * h; ++i) bg->GetPixels()[i] = std::uint32_t{alpha[i]} << 24 | 0xFFFFFF;
    return bg;
  }

  plat::FakeGlyphSource fake_;
};
