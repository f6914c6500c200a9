// The list widget: its pure rules as tables, then the list on the game test kit with the pointer,
// keys and wheel going through the real pump, frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/list_item_button.h"
#include "game/shell/list_widget.h"
#include "platform/event_injection.h"
#include "platform/window_constants.h"
#include "tests/support/game_test.h"

namespace {

TEST(ListNavigation, SevenItemsInThreeColumns) {
  // Cells 0..6; the last row holds 6 only.
  const struct {
    ListDirection d;
    std::uint32_t p, plain, wrapped;
  } cases[] = {
      {ListDirection::kUp, 1, 1, 4},     // wrap: 6 + 1 = 7 is past the end, one row higher
      {ListDirection::kUp, 0, 0, 6},     // wrap: same column of the last row
      {ListDirection::kUp, 4, 1, 1},
      {ListDirection::kDown, 4, 4, 1},   // 7 = N: stays, or wraps to column 1
      {ListDirection::kDown, 3, 6, 6},
      {ListDirection::kLeft, 3, 3, 5},   // wrap: end of the same row
      {ListDirection::kLeft, 6, 6, 6},   // wrap: min(8, 7) = N, so the last item
      {ListDirection::kLeft, 4, 3, 3},
      {ListDirection::kRight, 6, 6, 6},  // last item of a partial row stays
      {ListDirection::kRight, 2, 2, 0},
      {ListDirection::kRight, 0, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ListNeighbour(c.d, c.p, 7, 3, false), c.plain) << static_cast<int>(c.d) << " from " << c.p;
    EXPECT_EQ(ListNeighbour(c.d, c.p, 7, 3, true), c.wrapped) << static_cast<int>(c.d) << " from " << c.p;
  }
}

TEST(ListItemStates, TableOfLooks) {
  using R = ListItemRole;
  const struct {
    bool enabled, disabledLook, focus;
    R role;
    bool keySelect;
    const char* states;
  } cases[] = {
      {true, false, true, R::kConfirmed, false, "focus|confirm"},
      {true, false, true, R::kFocused, true, "focus|select|keyselect"},
      {true, false, true, R::kFocused, false, "focus|select"},
      {true, false, true, R::kOther, false, ""},
      {true, false, false, R::kConfirmed, false, "confirm"},
      {true, false, false, R::kFocused, false, "select"},
      {true, false, false, R::kOther, false, ""},
      {true, true, true, R::kConfirmed, false, "confirm|disable"},
      {true, true, false, R::kFocused, false, "disable|select"},
      {true, true, true, R::kOther, false, "disable"},
      {false, false, true, R::kFocused, false, "disable|select"},
      {false, false, true, R::kConfirmed, false, "disable"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(ListItemStates(c.enabled, c.disabledLook, c.focus, c.role, c.keySelect), c.states) << c.states;
}

TEST(ListFollowFocus, DeltaPerAxis) {
  // Bounds 20..130 (a 150 px view with margin 20 at scroll 0).
  const struct {
    int pos, size, delta;
  } cases[] = {
      {30, 50, 0},    // inside
      {100, 50, 20},  // right overflow: 150 - 130
      {10, 50, -10},  // left: 10 - 20
      {0, 200, 0},    // sticks out on both sides
  };
  for (const auto& c : cases) EXPECT_EQ(ListFollowDelta(c.pos, c.size, 20, 130), c.delta) << c.pos;
}

TEST(ListScrollAnimation, EasesOutOverTheDuration) {
  const struct {
    int e, pos;
  } cases[] = {{-1, 0}, {0, 0}, {57, 43}, {115, 75}, {172, 93}, {229, 99}, {230, 100}, {500, 100}};
  for (const auto& c : cases) EXPECT_EQ(ListScrollStep(0, 100, c.e, 230), c.pos) << c.e;
  EXPECT_EQ(ListScrollStep(100, 0, 57, 230), 56);  // truncated toward zero
}

// A list that records its hooks.
class RecordingList : public ListWidget {
 public:
  RecordingList(const KivoSize& cell, std::int32_t columns) : ListWidget(&cell, columns) {}
  HRESULT OnConfirm(std::int32_t i) override { return Log("confirm", i); }
  HRESULT OnConfirmRefused(std::int32_t i) override { return Log("refused", i); }
  HRESULT OnItemMoved(std::int32_t i) override { return Log("moved", i); }
  std::vector<std::string> log;

 private:
  HRESULT Log(const char* what, std::int32_t i) {
    log.push_back(std::string(what) + " " + std::to_string(i));
    return S_OK;
  }
};

class ByDescendingIndex final : public ListSorter {
 public:
  explicit ByDescendingIndex(std::int32_t hidden = -100) : hidden_(hidden) {}
  bool IsHidden(std::int32_t index) override { return index == hidden_; }
  bool GoesBefore(std::int32_t a, std::int32_t b) override { return a > b; }

 private:
  std::int32_t hidden_;
};

class ListWidgetTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Frames(15);  // past the keyboard's guard time after start
  }
  void TearDown() override {
    picture_.Release();
    GameTest::TearDown();
  }
  // count items (indexes 10, 11, ...) in cells of 50 x 40, a view of 150 x 80 at (100, 100).
  ref_ptr<RecordingList> MakeList(int count, int columns = 3, KivoSize view = {150, 80}) {
    ref_ptr<RecordingList> list(new RecordingList({50, 40}, columns));
    picture_ = NewImage(40, 30, 0);
    for (int i = 0; i < count; ++i) list->AddItem(10 + i, picture_.Get());
    list->SetSize(view.cx, view.cy);
    list->SetPosition(100, 100, 0);
    Root()->AddChild(list.Get(), 0);
    Frame();
    return list;
  }
  static std::vector<int> Order(ListWidget* list) {
    std::vector<int> out;
    for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->IndexAt(i));
    return out;
  }
  static int Focus(ListWidget* list) {
    std::int32_t f = -1;
    list->GetFocus(&f);
    return f;
  }
  void Key(int vk) {
    plat::InjectKey(vk, true);
    Frame();
    plat::InjectKey(vk, false);
    Frame();
  }
  // Moves the pointer to a point of the list (list-local coordinates).
  void Point(int x, int y) {
    plat::InjectMouseMove(100 + x, 100 + y);
    Frame();
  }
  ref_ptr<IKBg> picture_;
};

