/*
 * Draws one line of text onto a Canvas with the engine's fonts. Draw converts UTF-8 to CP932,
 * takes a font cached per face and size from FontFor, and parses the font-set description. It then
 * measures every glyph before drawing any, so a missing character rejects the whole line and
 * nothing is drawn. Glyph bitmaps are then composited pixel by pixel inside the clip rectangle.
 */
#include "tools/kivo-sample/text_drawer.h"

#include <cmath>
#include <vector>

#include "engine/graphics/text/font_set_description.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/sjis.h"
#include "platform/text_codec.h"

namespace sample_gen {

// A failed creation leaves the map slot empty, so the next call for the same face and size tries
// again.
IKFont* TextDrawer::FontFor(const std::string& face, int size) {
  auto& slot = fonts_[{face, size}];
  if (!slot) {
    ref_ptr<IKFont> font = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
    if (!font || FAILED(font->Create(size, face.c_str(), 4))) return nullptr;
    slot = font;
  }
  return slot.Get();
}

bool TextDrawer::Draw(const TextRequest& r, const Clip& clip, Canvas* canvas, std::string* why) {
  const std::string sjis = plat::Utf8ToCp932(r.text);
  // Text that does not survive the round trip back to UTF-8, or that converts to nothing, is
  // refused.
  if (sjis.empty() || plat::Cp932ToUtf8(sjis) != r.text) {
    *why = "text not convertible to CP932: " + r.text;
    return false;
  }
  const std::string face = plat::Utf8ToCp932(r.face);
  IKFont* font = FontFor(face, r.size);
  if (!font) {
    *why = "no face " + r.face;
    return false;
  }
  KivoFontAttrib attrib{};
  if (!ParseFontSetDescription(r.description.c_str(), &attrib)) {
    *why = "bad font-set description " + r.description;
    return false;
  }
  if (!maker_) maker_ = KivoCreate<IKFontMaker>(kivo_id::CLSID_KivoFontMaker);
  if (!maker_) {
    *why = "no font maker";
    return false;
  }
  std::vector<std::uint32_t> codes;
  // A lead byte followed by a trail byte forms one code, so 0x82 then 0xA0 gives 0x82A0. A lead
  // byte at the very end stands alone.
  for (std::size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (sjis::IsLead(b) && i + 1 < sjis.size()) {
      codes.push_back(static_cast<std::uint32_t>(b) << 8 | static_cast<unsigned char>(sjis[i + 1]));
      i += 2;
    } else {
      codes.push_back(b);
      ++i;
    }
  }
  // First pass: checks every glyph and sums the advances needed for alignment, without drawing
  // anything.
  int width = 0;
  std::vector<GlyphMetrics> metrics(codes.size());
  for (std::size_t k = 0; k < codes.size(); ++k) {
    KivoRect box{};
    // A face may claim a code it then has no glyph for (the private-use area): both count as missing.
    if (codes[k] != ' ' &&
        (!font->CanRasterize(codes[k]) || FAILED(maker_->MakeGlyph(codes[k], font, &attrib, nullptr, &box, &metrics[k])))) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%04X", codes[k]);
      *why = std::string("character ") + hex + " is missing from the face " + r.face;
      return false;
    }
    if (codes[k] == ' ' && FAILED(maker_->MakeGlyph(codes[k], font, &attrib, nullptr, &box, &metrics[k]))) {
      *why = "the font maker refused a space";
      return false;
    }
    width += metrics[k].advance;
  }
  // align 0 starts at x, 1 centres on x and 2 ends at x; a width of 120 centred at x 300 starts
  // the pen at 240.
  float pen = r.x - (r.align == 1 ? width / 2.0f : r.align == 2 ? static_cast<float>(width) : 0.0f);
  for (std::size_t k = 0; k < codes.size(); ++k) {
    IKBg* raw = nullptr;
    KivoRect box{};
    GlyphMetrics m{};
    // A glyph without a bitmap still moves the pen by the advance measured in the first pass.
    if (FAILED(maker_->MakeGlyph(codes[k], font, &attrib, &raw, &box, &m)) || !raw) {
      pen += metrics[k].advance;
      continue;
    }
    const ref_ptr<IKBg> glyph = ref_ptr<IKBg>::Adopt(raw);
    std::int32_t gw = 0, gh = 0;
    glyph->GetSize(&gw, &gh);
    const std::uint32_t* const* rows = glyph->GetRowTable();
    const int ox = static_cast<int>(std::lround(pen)) - box.x0;
    const int oy = static_cast<int>(std::lround(r.y)) - box.y0;
    for (int y = 0; y < gh && rows; ++y)
      for (int x = 0; x < gw; ++x) {
        const int cx = ox + x, cy = oy + y;
        if (cx < clip.x0 || cy < clip.y0 || cx >= clip.x1 || cy >= clip.y1) continue;
        const std::uint32_t p = rows[y][x];
        // The row word carries alpha in its top byte. Rotating that byte down gives the RGBA word
        // FromRgbaWord takes, and pixels with zero alpha are skipped.
        if (p >> 24) canvas->Over(cx, cy, FromRgbaWord((p << 8) | (p >> 24)), 1);
      }
    pen += m.advance;
  }
  return true;
}

}  // namespace sample_gen
