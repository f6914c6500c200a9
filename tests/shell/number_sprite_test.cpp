// The number sprite with a recording digit class: layout by alignment, pitch and gap, the
// separators, the bounds, and counting one step at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/core/sprite_forward.h"
#include "engine/runtime/object/ref_count.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/number_sprite.h"
#include "tests/support/game_test.h"

namespace {

// Records what NumberSprite asks of each digit: the picture and cell size, whether it is shown,
// the last digit set, and how many times one was set; busy can be switched by the test.
class FakeDigit final : public KivoSpriteForward<IKDigitSprite> {
 public:
  HRESULT SetDigitImage(const char* name, std::int32_t w, std::int32_t h) override {
    picture = std::string(name) + " " + std::to_string(w) + "x" + std::to_string(h);
    return S_OK;
  }
  HRESULT SetShown(bool s) override {
    shown = s;
    return S_OK;
  }
  HRESULT SetDigit(std::int32_t d) override {
    digit = d;
    ++sets;
    return S_OK;
  }
  // Counted in sets too, so the count covers both ways NumberSprite changes a digit.
  HRESULT ChangeDigit(std::int32_t d, bool, bool s) override {
    digit = d;
    shown = s;
    ++sets;
    return S_OK;
  }
  bool IsBusy() override { return busy; }

  std::string picture;
  bool shown = false, busy = false;
  int digit = -1, sets = 0;
};

class FakeDigitFactory final : public KivoPlainRefObject<IKDigitFactory> {
 public:
  // Returned with a reference already added for the caller; made counts how many digits the number
  // created.
  IKDigitSprite* CreateDigit() override {
    auto* d = new FakeDigit();
    d->AddRef();
    ++made;
    return d;
  }
  int made = 0;
};

// A digit that shows one cell of its strip, as the game's digits do.
class StripDigit final : public KivoSpriteForward<IKDigitSprite> {
 public:
  // Shows its digit by selecting that cell of the strip in a child sprite, which the destructor
  // takes out of the tree.
  StripDigit() : cell_(CreateSpriteBg()) { AddChild(cell_.Get(), 0); }
  ~StripDigit() override { cell_->Detach(); }
  HRESULT SetDigitImage(const char* name, std::int32_t, std::int32_t) override {
    return cell_->SetImage(LoadImage(name, 5).Get());
  }
  HRESULT SetShown(bool s) override { return SetVisible(s); }
  HRESULT SetDigit(std::int32_t d) override { return cell_->SelectCell(d); }
  HRESULT ChangeDigit(std::int32_t d, bool, bool s) override {
    SetVisible(s);
    return cell_->SelectCell(d);
  }
  bool IsBusy() override { return false; }

