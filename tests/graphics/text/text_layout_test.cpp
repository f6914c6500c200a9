// The text sprite's layout with 20-px glyphs: wrapping with the line-breaking classes, spreading
// and aligning lines, automatic size, overflow, the width errors, ruby placement, the end
// position, and a walk over random texts at random widths that must always end.
#include <gtest/gtest.h>

#include <random>

#include "tests/graphics/text/text_sprite_fixture.h"

using namespace text_fixture;

namespace {

class TextLayoutTest : public TextSpriteTest {
 protected:
  // penX of each main glyph of line k.
  static std::vector<std::int32_t> PenXOfLine(const KivoTextSprite& t, std::size_t k) {
    std::vector<std::int32_t> out;
    const TextLineRecord& line = t.Lines()[k];
    for (std::size_t i = line.first; i <= line.last; ++i) {
      const TextGlyphRecord& g = t.Glyphs()[i];
      if (!(g.flags & (kGlyphLineBreak | kGlyphRuby))) out.push_back(g.penX);
    }
    return out;
  }
  // The codes on line k.
  static std::vector<std::uint16_t> CodesOfLine(const KivoTextSprite& t, std::size_t k) {
    std::vector<std::uint16_t> out;
    const TextLineRecord& line = t.Lines()[k];
    for (std::size_t i = line.first; i <= line.last; ++i)
      if (!(t.Glyphs()[i].flags & kGlyphLineBreak)) out.push_back(t.Glyphs()[i].code);
    return out;
  }
};

TEST_F(TextLayoutTest, WrapsWithTheLineBreakingClasses) {
  struct Case {
    const char* text;
    bool justify;
    std::vector<const char*> lines;
    std::vector<std::int32_t> firstLinePenX;
    std::int32_t width = 100;
  } cases[] = {
      {"あいうえおか", true, {"あいうえお", "か"}, {0, 20, 40, 60, 80}},
      // "。" may not start a line: it takes "お" along, and the wrapped line is spread.
      {"あいうえお。", true, {"あいうえ", "お。"}, {0, 25, 50, 75}},
      {"あいうえお。", false, {"あいうえ", "お。"}, {0, 20, 40, 60}},
      // extra 25 over four glyphs: step 6, and the remainder 1 goes to every glyph after the first.
      {"あいうえお。", true, {"あいうえ", "お。"}, {0, 27, 53, 79}, 105},
      // Nothing may follow "「" across a line end: it moves down with "か".
      {"あいうえ「か", true, {"あいうえ", "「か"}, {0, 25, 50, 75}},
      // A ruby base is never split.
      {"あいうえ<漢字=かんじ>", true, {"あいうえ", "漢字かんじ"}, {0, 25, 50, 75}},
      // Lines ended by a line break or by the end of the text are not spread.
      {"あいう\nえお", true, {"あいう", "えお"}, {0, 20, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = NewText(c.width, 200);
    t->SetSqueezeLongLines(c.justify);
    ASSERT_EQ(t->SetText(c.text), S_OK);
    ASSERT_EQ(t->Layout(), S_OK);
    ASSERT_EQ(t->Lines().size(), c.lines.size());
    for (std::size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(CodesOfLine(*t, k), Codes(c.lines[k])) << "line " << k;
    EXPECT_EQ(PenXOfLine(*t, 0), c.firstLinePenX);
    EXPECT_EQ(PenXOfLine(*t, 1).front(), 0);
    // The second line sits one line height (20) and gap (10) lower.
    const TextLineRecord& second = t->Lines()[1];
    const std::size_t firstOfSecond = (t->Glyphs()[second.first].flags & kGlyphLineBreak) ? second.first + 1 : second.first;
    EXPECT_EQ(t->Glyphs()[firstOfSecond].box.y0, 30);
  }
}

TEST_F(TextLayoutTest, AlignmentComesFromTheGlyphsAttribute) {
  struct Case {
    std::int32_t align;
    std::vector<std::int32_t> line1, line2;
  } cases[] = {
      {KivoTextAttrib::kAlignLeft, {0, 20, 40}, {0, 20}},
      {KivoTextAttrib::kAlignCentre, {20, 40, 60}, {30, 50}},
      {KivoTextAttrib::kAlignRight, {40, 60, 80}, {60, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    auto t = NewText(100, 200);
    t->SetAlign(c.align);
    ASSERT_EQ(t->SetText("あいう\nえお"), S_OK);
    ASSERT_EQ(t->Layout(), S_OK);
    EXPECT_EQ(PenXOfLine(*t, 0), c.line1);
    EXPECT_EQ(PenXOfLine(*t, 1), c.line2);
    // The box adds the left margin to penX.
    EXPECT_EQ(t->Glyphs()[0].box.x0, c.line1[0]);
  }
}

TEST_F(TextLayoutTest, AutomaticWidthNeverWrapsAndGrowsTheSprite) {
  auto t = NewText(100, 200);
  t->SetMargins(5, 0, 7, 0);
  t->SetAutoSize(true, false);
  ASSERT_EQ(t->SetText("あいうえおかき\nあ"), S_OK);
  ASSERT_EQ(t->Layout(), S_OK);
  EXPECT_EQ(t->Lines().size(), 2u);
  EXPECT_EQ(t->GetSize()[0], 140 + 5 + 7);
  EXPECT_EQ(t->GetSize()[1], 200);
}

TEST_F(TextLayoutTest, OverflowOneLineBeyondTheHeight) {
  struct Case {
    const char* text;
    bool autoHeight;
    bool overflow;
    std::int32_t height;
  } cases[] = {
      {"あ\nい", false, false, 50},  // 20 + 10 + 20 fits exactly
      {"あ\nい\nう", false, true, 50},
      {"あ\nい\nう", true, true, 80},  // reported, and the sprite grows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = NewText(100, 50);
    t->SetAutoSize(false, c.autoHeight);
    ASSERT_EQ(t->SetText(c.text), S_OK);
    ASSERT_EQ(t->Layout(), S_OK);
    EXPECT_EQ(t->IsOverflowing(), c.overflow);
    EXPECT_EQ(t->GetSize()[1], c.height);
  }
}

TEST_F(TextLayoutTest, NoWidthIsReportedAndANegativeWidthPutsEveryGlyphOnItsOwnLine) {
  auto zero = NewText(10, 100);
  zero->SetMargins(5, 0, 5, 0);
  ASSERT_EQ(zero->SetText("あ"), S_OK);
  EXPECT_EQ(zero->Layout(), E_FAIL);
  EXPECT_EQ(BoxesSaying("テキストスプライトの幅が設定されていません"), 1);
  EXPECT_FALSE(zero->Glyphs()[0].placed);

  auto negative = NewText(10, 100);
  negative->SetMargins(20, 0, 20, 0);
  ASSERT_EQ(negative->SetText("あいう"), S_OK);
  ASSERT_EQ(negative->Layout(), S_OK);
  EXPECT_EQ(negative->Lines().size(), 3u);
}

TEST_F(TextLayoutTest, OverlongRunsOverflowTheirLine) {
  // Wider than the box, or without any place to break: the glyphs stay and the line overflows.
  struct Case {
    const char* text;
    std::size_t lines;
  } cases[] = {
      {"W", 1},
      {"あW", 2},
      {"<漢字漢字漢字=かんじ>", 1},
      {"。。。。。。。", 1},
      {"あいうえおかきくけこさしすせそ", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = NewText(45, 100);
    ASSERT_EQ(t->SetText(c.text), S_OK);
    ASSERT_EQ(t->Layout(), S_OK);
    EXPECT_EQ(t->Lines().size(), c.lines) << "at width 45";
    auto narrow = NewText(15, 100);
    ASSERT_EQ(narrow->SetText(c.text), S_OK);
    ASSERT_EQ(narrow->Layout(), S_OK);
  }
}

TEST_F(TextLayoutTest, RubyIsCentredOverItsBaseAndRevealedHalfwayThrough) {
  auto t = NewText(200, 100);
  t->SetMargins(4, 30, 0, 0);
  t->SetTextSpeed(50);
  t->SetBackground(ref_ptr<KivoTextSpriteEffector>(), 250);
  ASSERT_EQ(t->SetText("<漢字=かんじ>"), S_OK);
  ASSERT_EQ(t->Layout(), S_OK);
  const auto& g = t->Glyphs();
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(g[0].box.x0, 4);
  EXPECT_EQ(g[1].box.x0, 24);
  EXPECT_EQ(g[0].revealAt, 0);
  EXPECT_EQ(g[1].revealAt, 50);  // 20 px * 50 / 20
  // B = 44, F = 4, Z = 30: left = penX + 24 - 15.
  const std::int32_t rubyLeft[3] = {9, 19, 29};
  for (int k = 0; k < 3; ++k) {
    const TextGlyphRecord& r = g[2 + k];
    EXPECT_EQ(r.box.x0, rubyLeft[k]);
    EXPECT_EQ(r.box.x1, rubyLeft[k] + 10);
    EXPECT_EQ(r.box.y0, 30 - 8);  // on the top edge of the line
    EXPECT_EQ(r.revealAt, 25);
    EXPECT_TRUE(r.placed);
  }
}

TEST_F(TextLayoutTest, EndPosition) {
  struct Case {
    const char* text;
    std::int32_t width;
    std::int32_t margins[4];
    std::int32_t x, y;
  } cases[] = {
      {"", 200, {5, 3, 0, 0}, 5, 3},           // no lines: the margins
      {"あい", 200, {5, 3, 0, 0}, 40, 3},      // after the text, without the left margin
      {"あいうえ", 110, {0, 0, 10, 0}, 0, 30},  // the right margin counts twice: next line
      {"あ\n", 200, {5, 3, 0, 0}, 5, 33},      // ends with a line break: that empty line
      // Ruby after the last base does not lift the end off the line (the ruby sits at y -5).
      {"あ<漢字=かんじ>", 200, {5, 3, 0, 0}, 60, 3},
      // The base's width and bottom decide the next line, not the ruby's.
      {"あい<うえ=かな>", 110, {0, 0, 10, 0}, 0, 30},
      // Ruby without a base: the line has no main glyph and keeps its last glyph.
      {"あ\n<=かな>", 200, {5, 3, 0, 0}, 0, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = NewText(c.width, 200);
    t->SetMargins(c.margins[0], c.margins[1], c.margins[2], c.margins[3]);
    ASSERT_EQ(t->SetText(c.text), S_OK);
    ASSERT_EQ(t->Layout(), S_OK);
    EXPECT_EQ(t->GetEndPosition()[0], c.x);
    EXPECT_EQ(t->GetEndPosition()[1], c.y);
  }
}

// Random texts of the hard kinds at random widths: the layout always ends, places every glyph
// but the line breaks, and never makes more lines than records + 1.
TEST_F(TextLayoutTest, RandomTextsAtRandomWidthsAlwaysEnd) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const char* pieces[] = {"あ", "。。、", "ー", "「", "」", "（", "<漢字漢字漢字漢字漢字=かんじ>", "<漢=か>", "\n",
                          "ab", "W", "(", "<#ff0000>", "＜＃00ff00＞", "ｧｨ", "亜", "\x81", "<=かな>", "<漢字=>"};
  const std::int32_t widths[] = {-50, 0, 5, 15, 45, 100, 333};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 40);
    for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
    const std::int32_t w = widths[random() % std::size(widths)];
    SCOPED_TRACE("round " + std::to_string(round) + " width " + std::to_string(w));
    auto t = NewText(w, 100);
    t->SetAutoSize(w == 0, random() % 2 == 0);
    ASSERT_EQ(t->SetText(text.c_str()), S_OK);
    ASSERT_EQ(t->Layout(), S_OK);
    std::size_t expectNext = 0;
    for (const TextLineRecord& line : t->Lines()) {
      ASSERT_LE(line.first, line.last);
      ASSERT_LE(line.first, expectNext + 1);
      expectNext = line.last;
    }
    ASSERT_LE(t->Lines().size(), t->Glyphs().size() + 1);
    for (const TextGlyphRecord& g : t->Glyphs()) {
      if (!(g.flags & kGlyphLineBreak)) {
        ASSERT_TRUE(g.placed);
      }
    }
  }
}

}  // namespace
