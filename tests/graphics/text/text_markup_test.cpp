// The text sprite's markup: runs append, colour tags by the length of their text, ruby tags in
// both forms, the tag errors, control characters, the fixed advance and the literal setter.
#include <gtest/gtest.h>

#include "engine/graphics/text/line_break_sets.h"
#include "tests/graphics/text/text_sprite_fixture.h"

using namespace text_fixture;

namespace {

std::vector<std::uint32_t> FlagsOf(const KivoTextSprite& t) {
  std::vector<std::uint32_t> out;
  for (const TextGlyphRecord& g : t.Glyphs()) out.push_back(g.flags);
  return out;
}

std::vector<std::uint16_t> CodesOf(const KivoTextSprite& t) {
  std::vector<std::uint16_t> out;
  for (const TextGlyphRecord& g : t.Glyphs()) out.push_back(g.code);
  return out;
}

// The fixture supplies NewText, Codes, BoxesSaying and the boxes_ record of shown messages.
class TextMarkupTest : public TextSpriteTest {};

// SetText appends to the existing glyphs: two calls give six glyphs, each printable glyph with its
// own sprite, and only Clear empties the list.
TEST_F(TextMarkupTest, SetTextAppendsAndClearStartsOver) {
  auto t = NewText(200, 100);
  EXPECT_EQ(t->SetText("abc"), S_OK);
  EXPECT_EQ(t->SetText("abc"), S_OK);
  EXPECT_EQ(CodesOf(*t), Codes("abcabc"));
  for (const TextGlyphRecord& g : t->Glyphs()) EXPECT_TRUE(g.sprite);
  t->Clear();
  EXPECT_TRUE(t->Glyphs().empty());
}

// A sprite outside the running tree adds each glyph sprite at once; a long text must not look
// through every earlier glyph for each new one.
TEST_F(TextMarkupTest, LongTextOutsideTheTreeAddsItsGlyphSpritesInLinearTime) {
  // 2400 repetitions of "abc" give 7200 glyphs, and ChildVisits must stay below that count, which
  // a scan over the earlier glyphs for each new one would far exceed.
  auto t = NewText(400, 100);
  std::string text;
  for (int i = 0; i < 2400; ++i) text += "abc";
  ASSERT_EQ(t->SetText(text.c_str()), S_OK);
  ASSERT_EQ(t->Glyphs().size(), 7200u);
  EXPECT_LT(t->JobBase().ChildVisits(), 7200u);
}

// Hex digits are read right-aligned: 6 digits give RGB with alpha FF, 8 give RGBA, and "f00"
// becomes 00 0F 00 with no shorthand expansion. An empty or unreadable text gives white, while 7
// or 9 characters leave the attribute unchanged. Length is counted in bytes, so three full-width
// letters (6 bytes) and four (8 bytes) are both taken as colours, though unreadable ones.
TEST_F(TextMarkupTest, ColourTagsReadByTheLengthOfTheirText) {
  struct Case {
    const char* text;
    bool coloured;
    KivoFontColor colour;
  } cases[] = {
      {"<#ff0000>b", true, {0xFF, 0x00, 0x00, 0xFF}},
      {"<#11223344>b", true, {0x11, 0x22, 0x33, 0x44}},
      {"<#f00>b", true, {0x00, 0x0F, 0x00, 0xFF}},  // right-aligned, no shorthand
      {"<#>b", true, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"<#zz>b", true, {0xFF, 0xFF, 0xFF, 0xFF}},     // unreadable: white
      {"<#abcdefg>b", false, {}},                     // 7 digits: ignored
      {"<#123456789>b", false, {}},                   // 9 digits: ignored
      {"＜＃ff8000＞b", true, {0xFF, 0x80, 0x00, 0xFF}},
      {"<#ｆｆｆ>b", true, {0xFF, 0xFF, 0xFF, 0xFF}},   // 6 bytes, unreadable
      {"<#ｆｆｆｆ>b", true, {0xFF, 0xFF, 0xFF, 0xFF}},  // 8 bytes, unreadable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = NewText(200, 100);
    ASSERT_EQ(t->SetText(c.text), S_OK);
    ASSERT_EQ(t->Glyphs().size(), 1u);
    const KivoTextAttrib& a = *t->Glyphs()[0].attr.Get();
    // A colour tag sets both colour bits and writes the same value into all four colour fields.
    EXPECT_EQ(a.flags & 0x3, c.coloured ? 0x3u : 0u);
    if (!c.coloured) continue;
    for (const KivoFontColor& k : {a.mainColor1, a.mainColor2, a.rubyColor1, a.rubyColor2}) {
      EXPECT_EQ(k.r, c.colour.r);
      EXPECT_EQ(k.g, c.colour.g);
      EXPECT_EQ(k.b, c.colour.b);
      EXPECT_EQ(k.a, c.colour.a);
    }
  }
}

// The colour applies only to the glyphs after its tag, and Clear drops it unless SaveDefaultAttrib
// has stored it first.
TEST_F(TextMarkupTest, ColourAppliesToLaterTextOnlyAndClearDropsIt) {
  auto t = NewText(200, 100);
  ASSERT_EQ(t->SetText("a<#ff0000>b"), S_OK);
  ASSERT_EQ(t->Glyphs().size(), 2u);
  EXPECT_EQ(t->Glyphs()[0].attr->flags & 0x3, 0u);
  EXPECT_EQ(t->Glyphs()[1].attr->flags & 0x3, 0x3u);
  t->Clear();
  EXPECT_EQ(t->CurrentAttrib().flags & 0x3, 0u);
  // Kept as the default, the colour survives Clear.
  t->SetText("<#00ff00>");
  t->SaveDefaultAttrib();
  t->Clear();
  EXPECT_EQ(t->CurrentAttrib().flags & 0x3, 0x3u);
  // Runs without a change of attribute share one record.
  t->SetText("xy");
  t->SetText("z");
  EXPECT_EQ(t->Glyphs()[0].attr.Get(), t->Glyphs()[2].attr.Get());
}

// Ruby glyphs carry 0x10, with 0x20 added on the first and 0x40 on the last, so a single ruby
// glyph has 0x70. Base glyph flags are compared as whole values.
TEST_F(TextMarkupTest, RubyBasesAreUnbreakableAndRubyGlyphsMarked) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> flags;
  } cases[] = {
      {"<漢=かん>", {0x3700, 0x30, 0x50}},
      {"<漢字=かんじ>", {0x2300, 0x1600, 0x30, 0x10, 0x50}},
      {"<漢字＝かな>", {0x2300, 0x1600, 0x30, 0x50}},  // the ASCII form also takes "＝"
      {"＜仮名文＝か＞", {0x2300, 0x3200, 0x1600, 0x70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = NewText(200, 100);
    ASSERT_EQ(t->SetText(c.text), S_OK);
    EXPECT_EQ(FlagsOf(*t), c.flags);
  }
}

// An unknown tag, including "<" followed by a full-width "#", is reported once with the ruby
// message and dropped, and the text goes on with S_OK. An unclosed tag fails with E_FAIL and keeps
// only the glyphs before it. A full-width opener is closed only by the full-width closer, so an
// ASCII ">" does not end it. boxes_ is cleared per case so each count covers one text.
TEST_F(TextMarkupTest, TagErrors) {
  struct Case {
    const char* text;
    HRESULT result;
    const char* glyphs;
    const char* message;
  } cases[] = {
      {"＜漢字＞x", S_OK, "x", "ルビ指定が異常です"},
      {"<b>x", S_OK, "x", "ルビ指定が異常です"},
      {"<＃ff0000>x", S_OK, "x", "ルビ指定が異常です"},  // only «<#» and «＜＃» are colours
      {"ab<cd", E_FAIL, "ab", "タグの閉じ忘れです"},
      {"ab＜cd>", E_FAIL, "ab", "タグの閉じ忘れです"},  // the closer of the tag's own form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    boxes_.clear();
    auto t = NewText(200, 100);
    EXPECT_EQ(t->SetText(c.text), c.result);
    EXPECT_EQ(CodesOf(*t), Codes(c.glyphs));
    EXPECT_EQ(BoxesSaying(c.message), 1);
  }
}

// A handler that takes "<b>" and hands every other tag on.
class BoldHandler final : public KivoRefObject<KivoTextSprite::TagHandler> {
 public:
  // Every tag is recorded, and returning true consumes it; only "<b>" is consumed, and every other
  // tag goes on to the built-in handling.
  bool Invoke(KivoTextSprite*, const char* tag) override {
    seen.push_back(tag);
    return std::string(tag) == "<b>";
  }
  std::vector<std::string> seen;
};

// The handler sees all three tags in order. "<b>" leaves no glyph and no message, the colour tag
// still takes effect, and "＜x＞" alone is reported.
TEST_F(TextMarkupTest, AnInstalledHandlerSeesTagsFirst) {
  auto t = NewText(200, 100);
  ref_ptr<BoldHandler> handler(new BoldHandler());
  t->SetTagHandler(handler.Get());
  ASSERT_EQ(t->SetText("a<b>b<#ff0000>c＜x＞"), S_OK);
  EXPECT_EQ(handler->seen, (std::vector<std::string>{"<b>", "<#ff0000>", "＜x＞"}));
  EXPECT_EQ(CodesOf(*t), Codes("abc"));
  EXPECT_EQ(t->Glyphs()[2].attr->flags & 0x3, 0x3u);  // left to the built-in colour
  EXPECT_EQ(BoxesSaying("ルビ指定が異常です"), 1);    // only "＜x＞"
}

// "\r" and "\t" add no glyph, and "\n" becomes a record with flag 0x1, code 0 and no sprite,
// giving a, b, break, c.
TEST_F(TextMarkupTest, ControlCharactersAndLineBreaks) {
  auto t = NewText(200, 100);
  ASSERT_EQ(t->SetText("a\r\tb\nc"), S_OK);
  ASSERT_EQ(t->Glyphs().size(), 4u);
  const TextGlyphRecord& lf = t->Glyphs()[2];
  EXPECT_EQ(lf.flags, 0x1u);
  EXPECT_EQ(lf.code, 0);
  EXPECT_FALSE(lf.sprite);
  EXPECT_EQ(t->Glyphs()[1].code, 'b');
}

// With a fixed advance of 24, the 20-px glyph is offset by (20 − 24) / 2 = −2 in both shiftX and
// originX. A single-byte code gets half the pitch, 12, with −1. A coloured run keeps its own
// advance of 20 and no shift.
TEST_F(TextMarkupTest, FixedAdvanceCentresUncolouredGlyphs) {
  auto t = NewText(400, 100);
  KivoTextFontInfo info;
  info.Set(kMainSet, kRubySet, 24, 10);
  t->SetFontInfo(info);
  ASSERT_EQ(t->SetText("あa<#ff0000>い"), S_OK);
  ASSERT_EQ(t->Glyphs().size(), 3u);
  const auto& g = t->Glyphs();
  EXPECT_EQ(g[0].metrics.advance, 24);
  EXPECT_EQ(g[0].shiftX, -2);
  EXPECT_EQ(g[0].metrics.originX, -2);
  EXPECT_EQ(g[1].metrics.advance, 12);  // half for a single-byte code
  EXPECT_EQ(g[1].shiftX, -1);
  EXPECT_EQ(g[2].metrics.advance, 20);  // a coloured run loses the fixed pitch
  EXPECT_EQ(g[2].shiftX, 0);
}

// Even unformatted, "%%" becomes one "%", but "%s" and "%n" stay as written. SetTextF formats its
// arguments as usual.
TEST_F(TextMarkupTest, UnformattedTextKeepsPercentSignsLiterally) {
  auto t = NewText(400, 100);
  ASSERT_EQ(t->SetTextUnformatted("100%% %s %n"), S_OK);
  EXPECT_EQ(CodesOf(*t), Codes("100% %s %n"));
  auto f = NewText(400, 100);
  ASSERT_EQ(f->SetTextF("%d%%", 42), S_OK);
  EXPECT_EQ(CodesOf(*f), Codes("42%"));
}

// The default sets are compared code by code with these lists, and no code may be in both the
// no-start and the no-end set.
TEST(LineBreakSets, TheDefaultSetsAreTheKinsokuCodes) {
  const std::vector<std::uint16_t> noStart = {
      0x84AA, 0x849F, 0x815C, 0x8141, 0x8142, 0x8143, 0x8144, 0x8145, 0x8146, 0x8147, 0x8148, 0x8149, 0x814A,
      0x814B, 0x8152, 0x8153, 0x8154, 0x8155, 0x8158, 0x815B, 0x8166, 0x8168, 0x816A, 0x816C, 0x816E, 0x8170,
      0x8172, 0x8174, 0x8176, 0x8178, 0x817A, 0x818B, 0x818C, 0x818D, 0x818E, 0x8191, 0x8193, 0x829F, 0x82A1,
      0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348,
      0x8362, 0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396, 0x21,   0x25,   0x29,   0x2C,   0x2E,   0x3A,
      0x3B,   0x3F,   0x5D,   0x7D,   0xA1,   0xA3,   0xA4,   0xA5,   0xA7,   0xA8,   0xA9,   0xAA,   0xAB,
      0xAC,   0xAD,   0xAE,   0xAF,   0xB0,   0xDE,   0xDF};
  // Checking the count first means a mistake in the expected list itself fails here.
  ASSERT_EQ(noStart.size(), 85u);
  EXPECT_EQ(line_break_sets::NoStart(), noStart);
  const std::vector<std::uint16_t> noEnd = {0x8165, 0x8167, 0x8169, 0x816B, 0x816D, 0x816F, 0x8171,
                                            0x8173, 0x8175, 0x8177, 0x8179, 0x818F, 0x8190, 0x24,
                                            0x28,   0x5B,   0x5C,   0x7B,   0xA2,   0x22};
  EXPECT_EQ(line_break_sets::NoEnd(), noEnd);
  for (std::uint16_t c : noStart) EXPECT_EQ(std::count(noEnd.begin(), noEnd.end(), c), 0) << std::hex << c;
}

}  // namespace
