// The text sprite on the screen: the reveal frame by frame on the fake clock, glyph pictures made
// on first sight, ShowAll, drawing into one picture, characters the font lacks, unknown font sets,
// and one golden frame half revealed.
#include <gtest/gtest.h>

#include "engine/graphics/text/text_sprite_container.h"
#include "tests/graphics/text/text_sprite_fixture.h"

using namespace text_fixture;

namespace {

class TextRevealTest : public TextSpriteTest {
 protected:
  // A revealing text of the 16-px set at (50, 50), attached; fade 250 ms, speed 50.
  ref_ptr<KivoTextSprite> Revealing(const char* text, std::int32_t speed = 50, std::int32_t fadeMs = 250) {
    auto t = NewText(400, 100);
    KivoTextFontInfo info;
    info.Set(kSet16, kRubySet, 0, 10);
    t->SetFontInfo(info);
    t->SetTextSpeed(speed);
    t->SetBackground(ref_ptr<KivoTextSpriteEffector>(), fadeMs);
    t->SetPosition(50, 50, 0);
    EXPECT_EQ(t->SetText(text), S_OK);
    Root()->AddChild(t.Get(), 10);
    return t;
  }
  static KivoTextSpriteContainer* Sprite(KivoTextSprite& t, std::size_t i) { return t.Glyphs()[i].sprite.Get(); }
};

TEST_F(TextRevealTest, CharactersStartAPaceApartAndFadeIn) {
  auto t = Revealing("あいう");
  EXPECT_FALSE(t->IsFullyShown());  // appended, not laid out yet
  // The first frame lays out and starts the clock; then 10 ms a frame.
  for (int e = 0; e <= 400; e += 10) {
    RunFrames(1, e == 0 ? 10 : 10);
    for (std::size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE("e " + std::to_string(e) + " glyph " + std::to_string(k));
      const std::int32_t start = 40 * static_cast<std::int32_t>(k);  // 16 px * 50 / 20
      KivoTextSpriteContainer* s = Sprite(*t, k);
      ASSERT_EQ(t->Glyphs()[k].revealAt, start);
      const bool visible = e >= start;
      ASSERT_EQ(s->IsVisible() != 0, visible);
      // No picture until the glyph is first seen.
      ASSERT_EQ(s->GetImage() != nullptr, visible);
      if (!visible) continue;
      const int alpha = e >= start + 250 ? 255 : (e - start) * 255 / 250;
      ASSERT_EQ(s->GetAlpha(), alpha);
      ASSERT_EQ(s->GetOpacity(), alpha);  // taken over in the same frame
      ASSERT_EQ(t->Glyphs()[k].shown, e >= start + 250);
    }
  }
  EXPECT_TRUE(t->IsFullyShown());
  EXPECT_EQ(t->RevealStart(), 0);
}

TEST_F(TextRevealTest, NoPaceAndNoFadeShowEverythingAtOnce) {
  auto t = Revealing("あい\nう", 0, 0);
  RunFrames(1, 10);
  EXPECT_TRUE(t->IsFullyShown());  // the line break does not count
  for (std::size_t k : {0u, 1u, 3u}) EXPECT_EQ(Sprite(*t, k)->GetOpacity(), 255);
}

TEST_F(TextRevealTest, AppendingDuringTheRevealKeepsTheClock) {
  auto t = Revealing("あい");
  RunFrames(11, 10);  // e = 100
  const std::int32_t start = t->RevealStart();
  ASSERT_NE(start, 0);
  ASSERT_EQ(t->SetText("う"), S_OK);
  EXPECT_FALSE(t->IsFullyShown());
  RunFrames(1, 10);  // e = 110; "う" starts at 80
  EXPECT_EQ(t->RevealStart(), start);
  EXPECT_EQ(t->Glyphs()[2].revealAt, 80);
  EXPECT_EQ(Sprite(*t, 2)->GetAlpha(), 30 * 255 / 250);
}

TEST_F(TextRevealTest, ShowAllFinishesTheReveal) {
  auto t = Revealing("あいうえお", 1000);
  RunFrames(2, 10);
  EXPECT_EQ(Sprite(*t, 4)->GetImage(), nullptr);  // never seen: no picture asked for
  t->ShowAll();
  EXPECT_TRUE(t->IsFullyShown());
  RunFrames(1, 10);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(Sprite(*t, k)->GetOpacity(), 255);
    EXPECT_NE(Sprite(*t, k)->GetImage(), nullptr);
  }
}

TEST_F(TextRevealTest, ARectangleChangeShowsOnTheNextFrame) {
  auto t = Revealing("あ", 0, 0);
  RunFrames(1, 10);
  KivoTextSpriteContainer* s = Sprite(*t, 0);
  EXPECT_EQ(s->GetPosition()[0], 0.0f);
  s->SetRect(KivoRect{7, 9, 23, 25});
  EXPECT_EQ(s->GetPosition()[0], 0.0f);
  RunFrames(1, 10);
  EXPECT_EQ(s->GetPosition()[0], 7.0f);
  EXPECT_EQ(s->GetPosition()[1], 9.0f);
}

