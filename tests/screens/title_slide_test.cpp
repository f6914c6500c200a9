// The title buttons' label slide as a pure step: focus changes first, then the position by
// state; the ends at t > 80 and t > 160; a slide interrupted by the opposite change goes on from
// where the label is.
#include <gtest/gtest.h>

#include "game/screens/title_button.h"

namespace {

struct SlideCase {
  const char* what;
  std::int32_t state, t;
  bool focused;
  std::int32_t labelX, anchor, offset;
  TitleSlideStep want;
};

TEST(MenuTitleSlide, StepsByStateFocusAndTime) {
  const SlideCase cases[] = {
      {"at rest, not focused", 0, 500, false, 0, 0, -31, {0, 0, 0, false}},
      {"at rest, focused: the slide out starts from 0", 0, 500, true, 0, 0, -31, {3, 0, 0, true}},
      {"sliding out, half way", 3, 40, true, -30, 0, -40, {3, 0, -30, false}},
      {"sliding out at t = 80 goes on", 3, 80, true, -39, 0, -40, {3, 0, -40, false}},
      {"sliding out ends at t = 81", 3, 81, true, -40, 0, -40, {1, 0, -40, true}},
      {"out, focused", 1, 999, true, -40, 0, -40, {1, 0, -40, false}},
      {"out, focus gone: the slide back starts from the offset", 1, 999, false, -40, 0, -40, {2, -40, -40, true}},
      {"sliding back, half way", 2, 80, false, -20, -40, -40, {2, -40, -10, false}},
      {"sliding back at t = 160 goes on", 2, 160, false, -1, -40, -40, {2, -40, 0, false}},
      {"sliding back ends at t = 161", 2, 161, false, 0, -40, -40, {0, -40, 0, true}},
      {"sliding out, focus gone: back from the label's x", 3, 40, false, -30, 0, -40, {2, -30, -30, true}},
      {"sliding back, focus again: out from the label's x", 2, 80, true, -10, -40, -40, {3, -10, -10, true}},
      // Interrupted: offset -40, 80 ms into the slide back gives -10; the slide out then runs
      // from -10 and is at -32 half way.
      {"interrupted slide, half way out again", 3, 40, true, -10, -10, -40, {3, -10, -32, false}},
  };
  for (const SlideCase& c : cases) {
    const TitleSlideStep got = StepTitleSlide(c.state, c.t, c.focused, c.labelX, c.anchor, c.offset);
    EXPECT_EQ(got.state, c.want.state) << c.what;
    EXPECT_EQ(got.anchor, c.want.anchor) << c.what;
    EXPECT_EQ(got.x, c.want.x) << c.what;
    EXPECT_EQ(got.restart, c.want.restart) << c.what;
  }
}

TEST(MenuTitleSlide, EachButtonSlidesByItsOwnOffset) {
  const std::int32_t offsets[6] = {-31, -69, -40, -45, -45, -39};
  for (std::size_t i = 0; i < 6; ++i) {
    const std::int32_t offset = kTitleSlideOffsets[i];
    EXPECT_EQ(offset, offsets[i]) << "button " << i;
    // Focused from rest: out over 80 ms, then it stays at the offset.
    TitleSlideStep s = StepTitleSlide(0, 0, true, 0, 0, offset);
    EXPECT_EQ(s.x, 0);
    s = StepTitleSlide(s.state, 81, true, s.x, s.anchor, offset);
    EXPECT_EQ(s.x, offset) << "button " << i;
    EXPECT_EQ(s.state, 1);
    // The interrupted slide back, at any offset, resumes from the label's x.
    s = StepTitleSlide(s.state, 0, false, s.x, s.anchor, offset);
    const TitleSlideStep half = StepTitleSlide(s.state, 80, false, s.x, s.anchor, offset);
    EXPECT_EQ(half.x, offset / 4) << "quadratic ease-out: a quarter of the way left at half time";
    const TitleSlideStep again = StepTitleSlide(half.state, 80, true, half.x, half.anchor, offset);
    EXPECT_EQ(again.anchor, half.x);
    EXPECT_EQ(again.x, half.x);
  }
}

}  // namespace