TEST_F(ListWidgetTest, ItemsLiveByIndexAndPutItemInsertsReplacesOrMoves) {
  ref_ptr<RecordingList> list = MakeList(3);
  EXPECT_EQ(Order(list.Get()), (std::vector<int>{10, 11, 12}));
  ref_ptr<IKBg> other = NewImage(10, 10, 0);
  list->AddItem(11, other.Get());  // known, no replace: moves to the end, keeps its picture
  EXPECT_EQ(Order(list.Get()), (std::vector<int>{10, 12, 11}));
  EXPECT_EQ(list->GetItemImage(11), picture_.Get());
  IKSpriteParts* before = list->GetItemSprite(12);
  ASSERT_NE(before, nullptr);
  list->SetItem(12, other.Get());  // known, replace: new picture, the sprite is dropped
  EXPECT_EQ(list->GetItemImage(12), other.Get());
  EXPECT_EQ(list->GetItemSprite(12), nullptr);
  Frame();
  EXPECT_NE(list->GetItemSprite(12), nullptr);
  list->AddItem(-1, other.Get());
  list->MoveItem(-1, 0);
  EXPECT_EQ(Order(list.Get()), (std::vector<int>{-1, 10, 12, 11}));
  // Without a sorter the order is rebuilt by index compared unsigned: -1 last.
  list->SetSorter(nullptr);
  EXPECT_EQ(Order(list.Get()), (std::vector<int>{10, 11, 12, -1}));
  list->SetSorter(std::make_unique<ByDescendingIndex>(11));
  Frame();
  EXPECT_EQ(Order(list.Get()), (std::vector<int>{12, 10, -1}));  // 11 left out
  // Absent indexes change nothing.
  EXPECT_EQ(list->SetItemEnabled(99, false), E_FAIL);
  EXPECT_EQ(list->SetItemName(99, "x"), E_FAIL);
  EXPECT_EQ(list->PositionOf(99), 3);
  EXPECT_EQ(list->IndexAt(3), -1);
}

TEST_F(ListWidgetTest, SwapsClampAndAnEmptyListIgnoresThem) {
  ref_ptr<RecordingList> list = MakeList(3);
  list->SwapPositions(-5, 99);  // clamped to 0 and 2
  EXPECT_EQ(Order(list.Get()), (std::vector<int>{12, 11, 10}));
  list->SwapItems(11, 99);  // the absent item's position is the count, clamped to the last
  EXPECT_EQ(Order(list.Get()), (std::vector<int>{12, 10, 11}));
  list->Clear();
  list->SwapPositions(0, 1);
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(list->GetContentSize().cy, 0);
}

