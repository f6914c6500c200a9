// GDI semantics over FreeType. A positive GDI height is the cell (the face's Windows ascent plus
// descent), so the em size is scaled down from it; the text metrics are the Windows ascent and
// descent at that scale. Glyphs are loaded hinted for 1-bit output and re-packed from FreeType's
// pitch into GDI's rows of whole 32-bit words; a glyph without contours, or whose bits are all
// clear, is blank (FreeType draws the IPA space as one clear pixel, GDI answers size 0).
#include "platform/freetype/ft_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/freetype/face_match.h"

namespace plat::ft {

class SizedFace {
 public:
  SizedFace(FT_Face face, std::string family) : face_(face), family_(std::move(family)) {}
  ~SizedFace() { FT_Done_Face(face_); }
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;

  bool SetCellHeight(std::int32_t height);
  std::uint32_t Render(std::uint32_t code, GlyphBitmapMetrics* metrics, std::uint32_t bufferSize, void* buffer);
  const GlyphFaceMetrics& Metrics() const { return metrics_; }
  const std::string& Family() const { return family_; }

 private:
  // The glyph drawn in GDI's layout: its size (0 blank, kGlyphError none), metrics and bits.
  std::uint32_t Draw(std::uint32_t code, GlyphBitmapMetrics* metrics, std::vector<std::uint8_t>* bits);

  struct LastGlyph {
    bool valid = false;
    std::uint32_t code = 0;
    std::uint32_t result = 0;
    GlyphBitmapMetrics metrics;
    std::vector<std::uint8_t> bits;
  };

  FT_Face face_;
  LastGlyph last_;
  std::string family_;
  GlyphFaceMetrics metrics_;
};

namespace {

std::mutex g_lock;  // FreeType's library object and the cache are shared

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    return FT_Init_FreeType(&lib) == 0 ? lib : nullptr;
  }();
  return library;
}

using FaceKey = std::tuple<std::string, int, std::int32_t>;
std::map<FaceKey, std::shared_ptr<SizedFace>>& Faces() {
  static auto* faces = new std::map<FaceKey, std::shared_ptr<SizedFace>>();
  return *faces;
}

std::uint32_t GdiPitch(std::uint32_t width) { return (width + 31) / 32 * 4; }

}  // namespace

bool SizedFace::SetCellHeight(std::int32_t height) {
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  double ascent = os2 ? os2->usWinAscent : face_->ascender;
  double descent = os2 ? os2->usWinDescent : -face_->descender;
  if (ascent + descent <= 0) {
    ascent = face_->ascender;
    descent = -face_->descender;
  }
  const double units = face_->units_per_EM;
  if (ascent + descent <= 0 || units <= 0) return false;
  const double scale = height / (ascent + descent);
  const auto ppem = static_cast<FT_UInt>(std::max(1L, std::lround(units * scale)));
  if (FT_Set_Pixel_Sizes(face_, 0, ppem) != 0) return false;
  metrics_.ascent = static_cast<std::int32_t>(std::lround(ascent * scale));
  metrics_.descent = static_cast<std::int32_t>(std::lround(descent * scale));
  metrics_.height = metrics_.ascent + metrics_.descent;
  // Only the work buffer is sized by this: too small would make real glyphs fail, so take the
  // wider of the advance and the bounding box at the larger of the two scales, rounded up.
  const double widest = std::max<double>(face_->max_advance_width, face_->bbox.xMax - face_->bbox.xMin);
  const double drawScale = std::max(scale, ppem / units);
  metrics_.maxCharWidth = static_cast<std::int32_t>(std::ceil(widest * drawScale));
  metrics_.charSet = 128;
  return true;
}

std::uint32_t SizedFace::Render(std::uint32_t code, GlyphBitmapMetrics* metrics, std::uint32_t bufferSize,
                                void* buffer) {
  std::lock_guard<std::mutex> guard(g_lock);
  // The engine asks for the size, then for the bits: the second call copies the first's work.
  if (!last_.valid || last_.code != code) {
    last_.valid = false;
    last_.code = code;
    last_.result = Draw(code, &last_.metrics, &last_.bits);
    last_.valid = true;
  }
  if (last_.result == kGlyphError) return kGlyphError;
  if (metrics) *metrics = last_.metrics;
  if (last_.result == 0 || !buffer) return last_.result;
  if (bufferSize < last_.result) return kGlyphError;
  std::memcpy(buffer, last_.bits.data(), last_.result);
  return last_.result;
}