TEST_F(TextRevealTest, GlyphsWithAnEffectorAreLeftWhereTheEffectorPutsThem) {
  auto t = NewText(400, 100);
  t->SetMargins(30, 20, 0, 0);
  t->SetBackground(ref_ptr<KivoTextSpriteEffector>(new KivoTextSpriteEffector()), 0);
  ASSERT_EQ(t->SetText("あ"), S_OK);
  t->SetBackground(ref_ptr<KivoTextSpriteEffector>(), 0);
  ASSERT_EQ(t->SetText("い"), S_OK);
  Root()->AddChild(t.Get(), 10);
  RunFrames(1, 10);
  // The effector's glyph keeps its own position and opacity; the plain one takes its box.
  EXPECT_EQ(Sprite(*t, 0)->GetPosition()[0], 0.0f);
  EXPECT_EQ(Sprite(*t, 0)->GetOpacity(), 255);  // a new sprite's own opacity
  EXPECT_EQ(Sprite(*t, 1)->GetPosition()[0], 50.0f);
  EXPECT_EQ(Sprite(*t, 1)->GetPosition()[1], 20.0f);
}

TEST_F(TextRevealTest, RenderToImageDrawsTheWholeTextAndKeepsNoPictures) {
  auto t = NewText(60, 30);
  t->SetTextSpeed(1000);  // the reveal state does not matter
  ASSERT_EQ(t->SetText("あい"), S_OK);
  IKBg* raw = nullptr;
  ASSERT_EQ(t->RenderToImage(&raw), S_OK);
  ref_ptr<IKBg> image = ref_ptr<IKBg>::Adopt(raw);
  std::int32_t w = 0, h = 0;
  image->GetSize(&w, &h);
  EXPECT_EQ(w, 60);
  EXPECT_EQ(h, 30);
  std::uint32_t* const* rows = image->GetRowTable();
  EXPECT_EQ(rows[10][10] >> 24, 0xFFu);  // inside "あ"
  EXPECT_EQ(rows[10][30] >> 24, 0xFFu);  // inside "い"
  EXPECT_EQ(rows[10][50] >> 24, 0u);     // right of the text
  EXPECT_EQ(rows[0][10] >> 24, 0u);      // the glyph picture's clear edge
  for (std::size_t k = 0; k < 2; ++k) EXPECT_FALSE(Sprite(*t, k)->HasChild());

  auto empty = NewText(0, 0);
  raw = reinterpret_cast<IKBg*>(0x1);
  EXPECT_LT(empty->RenderToImage(&raw), 0);  // no size: the picture's failure, out untouched
  EXPECT_EQ(raw, reinterpret_cast<IKBg*>(0x1));
}

TEST_F(TextRevealTest, TextImageIsSizedToTheTextAndTakesPercentLiterally) {
  ref_ptr<IKBg> image = ref_ptr<IKBg>::Adopt(CreateTextImage("%s%%", 5, kMainSet, kRubySet));
  ASSERT_TRUE(image);
  std::int32_t w = 0, h = 0;
  image->GetSize(&w, &h);
  EXPECT_EQ(w, 4 * 10 + 10);  // four 10-px characters
  EXPECT_EQ(h, 20 + 10);
}

TEST_F(TextRevealTest, MissingCharacterIsReportedOnceAndDrawnAsQuestionMark) {
  auto t = NewText(400, 100);
  ASSERT_EQ(t->SetText("亜あ唖"), S_OK);  // neither kanji is in the font
  ASSERT_EQ(t->Glyphs().size(), 3u);
  EXPECT_EQ(BoxesSaying("889F"), 1);
  EXPECT_EQ(BoxesSaying("88A0"), 0);  // later misses of the set go to the debug output
  EXPECT_NE(debug_.find("88A0"), std::string::npos);
  EXPECT_EQ(t->Glyphs()[0].metrics.advance, 20);  // "？"
  ASSERT_EQ(t->Layout(), S_OK);
  EXPECT_EQ(t->Glyphs()[1].box.x0, 20);
  Root()->AddChild(t.Get(), 10);
  RunFrames(1, 10);
  EXPECT_NE(t->Glyphs()[0].sprite->GetImage(), nullptr);
}

TEST_F(TextRevealTest, UnknownFontSetEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto t = NewText(400, 100);
        KivoTextFontInfo info;
        info.Set(kUnknownSet, kRubySet, 0, 10);
        t->SetFontInfo(info);
        t->SetText("あ");
      },
      ::testing::ExitedWithCode(255), "");
}

TEST_F(TextRevealTest, GoldenHalfRevealedWithRubyAndColour) {
  auto t = NewText(300, 120);
  t->SetTextSpeed(50);
  t->SetBackground(ref_ptr<KivoTextSpriteEffector>(), 250);
  t->SetMargins(10, 14, 10, 0);
  t->SetPosition(100, 100, 0);
  ASSERT_EQ(t->SetText("あい<漢字=かんじ>の<#ff8000>仮名\nえお「文章」を表示"), S_OK);
  Root()->AddChild(t.Get(), 10);
  RunFrames(1, 10);
  RunFrames(40, 10);  // 400 ms into a reveal of about 850 ms
  EXPECT_FALSE(t->IsFullyShown());
  ExpectFrame("text/reveal_half");
}

}  // namespace