TEST_F(ListWidgetTest, OnlyCellsThatMeetTheViewAreAttached) {
  ref_ptr<RecordingList> list = MakeList(7);  // rows 0-1 visible in an 80 px view
  for (int i = 0; i < 7; ++i) {
    IKSpriteParts* s = list->GetItemSprite(10 + i);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetParent() == static_cast<IKJob*>(list.Get()), i < 6) << i;
  }
  const float* p = list->GetItemSprite(14)->GetPosition();
  EXPECT_EQ(p[0], 50);
  EXPECT_EQ(p[1], 40);
  list->ScrollTo({0, 40}, false);
  Frames(2);
  EXPECT_FALSE(list->GetItemSprite(10)->HasParent());
  EXPECT_EQ(list->GetItemSprite(16)->GetPosition()[1], 40);
}

TEST_F(ListWidgetTest, ScrollToClampsKeepsSwitchedOffAxesAndJumpsPastTheLimit) {
  ref_ptr<RecordingList> list = MakeList(7, 3, {100, 80});  // content 150 x 120
  const struct {
    KivoPoint to, at;
  } clamps[] = {{{-5, -5}, {0, 0}}, {{500, 500}, {50, 40}}, {{20, 30}, {20, 30}}};
  for (const auto& c : clamps) {
    list->ScrollTo(c.to, false);
    EXPECT_EQ(list->GetScrollPosition().x, c.at.x);
    EXPECT_EQ(list->GetScrollPosition().y, c.at.y);
  }
  list->SetScrollAxes(false, true);
  list->ScrollTo({0, 0}, false);
  EXPECT_EQ(list->GetScrollPosition().x, 20);
  EXPECT_EQ(list->GetScrollPosition().y, 0);
  // Content smaller than the view: 0.
  ref_ptr<RecordingList> small = MakeList(2, 3, {400, 300});
  small->ScrollTo({10, 10}, false);
  EXPECT_EQ(small->GetScrollPosition().x, 0);
  EXPECT_EQ(small->GetScrollPosition().y, 0);
  // Animated within the limit: the target moves, the position follows over 230 ms.
  list->SetScrollAnimation(230, 30);
  list->ScrollTo({0, 20}, true);
  EXPECT_EQ(list->GetScrollPosition().y, 0);
  EXPECT_EQ(list->GetScrollTarget().y, 20);
  Frames(20);
  EXPECT_EQ(list->GetScrollPosition().y, 20);
  list->ScrollTo({0, 0}, true);  // within 30 too
  EXPECT_EQ(list->GetScrollPosition().y, 20);
  Frames(20);
  list->ScrollTo({0, 40}, true);  // 40 > 30: at once
  EXPECT_EQ(list->GetScrollPosition().y, 40);
}

TEST_F(ListWidgetTest, FocusOutsideTheMarginsScrollsItIntoView) {
  ref_ptr<RecordingList> list = MakeList(9, 3, {150, 80});
  list->SetScrollAnimation(0, 0);
  list->SetFocusItem(18);  // row 2: y 80..120, bottom bound 80 - 20 = 60
  Frames(2);
  EXPECT_EQ(list->GetScrollPosition().y, 40);  // clamped to content 120 - view 80
  list->SetFocusItem(10);  // y 0 < top bound 40 + 20
  Frames(2);
  EXPECT_EQ(list->GetScrollPosition().y, 0);
  list->ScrollToItem(17, false);  // centre (75, 100) to the view centre (75, 40)
  EXPECT_EQ(list->GetScrollPosition().y, 40);
}

TEST_F(ListWidgetTest, KeysMoveTheFocusByTheTableAndConfirmOnRelease) {
  ref_ptr<RecordingList> list = MakeList(7);
  list->SetItemEnabled(11, false);
  list->SetFocus();
  Frame();
  EXPECT_EQ(Focus(list.Get()), 10);  // no focus: the first item
  Frame();
  const struct {
    int vk, focus;
  } steps[] = {{plat::VK_RIGHT, 11}, {plat::VK_DOWN, 14}, {plat::VK_DOWN, 14}, {plat::VK_LEFT, 13},
               {plat::VK_UP, 10},    {plat::VK_NEXT, 16}, {plat::VK_PRIOR, 10}, {plat::VK_RIGHT, 11}};
  for (const auto& s : steps) {
    Key(s.vk);
    EXPECT_EQ(Focus(list.Get()), s.focus) << s.vk;
  }
  Key(plat::VK_RETURN);  // 11 is disabled
  EXPECT_EQ(list->log, std::vector<std::string>{"refused 11"});
  Key(plat::VK_LEFT);
  plat::InjectKey(plat::VK_RETURN, true);
  Frame();
  EXPECT_FALSE(list->GetConfirmed(nullptr));  // not on the press
  plat::InjectKey(plat::VK_RETURN, false);
  Frame();
  std::int32_t confirmed = -1;
  EXPECT_TRUE(list->GetConfirmed(&confirmed));
  EXPECT_EQ(confirmed, 10);
  EXPECT_EQ(list->log.back(), "confirm 10");
  // A confirmed list ignores navigation until the owner clears it.
  Key(plat::VK_RIGHT);
  EXPECT_EQ(Focus(list.Get()), 10);
  list->SetConfirmed(-1);
  Key(plat::VK_RIGHT);
  EXPECT_EQ(Focus(list.Get()), 11);
}