std::uint32_t SizedFace::Draw(std::uint32_t code, GlyphBitmapMetrics* metrics, std::vector<std::uint8_t>* bits) {
  const std::uint32_t scalar = Cp932CodeToUnicode(code);
  if (scalar == 0) return kGlyphError;
  const FT_UInt index = FT_Get_Char_Index(face_, scalar);
  if (index == 0) return kGlyphError;  // never the .notdef box
  if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return kGlyphError;
  FT_GlyphSlot slot = face_->glyph;
  GlyphBitmapMetrics gm;
  gm.cellIncX = static_cast<std::int16_t>((slot->advance.x + 32) >> 6);
  gm.cellIncY = 0;
  const bool noContours = slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours == 0;
  if (!noContours && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return kGlyphError;
  const FT_Bitmap& bm = slot->bitmap;
  bool ink = false;
  const std::uint32_t rowBytes = (bm.width + 7) / 8;
  if (!noContours && bm.pixel_mode == FT_PIXEL_MODE_MONO) {
    for (unsigned y = 0; y < bm.rows && !ink; ++y) {
      const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
      for (std::uint32_t i = 0; i < rowBytes && !ink; ++i) ink = row[i] != 0;
    }
  }
  gm.blackBoxX = std::max(1u, noContours ? 1u : bm.width);
  gm.blackBoxY = std::max(1u, noContours ? 1u : bm.rows);
  gm.originX = noContours ? 0 : slot->bitmap_left;
  gm.originY = noContours ? 0 : slot->bitmap_top;
  *metrics = gm;
  if (!ink) return 0;
  const std::uint32_t pitch = GdiPitch(bm.width);
  const std::uint64_t size = std::uint64_t{pitch} * bm.rows;
  if (size >= kGlyphError) return kGlyphError;
  bits->assign(size, 0);
  for (unsigned y = 0; y < bm.rows; ++y) {
    std::memcpy(bits->data() + std::size_t{y} * pitch, bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch, rowBytes);
  }
  return static_cast<std::uint32_t>(size);
}

FtGlyphFace::FtGlyphFace(std::shared_ptr<SizedFace> face) : face_(std::move(face)) {}
FtGlyphFace::~FtGlyphFace() = default;
const GlyphFaceMetrics& FtGlyphFace::Metrics() const { return face_->Metrics(); }
std::uint32_t FtGlyphFace::Render(std::uint32_t code, GlyphBitmapMetrics* metrics, std::uint32_t bufferSize,
                                  void* buffer) {
  return face_->Render(code, metrics, bufferSize, buffer);
}
const std::string& FtGlyphFace::Family() const { return face_->Family(); }

std::shared_ptr<SizedFace> OpenSizedFace(const FaceFile& file, std::int32_t height) {
  std::lock_guard<std::mutex> guard(g_lock);
  const FaceKey key{file.path, file.index, height};
  auto found = Faces().find(key);
  if (found != Faces().end()) return found->second;
  FT_Library lib = Library();
  FT_Face face = nullptr;
  if (!lib || FT_New_Face(lib, file.path.c_str(), file.index, &face) != 0) return nullptr;
  auto sized = std::make_shared<SizedFace>(face, file.family);
  if (!sized->SetCellHeight(height)) return nullptr;
  Faces()[key] = sized;
  return sized;
}

void ClearSizedFaces() {
  std::lock_guard<std::mutex> guard(g_lock);
  Faces().clear();
}

std::uint32_t Cp932CodeToUnicode(std::uint32_t code) {
  if (code == 0 || code > 0xFFFF) return 0;
  char in[2];
  std::size_t inLeft = 0;
  if (code < 0x100) {
    in[inLeft++] = static_cast<char>(code);
  } else {
    in[inLeft++] = static_cast<char>(code >> 8);
    in[inLeft++] = static_cast<char>(code & 0xFF);
  }
  static std::mutex lock;
  static iconv_t cd = iconv_open("UTF-32LE", "CP932");
  std::lock_guard<std::mutex> guard(lock);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  unsigned char out[8] = {};
  char* src = in;
  char* dst = reinterpret_cast<char*>(out);
  std::size_t outLeft = sizeof out;
  const std::size_t inSize = inLeft;
  // Strict: every input byte must go into exactly one character; anything else is unconvertible.
  if (iconv(cd, &src, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
      sizeof out - outLeft != 4 || src != in + inSize) {
    return 0;
  }
  return std::uint32_t{out[0]} | std::uint32_t{out[1]} << 8 | std::uint32_t{out[2]} << 16 | std::uint32_t{out[3]} << 24;
}

}  // namespace plat::ft