 private:
  ref_ptr<IKSpriteBg> cell_;
};

class StripDigitFactory final : public KivoPlainRefObject<IKDigitFactory> {
 public:
  IKDigitSprite* CreateDigit() override {
    auto* d = new StripDigit();
    d->AddRef();
    return d;
  }
};

class NumberSpriteTest : public GameTest {
 protected:
  // A number 100 px wide with pitch 10 and gap 6 in cells of 8 x 12.
  ref_ptr<NumberSprite> Make() {
    // Kept in the fixture so TearDown can release it before GameTest's own teardown.
    factory_ = ref_ptr<FakeDigitFactory>(new FakeDigitFactory());
    ref_ptr<NumberSprite> n(new NumberSprite(factory_.Get(), "dig.lyr", 8, 12));
    n->SetSize(100, 12);
    n->SetSpacing(10, 6);
    Root()->AddChild(n.Get(), 0);
    return n;
  }
  void TearDown() override {
    factory_.Release();
    GameTest::TearDown();
  }
  static FakeDigit* Digit(NumberSprite* n, int i) { return static_cast<FakeDigit*>(n->GetDigitObject(i)); }
  static std::string Shown(NumberSprite* n) {
    std::string s;
    // Walks from the highest index down because index 0 is the ones digit; hidden digits are
    // skipped, so "42" means digits 1 and 0 show 4 and 2.
    for (int i = n->GetDigitObjectCount() - 1; i >= 0; --i)
      if (Digit(n, i)->shown) s += static_cast<char>('0' + Digit(n, i)->digit);
    return s;
  }
  // Values seen frame by frame until the counting ends, each with the time since the last change.
  std::vector<std::int64_t> Count(NumberSprite* n, std::vector<int>* gaps = nullptr) {
    std::vector<std::int64_t> values;
    int since = 0;
    // Stops after 200 frames or once nothing remains, but always runs at least 2 frames; each
    // frame is taken as 16 ms when measuring the time between changes.
    for (int f = 0; f < 200 && (n->GetRemaining() != 0 || f < 2); ++f) {
      const std::int64_t before = n->GetValue();
      Frame();
      since += 16;
      if (n->GetValue() != before) {
        values.push_back(n->GetValue());
        if (gaps) gaps->push_back(since);
        since = 0;
      }
    }
    return values;
  }
  ref_ptr<FakeDigitFactory> factory_;
};

TEST_F(NumberSpriteTest, ZeroShowsOneDigitAndTheSameValueChangesNothing) {
  ref_ptr<NumberSprite> n = Make();
  n->SetValue(0, false);
  ASSERT_EQ(n->GetDigitObjectCount(), 1);
  EXPECT_EQ(Shown(n.Get()), "0");
  EXPECT_EQ(Digit(n.Get(), 0)->picture, "dig.lyr 8x12");
  n->SetValue(0, false);
  n->SetValue(-7, false);  // raised to the minimum 0
  // -7 is raised to 0, which equals the value already shown, so the ones digit is not set again;
  // only 42 below adds a second set.
  EXPECT_EQ(Digit(n.Get(), 0)->sets, 1);
  n->SetValue(42, false);
  n->SetValue(42, false);
  EXPECT_EQ(Digit(n.Get(), 0)->sets, 2);
  EXPECT_EQ(Shown(n.Get()), "42");
}

TEST_F(NumberSpriteTest, DigitsSitByAlignmentPitchAndGap) {
  // Alignment 0 right-aligns at 100 - 10 = 90, each digit 10 further left, with the gap of 6
  // before the fourth (70 - 10 - 6 = 54). Alignment 1 starts at the width of three pitches and one
  // gap, 36; alignment 2 centres the 46-wide number, 50 + 23 - 10 = 63.
  const struct {
    int alignment;
    std::vector<float> xs;
  } cases[] = {
      {0, {90, 80, 70, 54}},  // x0 = 100 - 10
      {1, {36, 26, 16, 0}},   // x0 = 3 * 10 + 1 * 6
      {2, {63, 53, 43, 27}},  // x0 = 50 + 46 / 2 - 10
      {7, {0, -10, -20, -36}},
  };
  for (const auto& c : cases) {
    ref_ptr<NumberSprite> n = Make();
    ref_ptr<IKBg> comma = NewImage(4, 4, 0);
    n->SetSeparator(comma.Get(), 2, 8);
    n->SetAlignment(c.alignment);
    n->SetValue(1000, false);
    Frame();
    EXPECT_EQ(Shown(n.Get()), "1000");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Digit(n.Get(), i)->GetPosition()[0], c.xs[i]) << c.alignment << " " << i;
    // Separator 0 after the third digit, at its offset from x0; the others hidden.
    EXPECT_TRUE(n->GetSeparator(0)->IsVisible());
    // The separator sits at its x offset 2 from the ones digit's x and at its given y 8.
    EXPECT_EQ(n->GetSeparator(0)->GetPosition()[0], 2 + c.xs[0]);
    EXPECT_EQ(n->GetSeparator(0)->GetPosition()[1], 8);
    EXPECT_FALSE(n->GetSeparator(1)->IsVisible());
    // A null picture removes the separators altogether rather than hiding them.
    n->SetSeparator(nullptr, 0, 0);
    EXPECT_EQ(n->GetSeparator(0), nullptr);
    n->Detach();
  }
}

// Lowering the digit count clamps the value (5000 to 999) and hides the fourth digit; more than 18
// digits counts as 18, which bounds the value at kLargest.
TEST_F(NumberSpriteTest, FewerDigitsHideTheRestAndBoundsHoldTheValue) {
  ref_ptr<NumberSprite> n = Make();
  n->SetValue(5000, false);
  n->SetMaxDigits(3);
  EXPECT_EQ(n->GetValue(), 999);
  Frame();
  EXPECT_EQ(Shown(n.Get()), "999");
  EXPECT_FALSE(Digit(n.Get(), 3)->shown);
  n->SetMaxDigits(40);  // counts as 18
  n->SetValue(INT64_MAX, false);
  EXPECT_EQ(n->GetValue(), NumberSprite::kLargest);
  EXPECT_EQ(n->GetDigitObjectCount(), 18);
  n->SetMinimum(7);
  n->SetValue(3, false);
  EXPECT_EQ(n->GetValue(), 7);
}

TEST_F(NumberSpriteTest, WidthForDigitCounts) {
  ref_ptr<NumberSprite> n = Make();  // cell 8 < pitch 10
  const struct {
    int pitch, digits, width;
  } cases[] = {{10, 1, 10}, {10, 4, 46}, {10, 7, 82}, {5, 1, 8}, {5, 4, 29}};
  for (const auto& c : cases) {
    n->SetSpacing(c.pitch, 6);
    const KivoSize s = n->GetWidthFor(c.digits);
    EXPECT_EQ(s.cx, c.width) << c.pitch << " " << c.digits;
    EXPECT_EQ(s.cy, 12);
  }
}