TEST_F(ListWidgetTest, WrapFollowsTheWrapColumn) {
  ref_ptr<RecordingList> list = MakeList(7);
  list->SetWrap(true);
  list->SetFocus();
  list->SetFocusItem(11);
  Frames(2);
  Key(plat::VK_UP);
  EXPECT_EQ(Focus(list.Get()), 14);
  Key(plat::VK_DOWN);
  EXPECT_EQ(Focus(list.Get()), 11);
}

TEST_F(ListWidgetTest, CtrlArrowsReorderOnlyAReorderableListWithoutSorter) {
  const struct {
    bool reorderable, sorter;
    std::vector<int> order;
  } cases[] = {
      {true, false, {11, 12, 13, 10, 14, 15}},
      {false, false, {10, 11, 12, 13, 14, 15}},
      {true, true, {15, 14, 13, 12, 11, 10}},
  };
  for (const auto& c : cases) {
    ref_ptr<RecordingList> list = MakeList(6);
    list->SetReorderable(c.reorderable);
    if (c.sorter) list->SetSorter(std::make_unique<ByDescendingIndex>());
    list->SetFocus();
    list->SetFocusItem(10);
    Frames(2);
    plat::InjectKey(plat::VK_CONTROL, true);
    Frame();
    Key(plat::VK_DOWN);
    Key(plat::VK_LEFT);  // column 0: no move
    plat::InjectKey(plat::VK_CONTROL, false);
    Frame();
    EXPECT_EQ(Order(list.Get()), c.order) << c.reorderable << c.sorter;
    EXPECT_EQ(Focus(list.Get()), 10);
    list->Detach();
  }
}

TEST_F(ListWidgetTest, PressWithinTenPixelsConfirmsFartherDragsOrCancels) {
  // (6, 8): d2 = 100, a click; (7, 8): d2 = 113, a drag on a reorderable list without sorter.
  const struct {
    int dx, dy;
    bool reorderable, sorter;
    std::int32_t stateAfterMove;
    bool confirmed;
  } cases[] = {
      {6, 8, true, false, ListWidget::kPressed, true},   {6, 8, false, false, ListWidget::kPressed, true},
      {7, 8, true, false, ListWidget::kDragging, false}, {7, 8, false, false, ListWidget::kIdle, false},
      {7, 8, true, true, ListWidget::kIdle, false},
  };
  for (const auto& c : cases) {
    ref_ptr<RecordingList> list = MakeList(3);
    list->SetReorderable(c.reorderable);
    if (c.sorter) list->SetSorter(std::make_unique<ByDescendingIndex>());
    list->SetFocus();
    Point(10, 10);
    plat::InjectButton(0, true);
    Frame();
    EXPECT_EQ(list->GetInteractionState(), ListWidget::kPressed);
    Point(10 + c.dx, 10 + c.dy);
    EXPECT_EQ(list->GetInteractionState(), c.stateAfterMove) << c.dx << "," << c.dy;
    plat::InjectButton(0, false);
    Frames(2);
    EXPECT_EQ(list->GetInteractionState(), ListWidget::kIdle);
    EXPECT_EQ(list->GetConfirmed(nullptr), c.confirmed) << c.dx << "," << c.dy << " " << c.reorderable;
    EXPECT_EQ(Root()->GetFocusLock(), nullptr);
    list->Detach();
  }
}

