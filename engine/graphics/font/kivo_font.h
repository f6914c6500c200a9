#pragma once
// KivoFont: the coverage of single characters as 8-bit alpha, from the first source that has the
// code: an image registered for it, a loaded ".ft" file, or the rasterized face drawn k times
// larger in 1 bit and box-filtered down (each of the k x k samples adds 256 / (k * k), clamped
// to 255). Created empty by class id; Create, CreateIndirect and LoadFontFile each begin with
// Reset, so a font is either rasterized or a file font, and loses its registered images when it
// is set up again.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/graphics/font/font_file.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/font.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "platform/glyph_rasterizer.h"

class KivoFont final : public KivoRefObject<IKFont> {
 public:
  KivoFont();
  ~KivoFont() override;

  HRESULT Create(std::int32_t size, const char* face, std::int32_t k) override;
  HRESULT CreateIndirect(std::int32_t size, const KivoLogFont* logFont, std::int32_t k) override;
  HRESULT LoadFontFile(IKStream* stream) override;
  HRESULT LoadFontFileFrom(const char* path) override;
  HRESULT Reset() override;
  const std::int32_t* GetCellSize() override { return cell_; }
  bool CanRasterize(std::uint32_t code) override;
  bool IsGdiFont() override { return !fileLoaded_; }
  const char* GetFaceName() override { return logFont_.faceName; }
  HRESULT SetGlyphImage(std::uint32_t code, IKBg* image, const GlyphMetrics* metrics) override;
  HRESULT BuildFontFile(const char* path, std::int32_t codeSet) override;
  HRESULT GetGlyph(std::uint32_t code, IKBg** image, GlyphMetrics* metrics) override;
  HRESULT GetGlyphAlpha(std::uint32_t code, IKBuffer** alpha, GlyphMetrics* metrics) override;

  // 0 or E_FAIL; any of the outputs may be null.
  HRESULT RenderGlyph(std::uint32_t code, IKBuffer** alpha, IKBg** image, GlyphMetrics* metrics);

 private:
  struct Override {
    GlyphMetrics metrics;
    ref_ptr<IKBg> image;
  };

  HRESULT RenderOverride(const Override& o, IKBuffer** alpha, IKBg** image, GlyphMetrics* metrics);
  HRESULT RenderFromFile(std::uint32_t code, IKBuffer** alpha, IKBg** image, GlyphMetrics* metrics);
  HRESULT RenderRasterized(std::uint32_t code, IKBuffer** alpha, IKBg** image, GlyphMetrics* metrics);
  // Hands out the coverage as a buffer and/or a white picture with it as alpha.
  static HRESULT Deliver(const std::uint8_t* coverage, std::int32_t w, std::int32_t h, IKBuffer** alpha, IKBg** image);

  KivoLogFont logFont_{};
  std::unique_ptr<plat::GlyphFace> face_;
  std::int32_t oversample_ = 4;
  std::int32_t size_ = 0;
  std::int32_t cellWidth_ = 0;
  std::int32_t cell_[2] = {0, 0};  // cell width and size, as GetCellSize hands them out
  std::uint32_t rowBytes_ = 0;
  std::vector<std::uint8_t> workBuffer_;
  KivoFontFile::Contents file_;
  bool fileLoaded_ = false;
  std::map<std::uint16_t, Override> overrides_;
};
