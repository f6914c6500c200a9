// The text sprite's glyph pictures: one glyph through the font maker (cached, or composed anew
// for a run with its own colours or face), the whole text into one picture, and captions.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "engine/graphics/text/text_sprite.h"
#include "engine/graphics/text/text_sprite_container.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"

namespace {

constexpr std::uint16_t kQuestionFull = 0x8148;  // ？
constexpr std::uint16_t kQuestion = '?';

// Orders GUIDs by their bytes so they can key a std::set.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};
// Font sets a missing character was already reported for with a box.
std::set<GUID, GuidLess>& ReportedSets() {
  static std::set<GUID, GuidLess> sets;
  return sets;
}

// The first miss in a font set goes to SystemError. Later misses in that set go only to the output
// handler, if there is one. The record of reported sets lasts until ForgetReportedMisses clears
// it.
void ReportMiss(const GUID& set, std::uint16_t code) {
  char message[96];
  std::snprintf(message, sizeof message, "KivoTextSprite::RealizeBg フォントにない文字です(%04X)", code);
  if (ReportedSets().insert(set).second) {
    SystemError("%s", message);
    return;
  }
  if (IKOutputHandler* out = GetOutputHandler()) out->Output(message);
}

}  // namespace

void KivoTextSprite::ForgetReportedMisses() { ReportedSets().clear(); }

// A colour or face override for the glyph's kind (ruby or main) composes the glyph anew from the
// set's font and attributes. Without an override the font maker's cached GetFont is used. An
// undefined font set is fatal on both paths. A character the font lacks gives false.
bool KivoTextSprite::TryRealize(const TextGlyphRecord& glyph, std::uint16_t code, IKBg** image, KivoRect* box,
                                GlyphMetrics* metrics) {
  const KivoTextAttrib& A = *glyph.attr.Get();
  const bool ruby = (glyph.flags & kGlyphRuby) != 0;
  const GUID& set = ruby ? A.fontInfo.rubyFontSet : A.fontInfo.mainFontSet;
  const std::uint32_t colourBit = ruby ? KivoTextAttrib::kRubyColor : KivoTextAttrib::kMainColor;
  const std::uint32_t faceBit = ruby ? KivoTextAttrib::kRubyFace : KivoTextAttrib::kMainFace;
  if (A.flags & (colourBit | faceBit)) {
    IKFont* rawFont = nullptr;
    KivoFontAttrib attrib{};
    if (fontMaker_->GetFontSet(&set, &rawFont, &attrib) < 0)
      Fatal("%s", ruby ? "KivoTextSprite::RealizeBg 定義されていないフォントセットです(2)"
                       : "KivoTextSprite::RealizeBg 定義されていないフォントセットです(1)");
    // Adopt takes over the reference that GetFontSet handed out.
    ref_ptr<IKFont> font = ref_ptr<IKFont>::Adopt(rawFont);
    if (A.flags & colourBit) {
      attrib.text1 = ruby ? A.rubyColor1 : A.mainColor1;
      attrib.text2 = ruby ? A.rubyColor2 : A.mainColor2;
      attrib.flags = (attrib.flags & ~0xCu) | 0x3u;
    }
    if (A.flags & faceBit) {
      // With a face override, a font of that face at the override size replaces the set's font. If
      // it cannot be created, the set's font is kept. Any colour override still applies.
      ref_ptr<IKFont> own = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
      if (own) {
        const std::string& face = ruby ? A.fontInfo.rubyFace : A.fontInfo.mainFace;
        own->Create(ruby ? A.rubySize : A.mainSize, face.c_str(), 4);
        font = own;
      }
    }
    if (!font) return false;
    return fontMaker_->MakeGlyph(code, font.Get(), &attrib, image, box, metrics) == S_OK;
  }
  if (fontMaker_->GetFont(code, &set, image, box, metrics) == S_OK) return true;
  IKFont* probe = nullptr;
  KivoFontAttrib unused{};
  if (fontMaker_->GetFontSet(&set, &probe, &unused) < 0)
    Fatal("%s", "KivoTextSprite::RealizeBg 定義されていないフォントセットです(0)");
  if (probe) probe->Release();
  return false;
}

// On a miss the glyph is tried as ？ and then as ?, skipping whichever equals the character itself.
// If neither exists, the box and metrics are zeroed and S_OK is still returned, so the glyph takes
// no space. E_FAIL comes only from a glyph with no attribute.
HRESULT KivoTextSprite::RealizeBg(const TextGlyphRecord& glyph, IKBg** image, KivoRect* box, GlyphMetrics* metrics) {
  if (!glyph.attr) return E_FAIL;
  if (TryRealize(glyph, glyph.code, image, box, metrics)) return S_OK;
  // A character the font lacks (scenario text is outside input): reported, then drawn as the
  // set's question mark, or as nothing.
  const bool ruby = (glyph.flags & kGlyphRuby) != 0;
  ReportMiss(ruby ? glyph.attr->fontInfo.rubyFontSet : glyph.attr->fontInfo.mainFontSet, glyph.code);
  for (std::uint16_t stand : {kQuestionFull, kQuestion})
    if (stand != glyph.code && TryRealize(glyph, stand, image, box, metrics)) return S_OK;
  if (box) *box = KivoRect{0, 0, 0, 0};
  if (metrics) *metrics = GlyphMetrics{0, 0, 0, 0, 0};
  return S_OK;
}

// Lays out first so the size, possibly grown by automatic size, is known, then copies each glyph's
// picture at its box. A container with no child yet builds its sprite only for this copy and
// resets it afterwards.
HRESULT KivoTextSprite::RenderToImage(IKBg** out) {
  if (!out) return E_FAIL;
  ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (!image) return E_FAIL;
  Layout();
  const std::int32_t* size = GetSize();
  const HRESULT hr = image->Create(size ? size[0] : 0, size ? size[1] : 0, 1, 0);
  if (hr < 0) return hr;
  for (TextGlyphRecord& g : glyphs_) {
    if (!g.sprite) continue;
    KivoTextSpriteContainer* s = g.sprite.Get();
    const bool forNow = !s->HasChild();
    if (forNow) s->BuildSprite();
    if (IKBg* picture = s->GetImage()) image->Blt(picture, g.box.x0, g.box.y0, 255, nullptr, nullptr, nullptr);
    if (forNow) s->ResetSprite();
  }
  // The caller receives a reference to the picture through out.
  image.CopyTo(out);
  return hr;
}

// Builds a throwaway sprite with the given margin on all four sides and automatic width and
// height, then renders it. Returns null when rendering fails; otherwise the caller holds the
// returned reference.
IKBg* CreateTextImage(const char* text, std::int32_t margin, const GUID& mainSet, const GUID& rubySet) {
  ref_ptr<KivoTextSprite> sprite(new KivoTextSprite());
  KivoTextFontInfo info;
  info.Set(mainSet, rubySet, 0, 10);
  sprite->SetFontInfo(info);
  sprite->SetMargins(margin, margin, margin, margin);
  sprite->SetAutoSize(true, true);
  sprite->SetText(text ? text : "");
  IKBg* image = nullptr;
  if (sprite->RenderToImage(&image) < 0) return nullptr;
  return image;
}