// A quick click (or a press cut by the other button) whose press and release fall in one frame,
// a frame after the move: the press must end in that frame, not wait for a release already gone.
TEST_F(ListWidgetTest, APressThatEndsInItsOwnFrameConfirmsOrCancelsAtOnce) {
  const struct {
    bool cutByRightButton;
    std::vector<std::string> log;
  } cases[] = {{false, {"confirm 11"}}, {true, {}}};
  for (const auto& c : cases) {
    ref_ptr<RecordingList> list = MakeList(3);
    Point(-50, -50);
    Point(75, 20);  // item 11: the root and the list take the focus in this frame
    ASSERT_TRUE(list->HasFocus());
    ASSERT_EQ(Focus(list.Get()), 11);
    plat::InjectButton(0, true);
    if (c.cutByRightButton) {
      plat::InjectButton(1, true);
      plat::InjectButton(1, false);  // losing the capture cancels the left press
    } else {
      plat::InjectButton(0, false);
    }
    Frame();
    EXPECT_EQ(list->GetInteractionState(), ListWidget::kIdle) << c.cutByRightButton;
    EXPECT_EQ(Root()->GetFocusLock(), nullptr) << c.cutByRightButton;
    EXPECT_EQ(list->log, c.log);
    EXPECT_EQ(list->GetConfirmed(nullptr), !c.log.empty());
    if (!c.cutByRightButton) {
      list->SetConfirmed(-1);
      // The next quick click works as well: nothing is left pressed.
      plat::InjectButton(0, true);
      plat::InjectButton(0, false);
      Frame();
      EXPECT_EQ(list->log, (std::vector<std::string>{"confirm 11", "confirm 11"}));
    }
    list->Detach();
  }
}

TEST_F(ListWidgetTest, PointerOverAnEmptyCellDoesNothing) {
  ref_ptr<RecordingList> list = MakeList(4);  // row 1 holds only 13
  list->SetFocus();
  Point(75, 60);  // cell 4: no item
  plat::InjectButton(0, true);
  Frame();
  EXPECT_EQ(list->GetInteractionState(), ListWidget::kIdle);
  plat::InjectButton(0, false);
  Frame();
  Point(25, 60);
  EXPECT_EQ(Focus(list.Get()), 13);
}

TEST_F(ListWidgetTest, ScriptedDragReordersAndAReleaseOutsideRestores) {
  ref_ptr<RecordingList> list = MakeList(3);
  list->SetReorderable(true);
  list->SetFocus();
  Point(25, 20);  // item 10
  plat::InjectButton(0, true);
  Frame();
  Point(75, 20);  // drag starts (d2 = 2500)
  ASSERT_EQ(list->GetInteractionState(), ListWidget::kDragging);
  ASSERT_NE(list->GetDragSprite(), nullptr);
  EXPECT_EQ(list->GetDragSprite()->GetOpacity(), 150);
  Point(125, 20);  // over cell 2
  EXPECT_EQ(Order(list.Get()), (std::vector<int>{11, 12, 10}));
  plat::InjectButton(0, false);
  Frames(2);
  EXPECT_EQ(Order(list.Get()), (std::vector<int>{11, 12, 10}));
  EXPECT_EQ(list->log, std::vector<std::string>{"moved 10"});
  EXPECT_EQ(list->GetDragSprite(), nullptr);

  // Again, now out of the cells before letting go.
  Point(25, 20);  // item 11
  plat::InjectButton(0, true);
  Frame();
  Point(75, 20);  // the drag starts
  Point(76, 20);  // over cell 1
  EXPECT_EQ(Order(list.Get()), (std::vector<int>{12, 11, 10}));
  Point(75, 60);  // below the only row: outside every cell
  EXPECT_EQ(list->GetDragSprite()->GetOpacity(), 90);
  EXPECT_EQ(Order(list.Get()), (std::vector<int>{11, 12, 10}));
  plat::InjectButton(0, false);
  Frames(2);
  EXPECT_EQ(Order(list.Get()), (std::vector<int>{11, 12, 10}));
  EXPECT_EQ(list->log.size(), 1u);
}

TEST_F(ListWidgetTest, WheelScrollsThreeRowsOnlyWhenVisibleAndNothingConfirmed) {
  const struct {
    bool visible, confirmed;
    int y;
  } cases[] = {{true, false, 120}, {false, false, 0}, {true, true, 0}};
  for (const auto& c : cases) {
    ref_ptr<RecordingList> list = MakeList(18);  // six rows, content 240
    list->SetScrollAnimation(0, 0);
    list->SetFocus();
    if (c.confirmed) list->SetConfirmed(12);
    list->SetVisible(c.visible);
    Frame();
    plat::InjectWheel(-1);  // towards the user: down
    Frames(2);
    EXPECT_EQ(list->GetScrollPosition().y, c.y) << c.visible << c.confirmed;
    list->Detach();
  }
}

