#pragma once
// FreeType faces at a GDI cell height, cached per (file, pixel size). Only the font backend
// includes this.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/glyph_rasterizer.h"

namespace plat::ft {

struct FaceFile;
class SizedFace;

// A handle on a cached face; the face stays while a handle holds it.
class FtGlyphFace final : public GlyphFace {
 public:
  explicit FtGlyphFace(std::shared_ptr<SizedFace> face);
  ~FtGlyphFace() override;
  const GlyphFaceMetrics& Metrics() const override;
  std::uint32_t Render(std::uint32_t code, GlyphBitmapMetrics* metrics, std::uint32_t bufferSize,
                       void* buffer) override;
  const std::string& Family() const override;

 private:
  std::shared_ptr<SizedFace> face_;
};

// The cached face of the file at the cell height; null when FreeType cannot open it.
std::shared_ptr<SizedFace> OpenSizedFace(const FaceFile& file, std::int32_t height);
void ClearSizedFaces();

// The Unicode scalar of a CP932 code, strictly: 0 when the code page has no such character.
std::uint32_t Cp932CodeToUnicode(std::uint32_t code);

}  // namespace plat::ft
