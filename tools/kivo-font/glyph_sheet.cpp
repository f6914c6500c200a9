/*
 * Draws a CP932 string into a 32-bit pixel sheet in two passes. The first pass asks the font for
 * each character's coverage bytes and metrics, notes the codes it cannot draw, and sums the line's
 * total advance and tallest height. The second pass sizes the sheet from those totals and paints
 * each glyph twice: at natural size along the top strip, and magnified by kZoom below it. Canvas
 * clips every write to the sheet, so coordinates outside it are dropped.
 */
#include "tools/kivo-font/glyph_sheet.h"

#include <algorithm>

#include "engine/interfaces/buffer.h"
#include "platform/sjis.h"

namespace {

// The sheet has two margins across its width and three down its height: above the natural row,
// between the rows, and below the zoomed row.
constexpr std::int32_t kMargin = 8;
constexpr std::int32_t kZoom = 4;
// Colours are 0xAARRGGBB, as GlyphSheet.pixels stores them, and all are opaque.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kCell = 0xFF80A0FF;
constexpr std::uint32_t kBaseline = 0xFFE04040;
constexpr std::uint32_t kMissing = 0xFFFF0000;

// Coverage is copied out of the font's buffer as advance x height bytes, row by row.
struct Drawn {
  GlyphMetrics m{};
  std::vector<std::uint8_t> alpha;  // empty: missing
};

class Canvas {
 public:
  Canvas(GlyphSheet* s) : s_(s) {}
  // Overwrites the pixel with colour c, unlike Ink, which darkens it.
  void Put(std::int32_t x, std::int32_t y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < s_->width && y < s_->height) s_->pixels[std::size_t(y) * s_->width + x] = c;
  }
  // Black ink of coverage a over what is there.
  void Ink(std::int32_t x, std::int32_t y, std::uint8_t a) {
    if (x < 0 || y < 0 || x >= s_->width || y >= s_->height || a == 0) return;
    std::uint32_t& p = s_->pixels[std::size_t(y) * s_->width + x];
    // Each channel is scaled by (255 - a) / 255, so a = 255 gives black and a = 128 turns a white
    // 255 into 255 * 127 / 255 = 127. Alpha is forced to opaque.
    auto mix = [a](std::uint32_t v) { return v * (255u - a) / 255u; };
    p = 0xFF000000u | mix(p >> 16 & 0xFF) << 16 | mix(p >> 8 & 0xFF) << 8 | mix(p & 0xFF);
  }
  // Outlines the half-open box [x0, x1) x [y0, y1), so its edges sit at rows y0 and y1 - 1 and at
  // columns x0 and x1 - 1.
  void Frame(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t c) {
    for (std::int32_t x = x0; x < x1; ++x) {
      Put(x, y0, c);
      Put(x, y1 - 1, c);
    }
    for (std::int32_t y = y0; y < y1; ++y) {
      Put(x0, y, c);
      Put(x1 - 1, y, c);
    }
  }

 private:
  GlyphSheet* s_;
};

}  // namespace

bool DrawGlyphSheet(IKFont* font, const std::string& text, GlyphSheet* out) {
  std::vector<Drawn> glyphs;
  std::int32_t lineW = 0;
  std::int32_t lineH = 1;
  bool any = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = sjis::CharLenAt(text, i);
    const auto lead = static_cast<unsigned char>(text[i]);
    // A two-byte character becomes lead << 8 | trail, so the bytes 0x82 0xA0 give the code 0x82A0.
    const std::uint32_t code = n == 2 ? lead << 8 | static_cast<unsigned char>(text[i + 1]) : lead;
    i += n;
    Drawn d;
    IKBuffer* alpha = nullptr;
    // A glyph is kept only if the call succeeds and the buffer holds exactly advance * height
    // bytes. Otherwise the code counts as missing. A returned buffer is released either way.
    if (font->GetGlyphAlpha(code, &alpha, &d.m) >= 0 && alpha) {
      const auto* p = static_cast<const std::uint8_t*>(alpha->GetData());
      if (d.m.advance > 0 && d.m.height > 0 && alpha->GetSize() == std::uint32_t(d.m.advance) * std::uint32_t(d.m.height)) {
        d.alpha.assign(p, p + alpha->GetSize());
      }
      alpha->Release();
    }
    if (!d.alpha.empty()) {
      any = true;
    } else {
      out->missing.push_back(code);
      // A placeholder's advance is half the height reached so far, but at least 4. A missing first
      // character gets 4; after a 24-high glyph it gets 12. Its height is set once the loop ends.
      d.m = {static_cast<std::int16_t>(std::max(lineH / 2, 4)), 0, 0, 0, 0};
    }
    lineW += d.m.advance;
    lineH = std::max<std::int32_t>(lineH, d.m.height);
    glyphs.push_back(std::move(d));
  }
  // Returns before the size and pixels are set, but out->missing already lists every code.
  if (!any) return false;
  for (Drawn& d : glyphs) {
    // Only now is lineH final, so each placeholder is given the full line height and its frames
    // line up with the drawn cells.
    if (d.alpha.empty()) d.m.height = static_cast<std::int16_t>(lineH);
  }
  // With lineW 40 and lineH 16, the sheet is 16 + 160 = 176 wide and 24 + 80 = 104 high.
  out->width = kMargin * 2 + lineW * kZoom;
  out->height = kMargin * 3 + lineH * (1 + kZoom);
  out->pixels.assign(std::size_t(out->width) * out->height, kWhite);
  Canvas canvas(out);
  std::int32_t pen = 0;
  const std::int32_t zoomTop = kMargin * 2 + lineH;
  for (const Drawn& d : glyphs) {
    const std::int32_t w = d.m.advance;
    const std::int32_t h = d.m.height;
    const std::int32_t zx = kMargin + pen * kZoom;
    if (d.alpha.empty()) {
      canvas.Frame(kMargin + pen, kMargin, kMargin + pen + w, kMargin + h, kMissing);
      canvas.Frame(zx, zoomTop, zx + w * kZoom, zoomTop + h * kZoom, kMissing);
    } else {
      canvas.Frame(zx, zoomTop, zx + w * kZoom, zoomTop + h * kZoom, kCell);
      // The baseline is drawn ascent font pixels below the cell's top, scaled up to the zoomed
      // view.
      for (std::int32_t x = zx; x < zx + w * kZoom; ++x) canvas.Put(x, zoomTop + d.m.ascent * kZoom, kBaseline);
      for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
          const std::uint8_t a = d.alpha[std::size_t(y) * w + x];
          canvas.Ink(kMargin + pen + x, kMargin + y, a);
          for (std::int32_t sy = 0; sy < kZoom; ++sy)
            for (std::int32_t sx = 0; sx < kZoom; ++sx) canvas.Ink(zx + x * kZoom + sx, zoomTop + y * kZoom + sy, a);
        }
      }
    }
    // The pen counts in font pixels. Zoomed positions come from multiplying it by kZoom.
    pen += w;
  }
  return true;
}