TEST_F(ListWidgetTest, NavigationNullStopsKeysUntilLinksComeBack) {
  ref_ptr<RecordingList> list = MakeList(3);
  list->SetFocus();
  Frames(2);
  list->SetNavigation(nullptr);
  Frame();
  Key(plat::VK_RIGHT);
  EXPECT_EQ(Focus(list.Get()), 10);
  EXPECT_EQ(list->GetNavigation(), nullptr);
  NavigationLinks links;
  list->SetNavigation(&links);
  Frame();
  Key(plat::VK_RIGHT);
  EXPECT_EQ(Focus(list.Get()), 11);
}

TEST_F(ListWidgetTest, AnEmptyListKeepsNoFocus) {
  ref_ptr<RecordingList> list = MakeList(0);
  list->SetFocus();
  Frame();
  Key(plat::VK_DOWN);
  EXPECT_FALSE(list->GetFocus(nullptr));
}

TEST_F(ListWidgetTest, SlidersAndScrollButtonsFollowAndDriveTheScroll) {
  ref_ptr<RecordingList> list = MakeList(18);  // six rows: range 0..160
  list->SetScrollAnimation(0, 0);
  ref_ptr<KivoBasicSlider> slider(new KivoBasicSlider(nullptr, nullptr, false));
  slider->SetSize(10, 100);
  slider->SetPosition(400, 100, 0);
  NavigationLinks links;
  slider->SetNavigation(&links);
  ref_ptr<KivoUIButton> down(new KivoUIButton(KivoUIButton::kMomentary, false));
  down->SetSize(20, 20);
  down->SetPosition(400, 250, 0);
  Root()->AddChild(slider.Get(), 5);
  Root()->AddChild(down.Get(), 5);
  list->AddSlider(slider.Get(), true);
  list->AddScrollButton(down.Get(), 1, 0, 0);
  EXPECT_EQ(slider->GetNavigation(), nullptr);  // the list clears their links
  Frame();
  // The list drives the slider: the value follows the scroll target.
  list->ScrollTo({0, 120}, false);
  Frame();
  EXPECT_EQ(slider->GetValueY(), 120.0f);
  // The scroll button scrolls by its rows.
  plat::InjectMouseMove(410, 260);
  Frame();
  plat::InjectButton(0, true);
  Frame();
  plat::InjectButton(0, false);
  Frames(2);
  EXPECT_EQ(list->GetScrollPosition().y, 160);  // 120 + 40, at the end of the range
  // Dragging the slider drives the list.
  plat::InjectMouseMove(405, 110);
  Frame();
  plat::InjectButton(0, true);
  Frame();
  plat::InjectMouseMove(405, 120);
  Frame();
  EXPECT_LT(list->GetScrollPosition().y, 60);
  EXPECT_EQ(list->GetScrollPosition().y, static_cast<std::int32_t>(slider->GetValueY()));
  plat::InjectButton(0, false);
  Frames(2);
  // A confirmed item marks them.
  list->SetConfirmed(12);
  Frame();
  EXPECT_TRUE(slider->GetMark());
  slider->Detach();
  down->Detach();
}

TEST_F(ListWidgetTest, NameIsTheFocusedItemsThenTheLists) {
  ref_ptr<RecordingList> list = MakeList(2);
  EXPECT_EQ(list->GetName(0), nullptr);
  list->SetName("list");
  list->SetItemName(11, "second");
  list->SetFocusItem(10);
  EXPECT_STREQ(list->GetName(0), "list");
  list->SetFocusItem(11);
  EXPECT_STREQ(list->GetName(0), "second");
  EXPECT_STREQ(list->GetItemName(-1), "list");
  EXPECT_EQ(list->GetItemName(99), nullptr);
}

TEST_F(ListWidgetTest, ItemButtonOpacityFollowsItsStates) {
  const struct {
    const char* states;
    int opacity;
  } cases[] = {{"focus|confirm", 255}, {"confirm", 215},     {"focus|select", 240},
               {"focus", 180},         {"select", 200},      {"", 140},
               {"disable", 140},       {"confirm|disable", 215}};
  ref_ptr<ListItemButton> b(new ListItemButton());
  for (const auto& c : cases) {
    b->SetStates(c.states);
    b->Update();
    EXPECT_EQ(b->Inner()->GetOpacity(), c.opacity) << c.states;
  }
}

}  // namespace