TEST_F(NumberSpriteTest, CountsInGrowingStepsOneEveryFortyMillisecondsOrMore) {
  ref_ptr<NumberSprite> n = Make();
  n->SetValue(0, false);
  std::vector<int> gaps;
  n->AddValue(123, true);
  // Counting to 123 steps the ones 1, 2, 3, then the tens by 10 twice to 23, then the hundreds by
  // 100; after the first change each change comes more than 40 ms after the last.
  EXPECT_EQ(Count(n.Get(), &gaps), (std::vector<std::int64_t>{1, 2, 3, 13, 23, 123}));
  for (std::size_t i = 1; i < gaps.size(); ++i) EXPECT_GT(gaps[i], 40) << i;
  EXPECT_EQ(Shown(n.Get()), "123");

  n->SetValue(20, false);
  n->AddValue(-50, true);  // limited to -20 by the minimum 0
  EXPECT_EQ(Count(n.Get()), (std::vector<std::int64_t>{10, 0}));
}

// 900000000000000000 is counted in 9 steps of 100000000000000000, each a whole digit place, so no
// step overflows.
TEST_F(NumberSpriteTest, HugeCountsStepWithoutOverflow) {
  ref_ptr<NumberSprite> n = Make();
  n->SetValue(0, false);
  n->AddValue(900000000000000000, true);
  const std::vector<std::int64_t> values = Count(n.Get());
  ASSERT_EQ(values.size(), 9u);
  EXPECT_EQ(values.front(), 100000000000000000);
  EXPECT_EQ(values.back(), 900000000000000000);
  n->AddValue(INT64_MAX, true);  // limited to the maximum
  n->AddValue(INT64_MAX, true);
  // Both additions are held to the maximum, so the second adds nothing and the remainder is what
  // kLargest leaves above the current value.
  EXPECT_EQ(n->GetRemaining(), NumberSprite::kLargest - 900000000000000000);
}

TEST_F(NumberSpriteTest, BusyWhileAnyDigitIs) {
  ref_ptr<NumberSprite> n = Make();
  n->SetValue(12, false);
  EXPECT_FALSE(n->IsBusy());
  Digit(n.Get(), 1)->busy = true;
  EXPECT_TRUE(n->IsBusy());
}

// A position of 10.7 is held as 10, and the clip rectangle spans the position plus the size, 10,20
// to 110,32; with clipping off no clip rectangle is given.
TEST_F(NumberSpriteTest, PositionAndSizeClipToTheOwnRectangle) {
  ref_ptr<NumberSprite> n = Make();
  n->SetPositionF(10.7f, 20.2f, 0);
  ASSERT_NE(n->GetClipRect(), nullptr);
  const KivoRect* clip = n->GetClipRect();
  EXPECT_EQ(n->GetPosition()[0], 10);
  EXPECT_EQ((std::vector<int>{clip->x0, clip->y0, clip->x1, clip->y1}), (std::vector<int>{10, 20, 110, 32}));
  n->SetClipToBounds(false);
  n->SetSize(50, 12);
  EXPECT_EQ(n->GetClipRect(), nullptr);
}

TEST_F(NumberSpriteTest, CellSizeFromTheStripWhenNotGiven) {
  TempDir data;
  std::vector<std::uint32_t> pixels(120 * 14, 0xFF808080u);
  WriteLyr(data.str() + "/pic/parts/save/dig_l.lyr", pixels, 120, 14, "cells 12 14 10\n");
  SetDataRoot(data.str());
  factory_ = ref_ptr<FakeDigitFactory>(new FakeDigitFactory());
  // A cell size of 0 x 0 makes the number take its cell size from the strip's file.
  ref_ptr<NumberSprite> n(new NumberSprite(factory_.Get(), "pic/parts/save/dig_l.lyr", 0, 0));
  EXPECT_EQ(n->GetCellSize().cx, 12);
  EXPECT_EQ(n->GetCellSize().cy, 14);
}

TEST_F(NumberSpriteTest, GoldenNumberFromADigitStripWithSeparators) {
  // The sample's large save-screen digits: ten cells of 20 x 28.
  ASSERT_TRUE(UseSampleData()) << "no generated sample data in " << SampleDataDir();
  ref_ptr<StripDigitFactory> factory(new StripDigitFactory());
  ref_ptr<NumberSprite> n(new NumberSprite(factory.Get(), "pic/parts/save/dig_l.lyr", 0, 0));
  ref_ptr<IKBg> comma = NewImage(3, 6, 0);
  comma->Fill(0xFF60C0F0u, nullptr);
  n->SetSeparator(comma.Get(), -46, 20);  // in the gap left of the fourth digit
  n->SetSpacing(20, 8);
  n->SetSize(180, 28);
  n->SetPositionF(310, 286, 0);
  n->SetValue(1234567, false);
  Root()->AddChild(n.Get(), 0);
  Frames(3);
  EXPECT_EQ(n->GetCellSize().cx, 20);
  EXPECT_EQ(n->GetCellSize().cy, 28);
  // Compares the rendered frame after 3 frames with the stored picture shell/number_sprite.
  ExpectFrame("shell/number_sprite");
  n->Detach();
}

}  // namespace
