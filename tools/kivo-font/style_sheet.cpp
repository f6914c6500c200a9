/*
 * Renders each font set's version of the text through the font maker, which hands back every glyph
 * already dressed as a picture, together with a box and metrics. LayOut places one set's glyphs on
 * a single line and records the union of the pictures and cells. DrawStyleSheet merges every
 * line's extent into one, so all panels share a size. For each set it then paints a panel on a
 * dark and on a light ground, copies it into the sheet at natural size and kZoom times larger, and
 * finally copies the sheet's pixels out, forced opaque.
 */
#include "tools/kivo-font/style_sheet.h"

#include <algorithm>
#include <climits>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/ref_ptr.h"
#include "platform/sjis.h"

namespace {

constexpr std::int32_t kMargin = 8;
constexpr std::int32_t kPad = 6;  // ground around the text of a panel
constexpr std::int32_t kZoom = 3;
constexpr std::uint32_t kPaper = 0xFFA0A0A0;  // neutral grey between the bands
constexpr std::uint32_t kGrounds[] = {0xFF24222E, 0xFFF2EEE6};  // dark window, light paper
// The pen skips this many pixels for a code with no glyph, leaving a gap where nothing is drawn.
constexpr std::int32_t kMissingAdvance = 8;

struct Placed {
  ref_ptr<IKBg> image;
  std::int32_t x = 0;  // picture's top-left, relative to the line's pen origin and top
  std::int32_t y = 0;
};

struct Line {
  std::vector<Placed> glyphs;
  // The extent starts inverted, so the first Extend sets it outright. A line with no glyph keeps
  // it inverted.
  KivoRect extent{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

void Extend(KivoRect* r, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  r->x0 = std::min(r->x0, x0);
  r->y0 = std::min(r->y0, y0);
  r->x1 = std::max(r->x1, x1);
  r->y1 = std::max(r->y1, y1);
}

// Lays the text out on one line in a set: the glyph cell at the pen, the dressed picture around it.
bool LayOut(IKFontMaker* maker, const GUID& set, const std::string& text, Line* line,
            std::vector<std::uint32_t>* missing) {
  std::int32_t pen = 0;
  bool any = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = sjis::CharLenAt(text, i);
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::uint32_t code = n == 2 ? lead << 8 | static_cast<unsigned char>(text[i + 1]) : lead;
    i += n;
    Placed p;
    KivoRect box{};
    GlyphMetrics m{};
    IKBg* image = nullptr;
    // The picture is placed box.x0 and box.y0 before the pen and the line top. With pen 20 and
    // box.x0 2, it starts at x = 18.
    const HRESULT found = maker->GetFont(code, &set, &image, &box, &m);
    p.image = ref_ptr<IKBg>::Adopt(image);
    if (found < 0 || !p.image) {
      // Codes are listed only once, even when several sets fail to draw the same one.
      if (std::find(missing->begin(), missing->end(), code) == missing->end()) missing->push_back(code);
      pen += kMissingAdvance;
      continue;
    }
    std::int32_t w = 0, h = 0;
    p.image->GetSize(&w, &h);
    p.x = pen - box.x0;
    p.y = -box.y0;
    Extend(&line->extent, p.x, p.y, p.x + w, p.y + h);
    // The cell counts toward the extent too, so a glyph whose advance reaches past its picture
    // still widens the line.
    Extend(&line->extent, pen, 0, pen + m.advance, m.height);
    pen += m.advance;
    line->glyphs.push_back(std::move(p));
    any = true;
  }
  return any;
}

ref_ptr<IKBg> NewPicture(std::int32_t w, std::int32_t h, std::uint32_t fill) {
  ref_ptr<IKBg> bg = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (!bg || bg->Create(w, h, 0, 0) < 0) return ref_ptr<IKBg>();
  bg->FillRect(fill, 255, nullptr, nullptr);
  return bg;
}

}  // namespace

bool DrawStyleSheet(IKFontMaker* maker, const std::vector<GUID>& sets, const std::string& text, GlyphSheet* out) {
  std::vector<Line> lines(sets.size());
  bool any = false;
  KivoRect all{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (!LayOut(maker, sets[i], text, &lines[i], &out->missing)) continue;
    any = true;
    Extend(&all, lines[i].extent.x0, lines[i].extent.y0, lines[i].extent.x1, lines[i].extent.y1);
  }
  if (!any) return false;

  // Every panel has the same size, so the sets line up one under another.
  const std::int32_t pw = all.x1 - all.x0 + kPad * 2;
  // Each panel is the shared extent plus kPad on every side. An extent from x -1 to 99 gives a
  // width of 100 + 12 = 112.
  const std::int32_t ph = all.y1 - all.y0 + kPad * 2;
  // Each band is as tall as the zoomed panel.
  const std::int32_t band = ph * kZoom;
  out->width = kMargin * 3 + pw * (1 + kZoom);
  // Each set takes a dark band and a light band, followed by a margin.
  out->height = kMargin + std::int32_t(sets.size()) * (band * 2 + kMargin);
  ref_ptr<IKBg> sheet = NewPicture(out->width, out->height, kPaper);
  if (!sheet) return false;
  std::int32_t top = kMargin;
  for (const Line& line : lines) {
    for (const std::uint32_t ground : kGrounds) {
      ref_ptr<IKBg> panel = NewPicture(pw, ph, ground);
      if (!panel) return false;
      for (const Placed& g : line.glyphs)
        panel->Blt(g.image.Get(), g.x - all.x0 + kPad, g.y - all.y0 + kPad, 255, nullptr, nullptr, nullptr);
      const KivoRect wholeBand{kMargin, top, out->width - kMargin, top + band};
      // The ground fills the whole band width, including the spare space below the natural-size
      // copy.
      sheet->FillRect(ground, 255, &wholeBand, nullptr);
      sheet->Blt(panel.Get(), kMargin, top, 255, nullptr, nullptr, nullptr);
      const KivoSize zoomed{pw * kZoom, ph * kZoom};
      // Copies the same panel again, passing the kZoom-scaled size for this copy.
      sheet->Blt(panel.Get(), kMargin * 2 + pw, top, 255, nullptr, &zoomed, nullptr);
      top += band;
    }
    top += kMargin;
  }
  const std::uint32_t* pixels = sheet->GetPixels();
  out->pixels.assign(pixels, pixels + std::size_t(out->width) * out->height);
  // Forced opaque, so the PNG shows every pixel whatever alpha the picture holds.
  for (std::uint32_t& p : out->pixels) p |= 0xFF000000u;
  return true;
}
