// Dirty-rectangle sets on the 800 x 600 screen with 16 x 32 cells (50 x 19).
#include "tests/graphics/sprite_fixture.h"

namespace {

class MultiRectsTest : public EngineTest {};

// The cells are 16 wide and 32 high. {0,0,20,10} covers cells 0 and 1 but comes back whole,
// because both pieces have height 10. {8,20,24,40} crosses y = 32 and so splits into two rows.
// {0,0,16,10} and {16,0,32,20} touch but differ in height, so they stay apart.
TEST_F(MultiRectsTest, PiecesMergeIntoRunsOnlyWhenTheyTouchAtEqualHeight) {
  struct Case {
    const char* name;
    Rects added;
    Rects expected;
  };
  // In "gap inside a cell", x = 20 already lies in cell 1, so the pieces neither share a cell nor
  // touch. In "union inside a cell", both pieces lie in cell 0 and become their bounding box
  // {1,1,7,9}. In "clipped to the bounds", the overhang past 800 x 600 is cut off.
  const Case cases[] = {
      {"one run over two cells", {{0, 0, 20, 10}}, {{0, 0, 20, 10}}},
      {"gap inside a cell", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
      {"different heights", {{0, 0, 16, 10}, {16, 0, 32, 20}}, {{0, 0, 16, 10}, {16, 0, 32, 20}}},
      {"two rows", {{8, 20, 24, 40}}, {{8, 20, 24, 32}, {8, 32, 24, 40}}},
      {"union inside a cell", {{1, 1, 3, 3}, {5, 6, 7, 9}}, {{1, 1, 7, 9}}},
      {"clipped to the bounds", {{790, 590, 900, 700}}, {{790, 590, 800, 600}}},
  };
  for (const Case& c : cases) {
    // A fresh set for each case, so no case sees another's pieces.
    auto set = ScreenRects();
    for (const KivoRect& r : c.added) EXPECT_TRUE(set->AddRect(&r)) << c.name;
    EXPECT_EQ(ResultsOf(set.Get()), c.expected) << c.name;
  }
}

TEST_F(MultiRectsTest, WholeBoundsNullOutsideAndClear) {
  const KivoRect screen = {0, 0, 800, 600};
  // Passing null and passing a rectangle equal to the screen both end with one whole-screen
  // rectangle in the set, and the earlier 5 x 5 piece is absorbed into it.
  for (const KivoRect* r : {static_cast<const KivoRect*>(nullptr), &screen}) {
    auto set = ScreenRects();
    const KivoRect small = {0, 0, 5, 5};
    set->AddRect(&small);
    EXPECT_TRUE(set->AddRect(r));
    EXPECT_EQ(ResultsOf(set.Get()), Rects{screen});
    ASSERT_NE(set->GetBounds(), nullptr);
    EXPECT_EQ(*set->GetBounds(), screen);
  }
  auto set = ScreenRects();
  const KivoRect a = {100, 100, 110, 110}, outside = {900, 0, 950, 10};
  set->AddRect(&a);
  EXPECT_EQ(ResultsOf(set.Get()).size(), 1u);
  // A rectangle wholly off the screen is refused with false, and the set keeps only `a`.
  EXPECT_FALSE(set->AddRect(&outside));
  EXPECT_EQ(ResultsOf(set.Get()), Rects{a});
  const KivoRect b = {300, 200, 310, 250};
  set->AddRect(&b);
  // Bounds are the union of every accepted piece: the left and top from `a`, the right and bottom
  // from `b`.
  EXPECT_EQ(*set->GetBounds(), (KivoRect{100, 100, 310, 250}));
  set->Clear();
  EXPECT_EQ(set->GetCount(), 0);
  EXPECT_EQ(set->GetBounds(), nullptr);
}

TEST_F(MultiRectsTest, QuadsRecordsAndOtherSets) {
  auto set = ScreenRects();
  // The edges come from the corners. The left and top take the whole part of the least coordinate:
  // 10.7 gives 10 and 5.2 gives 5. The right and bottom take the whole part of the greatest plus
  // one: 20.2 gives 21 and 8.9 gives 9.
  const float quad[4][3] = {{10.7f, 5.2f, 0}, {20.2f, 5.2f, 0}, {10.7f, 8.9f, 0}, {20.2f, 8.9f, 0}};
  EXPECT_TRUE(set->AddQuad(quad));
  EXPECT_EQ(ResultsOf(set.Get()), (Rects{{10, 5, 21, 9}}));

  // Without a matrix the record's position is cut to whole pixels and then its size is added. x =
  // 40.9 gives 40 to 50, not 51. y = 3.5 gives 3 to 7.
  SpriteDrawState s;
  s.x = 40.9f;
  s.y = 3.5f;
  s.width = 10;
  s.height = 4;
  auto rec = ScreenRects();
  EXPECT_TRUE(rec->AddRecord(&s));
  EXPECT_EQ(ResultsOf(rec.Get()), (Rects{{40, 3, 50, 7}}));
  // An invisible record adds nothing and answers false.
  s.visible = 0;
  EXPECT_FALSE(rec->AddRecord(&s));
  s.visible = 1;
  s.hasClip = 1;
  // The record spans x 40..50 and the clip ends at x = 40, so the intersection is empty.
  s.clip = {0, 0, 40, 600};  // clipped to nothing
  EXPECT_FALSE(rec->AddRecord(&s));
  s.hasClip = 0;
  // With a matrix the four corners decide the rectangle, the same way as for a quad. That gives x
  // 300..340 (339.9 → 339 + 1) and y 190..241 (240 → 241). The union with {40,3,50,7} gives the
  // bounds checked below.
  s.hasMatrix = 1;
  const float corners[4][3] = {{300.5f, 200, 0}, {330, 190.2f, 0}, {310, 240, 0}, {339.9f, 230, 0}};
  std::copy(&corners[0][0], &corners[0][0] + 12, &s.corners[0][0]);
  EXPECT_TRUE(rec->AddRecord(&s));
  EXPECT_EQ(*rec->GetBounds(), (KivoRect{40, 3, 340, 241}));

  auto sum = ScreenRects();
  sum->AddRects(set.Get());
  // A null source set adds nothing.
  sum->AddRects(nullptr);
  EXPECT_EQ(ResultsOf(sum.Get()), ResultsOf(set.Get()));
  auto whole = ScreenRects();
  // Merging a whole-screen set collapses `sum` into the single screen rectangle.
  whole->AddRect(nullptr);
  sum->AddRects(whole.Get());
  EXPECT_EQ(sum->GetCount(), 1);
}

}  // namespace
