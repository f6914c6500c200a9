// The gallery's arithmetic as tables: the pan of the viewer, its easing, the tab scan, the CG
// tens groups with their percentage, the thumbnail frame cell, the list cell and the music title
// places.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/screens/gallery_rules.h"

namespace {

// Eases the elapsed share of the duration and moves from from toward to by that share. For
// example, 150 of 300 ms is 1/2, eased to 1 - (1/2)^2 = 3/4, so -400 + 3/4 * -80 = -460. At or
// before 0 ms it gives from; at or past the duration, or with a duration of 0, it gives to.
TEST(MenuGalleryRules, InterpolateWithCurveKeepsItsEnds) {
  const struct {
    std::int32_t duration, elapsed, from, to, want;
  } cases[] = {
      {300, 150, -400, -400, -400},  // from = to
      {300, -1, -400, -480, -400},   // before the start
      {300, 300, -400, -480, -480},  // at the end
      {300, 999, -400, -480, -480},  // past it
      {300, 0, -400, -480, -400},
      {300, 150, -400, -480, -460},  // 1 - (1/2)^2 = 3/4 of the way
      {400, 100, 0, 160, 70},        // 1 - (3/4)^2 = 7/16
      {0, 0, 5, 9, 9},               // no duration: at the end at once
  };
  for (const auto& c : cases)
    EXPECT_EQ(InterpolateWithCurve(QuadraticEaseOut, c.duration, c.elapsed, c.from, c.to), c.want)
        << c.elapsed << " ms, " << c.from << " -> " << c.to;
}

// One picture's pan driven the way the viewer drives it: keys at given times, the eased x read at
// given times.
struct PanTrack {
  // t is where the running move began and g its goal; both start at the picture's centred
  // position.
  std::int32_t width, t, g;
  std::int32_t started = -1;  // the time of the running move, -1 when at rest
  explicit PanTrack(std::int32_t w) : width(w), t(ViewerStartX(w)), g(ViewerStartX(w)) {}
  // If a move is still running, t first takes the eased position reached by now, so a key pressed
  // mid-move continues from where the picture is. The new goal is stepped from the old goal.
  void Key(std::int32_t now, PanKey key) {
    if (started >= 0) t = InterpolateWithCurve(QuadraticEaseOut, kPanMs, now - started, t, g);
    g = PanGoal(g, width, key);
    started = now;
  }
  // At rest, x is t; during a move it is eased from t toward g by the time since the last key.
  std::int32_t X(std::int32_t now) const {
    return started < 0 ? t : InterpolateWithCurve(QuadraticEaseOut, kPanMs, now - started, t, g);
  }
};

// One step is 80 px, a twentieth of the 1600 px picture. The readings at 150 and 300 ms show the
// move lasting 300 ms.
TEST(MenuGalleryRules, PanStepsATwentiethEasedFromWhereTheRunningMoveHadGot) {
  PanTrack wide(1600);
  EXPECT_EQ(wide.X(0), -400);
  wide.Key(0, PanKey::kRight);
  EXPECT_EQ(wide.g, -480);
  EXPECT_EQ(wide.X(0), -400);
  EXPECT_EQ(wide.X(150), -460);
  EXPECT_EQ(wide.X(300), -480);

  PanTrack twice(1600);
  twice.Key(0, PanKey::kRight);
  // At 150 ms the first move is at -460, which becomes t; the goal steps from -480 to -560 and is
  // reached 300 ms later, at 450 ms.
  twice.Key(150, PanKey::kRight);  // a second key half-way: eases on from -460
  EXPECT_EQ(twice.t, -460);
  EXPECT_EQ(twice.g, -560);
  EXPECT_EQ(twice.X(150), -460);
  EXPECT_EQ(twice.X(450), -560);
}

// A wide picture's goal stays between 800 - w and 0, so -760 stepping right stops at -800 rather
// than -840. A picture of 800 px cannot move. A narrower one jumps straight to 800 - w or 0.
TEST(MenuGalleryRules, PanGoalClampsLiterally) {
  const struct {
    const char* what;
    std::int32_t g, w;
    PanKey key;
    std::int32_t want;
  } cases[] = {
      {"1600 right near the end", -760, 1600, PanKey::kRight, -800},
      {"1600 right at the end", -800, 1600, PanKey::kRight, -800},
      {"1600 left near 0", -40, 1600, PanKey::kLeft, 0},
      {"1600 left at 0", 0, 1600, PanKey::kLeft, 0},
      {"800 right", 0, 800, PanKey::kRight, 0},
      {"800 left", 0, 800, PanKey::kLeft, 0},
      {"640 right jumps to 800 - w", 80, 640, PanKey::kRight, 160},
      {"640 left jumps to 0", 80, 640, PanKey::kLeft, 0},
      {"640 right from 0", 0, 640, PanKey::kRight, 160},
      {"no key", -123, 1600, PanKey::kNone, -123},
  };
  for (const auto& c : cases) EXPECT_EQ(PanGoal(c.g, c.w, c.key), c.want) << c.what;
  // The start is (800 - w) / 2 in integer division: 1600 gives -400, 640 gives 80, and 801 gives
  // 0.
  EXPECT_EQ(ViewerStartX(1600), -400);
  EXPECT_EQ(ViewerStartX(800), 0);
  EXPECT_EQ(ViewerStartX(640), 80);
  EXPECT_EQ(ViewerStartX(801), 0) << "(800 - 801) / 2 truncates toward zero";
}

// Each case gives the three tabs' statuses and the current tab, and expects the new current tab,
// the tab being entered and the one being left (-1 for none), and which tabs to switch off.
// Changed holds exactly when the current tab moved.
TEST(MenuGalleryRules, TabScan) {
  const struct {
    const char* what;
    std::array<TabStatus, 3> tabs;
    std::int32_t current;
    std::int32_t wantCurrent, wantEntering, wantLeaving;
    std::array<bool, 3> wantOff;
  } cases[] = {
      {"nothing pressed", {{{false, false}, {false, true}, {false, false}}}, 1, 1, -1, -1, {false, false, false}},
      {"the current tab clicked again", {{{false, false}, {true, true}, {false, false}}}, 1, 1, -1, -1,
       {false, false, false}},
      {"another tab clicked", {{{false, false}, {false, true}, {true, true}}}, 1, 2, 2, 1, {false, true, false}},
      {"tab 0 from tab 2", {{{true, true}, {false, false}, {false, true}}}, 2, 0, 0, 2, {false, false, true}},
      {"two presses: the first that leaves a page wins", {{{true, true}, {false, true}, {true, true}}}, 1, 0, 0, 2,
       {false, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TabScan scan = ScanTabs(c.tabs, c.current);
    EXPECT_EQ(scan.current, c.wantCurrent);
    EXPECT_EQ(scan.entering, c.wantEntering);
    EXPECT_EQ(scan.leaving, c.wantLeaving);
    EXPECT_EQ(scan.switchOff, c.wantOff);
    EXPECT_EQ(scan.Changed(c.current), c.wantCurrent != c.current);
  }
}

// Numbers group by n / 10, sorted into up to six places with one seen bit per place; 0b10 means
// only 263, in place 1, was seen. The percentage truncates: 1 of 3 is 33 and 2 of 3 is 66.
TEST(MenuGalleryRules, CgNumbersGroupByTensWithSixPlaces) {
  // 261, 263, 270 with only 263 seen.
  CgGrouping g = GroupCgNumbers({{270, false}, {263, true}, {261, false}});
  ASSERT_EQ(g.groups.size(), 2u);
  EXPECT_EQ(g.groups[0].numbers, (std::array<std::int32_t, 6>{261, 263, 0, 0, 0, 0}));
  EXPECT_EQ(g.groups[0].seen, 0b10);
  EXPECT_TRUE(g.groups[0].AnySeen());
  EXPECT_FALSE(g.groups[0].Complete()) << "thumb.lyr, not thumb_full.lyr";
  EXPECT_EQ(g.groups[1].numbers[0], 270);
  EXPECT_FALSE(g.groups[1].AnySeen()) << "not listed";
  EXPECT_EQ(CompletionPercent(g.seen, g.total), 33u);

  g = GroupCgNumbers({{261, true}, {263, true}, {270, false}});
  EXPECT_TRUE(g.groups[0].Complete()) << "all of a group seen: thumb_full.lyr";
  EXPECT_EQ(CompletionPercent(g.seen, g.total), 66u);

  // Seven numbers in one tens group: six places, the seventh still counted.
  std::vector<CgNumber> seven;
  // 306 is the seventh number of group 30, so it gets no place. It is also the only unseen one, so
  // all six places are seen and Complete holds, while the totals still count 7 and 6, and 6 of 7
  // truncates to 85.
  for (std::int32_t n = 300; n <= 306; ++n) seven.push_back({n, n != 306});
  g = GroupCgNumbers(seven);
  ASSERT_EQ(g.groups.size(), 1u);
  EXPECT_EQ(g.groups[0].numbers, (std::array<std::int32_t, 6>{300, 301, 302, 303, 304, 305}));
  EXPECT_EQ(g.groups[0].seen, 0b111111);
  EXPECT_TRUE(g.groups[0].Complete());
  EXPECT_EQ(g.total, 7u);
  EXPECT_EQ(g.seen, 6u);
  EXPECT_EQ(CompletionPercent(g.seen, g.total), 85u);

  g = GroupCgNumbers({});
  EXPECT_TRUE(g.groups.empty());
  EXPECT_EQ(CompletionPercent(g.seen, g.total), 0u) << "no division by zero";
  // Names that are not numbers arrive as 0: they share the group of 0 .. 9.
  g = GroupCgNumbers({{0, true}, {0, false}, {5, false}, {10, false}});
  ASSERT_EQ(g.groups.size(), 2u);
  EXPECT_EQ(g.groups[0].seen, 0b1);
}

// With focus, a chosen thumbnail gets cell 2 and an unchosen one cell 3, whether or not it is
// available. Without focus, an unavailable one gets 4, and an available one gets 0 if chosen and 1
// if not.
TEST(MenuGalleryRules, ThumbFrameCellByState) {
  const struct {
    bool focus, chosen, available;
    std::int32_t cell;
  } cases[] = {
      {true, true, true, 2},   {true, true, false, 2}, {true, false, true, 3}, {true, false, false, 3},
      {false, true, false, 4}, {false, false, false, 4}, {false, true, true, 0}, {false, false, true, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ThumbFrameCell(c.focus, c.chosen, c.available), c.cell)
        << c.focus << c.chosen << c.available;
}

TEST(MenuGalleryRules, ListCellSpreadsFourThumbnailsOverTheList) {
  // The list is 640 wide and four 150 px cells leave 40 px, which over three gaps is 13 each after
  // truncation: 163 wide and 113 high. In the second case four 130 px cells fill 520 exactly, so
  // there is no gap.
  KivoSize s = GalleryCellSize(KivoRect{40, 80, 680, 520}, KivoRect{0, 0, 150, 100});
  EXPECT_EQ(s.cx, 163);
  EXPECT_EQ(s.cy, 113);
  s = GalleryCellSize(KivoRect{0, 0, 520, 400}, KivoRect{0, 0, 130, 100});
  EXPECT_EQ(s.cx, 130) << "exactly four wide";
  EXPECT_EQ(s.cy, 100);
}

TEST(MenuGalleryRules, MusicTitlesSpreadDownTheArea) {
  // Both cases fit a step of (height - h) / 11 with truncation: (600 - 40) / 11 = 50 and (440 -
  // 32) / 11 = 37. The twelfth title, i = 11, starts 11 steps down.
  for (std::int32_t i = 0; i < 12; ++i) EXPECT_EQ(BgmButtonY(100, 600, 40, i), 100 + 50 * i) << i;
  EXPECT_EQ(BgmButtonY(80, 440, 32, 11), 80 + 37 * 11);
}

}  // namespace
