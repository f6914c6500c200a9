// The save screen's digit sprite: only a shown value of exactly 1 shows the picture, and the
// animated change keeps the cell, so a number set through the factory shows its digits.
#include <gtest/gtest.h>

#include "game/screens/digit_sprite.h"
#include "game/shell/number_sprite.h"
#include "tests/support/game_test.h"

namespace {

class ScreensSaveDigit : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(UseSampleData()) << "the sample data has not been generated";
  }
};

TEST_F(ScreensSaveDigit, OnlyShownOneDrawsAndTheAnimatedChangeKeepsTheCell) {
  ref_ptr<DigitSprite> digit(new DigitSprite());
  EXPECT_EQ(digit->GetShown(), 0);
  EXPECT_EQ(digit->GetCell(), 0);
  ASSERT_EQ(digit->SetImageFile("pic/parts/save/dig_s.lyr", 0, 0), S_OK);
  Root()->AddChild(digit.Get(), 0);
  const struct {
    std::int32_t shown;
    bool visible;
  } shownCases[] = {{1, true}, {2, false}, {0, false}, {-1, false}, {1, true}};
  for (const auto& c : shownCases) {
    digit->SetShown(c.shown);
    Frame();
    EXPECT_EQ(digit->GetShown(), c.shown) << "kept as given";
    EXPECT_EQ(digit->Picture()->IsVisible() != 0, c.visible) << "shown " << c.shown;
  }

  digit->SetCell(7);
  // The digit and direction are not the digit's business: the cell stays, the flag is applied.
  digit->SetShownAndCell(3, 1, 0);
  EXPECT_EQ(digit->GetCell(), 7);
  EXPECT_EQ(digit->GetShown(), 0);
  digit->SetShownAndCell(4, 0, 5);
  EXPECT_EQ(digit->GetCell(), 7);
  EXPECT_EQ(digit->GetShown(), 1) << "any non-zero flag shows";
  EXPECT_FALSE(digit->IsBusy());
  digit->Detach();
}

TEST_F(ScreensSaveDigit, ANumberMadeThroughTheFactoryShowsEachDigitsCell) {
  ref_ptr<NumberSprite> number(new NumberSprite(MakeDigitFactory().Get(), "pic/parts/save/dig_s.lyr", 0, 0));
  number->SetMaxDigits(2);
  number->SetSpacing(10, 0);
  number->SetSize(40, 20);
  Root()->AddChild(number.Get(), 0);
  number->SetValue(50, false);
  Frame();
  ASSERT_EQ(number->GetDigitCount(), 2);
  auto* ones = static_cast<DigitSprite*>(number->GetDigitObject(0));
  auto* tens = static_cast<DigitSprite*>(number->GetDigitObject(1));
  EXPECT_EQ(ones->GetCell(), 0);
  EXPECT_EQ(tens->GetCell(), 5);
  EXPECT_TRUE(ones->Picture()->IsVisible() && tens->Picture()->IsVisible());
  number->SetValue(7, false);
  Frame();
  EXPECT_EQ(ones->GetCell(), 7);
  EXPECT_FALSE(tens->Picture()->IsVisible()) << "the tens digit of a one-digit value";
  number->Detach();
}

}  // namespace
