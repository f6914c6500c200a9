/*
 * Builds the fonts the text sprite tests draw with, using no rasterizer. Each font set is a font
 * filled with one inset white glyph picture repeated over a list of codes, registered with the
 * font maker. The main set is then fetched back, given 10-px ASCII and half-width kana plus a
 * 50-px "W", and registered again. SetUp puts the maker into the interface manager under both font
 * IDs, and TearDown detaches every job and clears those two entries before the maker is released.
 */
#include "tests/graphics/text/text_sprite_fixture.h"

#include "engine/graphics/text/line_break_sets.h"
#include "engine/runtime/object/interface_mng.h"

namespace text_fixture {

std::vector<std::uint16_t> Codes(const char* text) { return line_break_sets::Codes(text); }

}  // namespace text_fixture

using namespace text_fixture;

namespace {

// Returns an empty pointer if the picture cannot be made or sized. Otherwise the one-pixel border
// is 0 and the inside is 0xFFFFFFFF, so a 10 x 20 picture is clear on row 0 and column 0 and
// opaque from (1, 1) to (8, 18).
ref_ptr<IKBg> GlyphPicture(std::int32_t w, std::int32_t h) {
  ref_ptr<IKBg> bg = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (!bg || bg->Create(w, h, 1, 0) < 0) return ref_ptr<IKBg>();
  std::uint32_t* const* rows = bg->GetRowTable();
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      rows[y][x] = (x > 0 && y > 0 && x < w - 1 && y < h - 1) ? 0xFFFFFFFFu : 0u;
  return bg;
}

// Inclusive on both ends and skips any code whose low byte is 0x7F, so Range(0x8140, 0x8180)
// leaves out 0x817F. The counter is 32-bit so that to = 0xFFFF still ends the loop.
std::vector<std::uint16_t> Range(std::uint16_t from, std::uint16_t to) {
  std::vector<std::uint16_t> out;
  for (std::uint32_t c = from; c <= to; ++c)
    if ((c & 0xFF) != 0x7F) out.push_back(static_cast<std::uint16_t>(c));
  return out;
}

}  // namespace

void TextSpriteTest::SetUp() {
  ScreenTest::SetUp();
  if (HasFatalFailure()) return;
  // Cleared here because the missing-character test expects its first miss to raise exactly one
  // box.
  KivoTextSprite::ForgetReportedMisses();
  maker_ = KivoCreate<IKFontMaker>(kivo_id::CLSID_KivoFontMaker);
  ASSERT_TRUE(maker_);
  GetInterfaceMng()->SetInstance(kivo_id::IID_FontMaker, maker_.Get());
  GetInterfaceMng()->SetInstance(kivo_id::IID_FontSetRegistry, maker_.Get());

  // Punctuation, hiragana, katakana and a few kanji at 20 px.
  std::vector<std::uint16_t> full = Range(0x8140, 0x81AC);
  for (auto r : {Range(0x829F, 0x82F1), Range(0x8340, 0x8396), Codes("漢字仮名文章表示")})
    full.insert(full.end(), r.begin(), r.end());
  RegisterSet(kMainSet, full, GlyphMetrics{20, 20, 16, 0, 20});
  ref_ptr<IKFont> main;
  // ASCII and half-width kana at 10 px, "W" at 50 px: added to the main set's font.
  IKFont* raw = nullptr;
  KivoFontAttrib attrib{};
  // The main set is taken back as its font and attrib so that narrow glyphs can be added to the
  // same font and re-registered with the attrib it came with.
  ASSERT_EQ(maker_->GetFontSet(&kMainSet, &raw, &attrib), S_OK);
  main = ref_ptr<IKFont>::Adopt(raw);
  const ref_ptr<IKBg> narrow = GlyphPicture(10, 20), wide = GlyphPicture(50, 20);
  const GlyphMetrics narrowM{10, 20, 16, 0, 10}, wideM{50, 20, 16, 0, 50};
  // Every printable ASCII code gets the 10-px picture except 'W', which gets the 50-px picture and
  // metrics.
  for (std::uint16_t c : Range(0x20, 0x7E)) main->SetGlyphImage(c, c == 'W' ? wide.Get() : narrow.Get(), c == 'W' ? &wideM : &narrowM);
  for (std::uint16_t c : Range(0xA1, 0xDF)) main->SetGlyphImage(c, narrow.Get(), &narrowM);
  maker_->RegisterFontSet(&kMainSet, main.Get(), &attrib);

  RegisterSet(kRubySet, full, GlyphMetrics{10, 10, 8, 0, 10});
  RegisterSet(kSet16, Codes("あいうえお"), GlyphMetrics{16, 16, 13, 0, 16});
  RunFrames(1, 0);  // the base counter's first step is 0
}

void TextSpriteTest::TearDown() {
  // Jobs are detached first, while the font maker is still registered, and the two interface
  // entries are cleared before the maker's own reference is dropped.
  if (IKRootJob* root = Root()) root->DetachAllJobs();
  if (IKInterfaceMng* mng = GetInterfaceMng()) {
    mng->SetInstance(kivo_id::IID_FontMaker, nullptr);
    mng->SetInstance(kivo_id::IID_FontSetRegistry, nullptr);
  }
  maker_.Release();
  ScreenTest::TearDown();
}

void TextSpriteTest::RegisterSet(const GUID& id, const std::vector<std::uint16_t>& codes, GlyphMetrics metrics) {
  ref_ptr<IKFont> font = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
  ASSERT_TRUE(font);
  const ref_ptr<IKBg> picture = GlyphPicture(metrics.advance, metrics.height);
  for (std::uint16_t c : codes) font->SetGlyphImage(c, picture.Get(), &metrics);
  KivoFontAttrib attrib;
  attrib.Init();
  attrib.flags = 0x1;
  // Both text colours are opaque white, matching the white glyph pictures.
  attrib.text1 = attrib.text2 = KivoFontColor{255, 255, 255, 255};
  maker_->RegisterFontSet(&id, font.Get(), &attrib);
}

ref_ptr<KivoTextSprite> TextSpriteTest::NewText(std::int32_t w, std::int32_t h) {
  ref_ptr<KivoTextSprite> t(new KivoTextSprite());
  KivoTextFontInfo info;
  info.Set(kMainSet, kRubySet, 0, 10);
  t->SetFontInfo(info);
  // The font info is set and saved as the default before Clear and SetSize, so a cleared sprite
  // starts from the fixture's main and ruby sets.
  t->SaveDefaultAttrib();
  t->Clear();
  t->SetSize(w, h);
  return t;
}

int TextSpriteTest::BoxesSaying(const char* words) const {
  int n = 0;
  // Counts boxes, not occurrences: a box that mentions the words twice adds one.
  for (const CapturedBox& b : boxes_)
    if (b.text.find(words) != std::string::npos) ++n;
  return n;
}
