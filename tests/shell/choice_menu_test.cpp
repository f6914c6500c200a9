// The choice menu: its column, fades, the items' looks by "show", the default focus, and a pick
// by a click that writes the answer once and plays the two menu sounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "adv/scenario/request_handler.h"
#include "engine/data/cdb_node.h"
#include "engine/graphics/image/bg_info.h"
#include "game/shell/choice_menu.h"
#include "game/shell/choice_menu_item.h"
#include "platform/event_injection.h"
#include "tests/shell/game_windows_fixture.h"

namespace {

// One menu item as MenuNode writes it into the data node; -99 in show or isDefault leaves that key
// out entirely, so the tests can check how the menu treats an item with no such value.
struct ItemSpec {
  std::int32_t id;
  const char* text;
  std::int32_t show;     // -99: no "show" value
  std::int32_t isDefault;  // -99: no "default" value
};

// Builds the data node that ChoiceMenu::Build reads: the ids go into menu_info/order in the given
// order, and each id gets menu_item/<id>/text plus optional show and default longs. For example,
// ids 5 and 6 give paths menu_item/5/text and menu_item/6/text.
ref_ptr<IKCDBNode> MenuNode(const std::vector<ItemSpec>& items) {
  ref_ptr<IKCDBNode> menu = CreateCDBNode();
  IKCDBDataLongArray* order = menu->GetOrCreateLongArray("menu_info/order");
  std::int32_t n = 0;
  for (const ItemSpec& item : items) {
    // n counts every item given, including ones whose show later hides them, so the order array
    // keeps one slot per spec.
    order->Set(item.id, n++);
    const std::string base = "menu_item/" + std::to_string(item.id) + "/";
    menu->GetOrCreateString((base + "text").c_str())->Set(item.text);
    if (item.show != -99) menu->GetOrCreateLong((base + "show").c_str())->Set(item.show);
    if (item.isDefault != -99) menu->GetOrCreateLong((base + "default").c_str())->Set(item.isDefault);
  }
  return menu;
}

class ChoiceMenuTest : public GameWindowsTest {
 protected:
  // Detaches before releasing so the menu is out of the scene before the base fixture tears the
  // windows down; Show may have left a menu attached from any test.
  void TearDown() override {
    if (menu_) menu_->Detach();
    menu_.Release();
    GameWindowsTest::TearDown();
  }
  // Builds, attaches (the default focus is taken then) and requests "open", as the presenter does.
  void Show(const std::vector<ItemSpec>& items) {
    node_ = MenuNode(items);
    menu_ = ref_ptr<ChoiceMenu>(new ChoiceMenu());
    // A failed ASSERT here returns only from Show, not from the test, so callers go on with a menu
    // that may not be built.
    ASSERT_EQ(menu_->Build(node_.Get()), S_OK);
    AddToScene(menu_.Get(), 200);
    menu_->RequestEffect("open");
  }
  // ASSERT fails the test if the open effect is still running after RunUntil's bound of 200; the
  // extra frame runs once the effect has ended.
  void OpenFully() {
    ASSERT_TRUE(RunUntil([&] { return !menu_->IsEffectRunning(); }, 200));
    Frame();
  }
  // k indexes Items(), which holds only the shown items, so it counts shown positions, not ids.
  float ItemY(std::size_t k) { return menu_->Items()[k].button->GetPosition()[1]; }
  // The cast relies on each item button's parts being a ChoiceMenuItem.
  ChoiceMenuItem* Face(std::size_t k) {
    return static_cast<ChoiceMenuItem*>(menu_->Items()[k].button->GetParts());
  }

  ref_ptr<IKCDBNode> node_;
  ref_ptr<ChoiceMenu> menu_;
};

// The expected rows fit a column centred on y 210 with 60 between items: n 3 starts at 210 - 60 =
// 150 and n 4 at 210 - 90 = 120. Each button is 500 wide and starts at x 400 - 250 = 150.
TEST_F(ChoiceMenuTest, ItemsStandInAColumnCentredOnTheScreen) {
  const struct { int n; std::vector<float> ys; } rows[] = {
      {1, {210}}, {3, {150, 210, 270}}, {4, {120, 180, 240, 300}}};
  for (const auto& row : rows) {
    std::vector<ItemSpec> items;
    for (int i = 0; i < row.n; ++i) items.push_back({10 + i, "選ぶ", 1, 0});
    Show(items);
    Frame();
    ASSERT_EQ(menu_->Items().size(), static_cast<std::size_t>(row.n));
    for (int k = 0; k < row.n; ++k) {
      EXPECT_EQ(ItemY(k), row.ys[k]) << "n " << row.n << ", item " << k;
      EXPECT_EQ(menu_->Items()[k].button->GetPosition()[0], 400 - 500 / 2);
      EXPECT_EQ(menu_->Items()[k].button->GetSize()[0], 500);
    }
    // Each round's Show builds a new menu, so the previous one is detached here; TearDown detaches
    // the last.
    menu_->Detach();
  }
}

// The first sampled frame lasts 16 ms yet reads as time 0, and later frames add only the gap to
// the next sample. The open fade runs past 499 ms and ends one millisecond later. At a half of its
// 500 ms it gives 191, and the close fade gives 143 and 63 at a quarter and a half of its 1500 ms,
// the same values EaseByte curve 1 gives at those fractions.
TEST_F(ChoiceMenuTest, OpenAndCloseFadeAlongTheirCurves) {
  Show({{1, "はい", 1, 0}, {2, "いいえ", 1, 0}});
  const struct { int t; std::uint8_t opacity; } open[] = {{0, 0}, {100, 91}, {250, 191}, {400, 244}, {499, 254}};
  int last = 0;
  for (const auto& row : open) {
    Frame(row.t == 0 ? 16 : static_cast<std::uint32_t>(row.t - last));
    last = row.t;
    EXPECT_EQ(menu_->Items()[0].button->GetOpacity(), row.opacity) << "open, t " << row.t;
    EXPECT_TRUE(menu_->IsEffectRunning());
  }
  Frame(1);
  EXPECT_FALSE(menu_->IsEffectRunning());
  EXPECT_EQ(menu_->Items()[1].button->GetOpacity(), 255);

  menu_->RequestEffect("close");
  const struct { int t; std::uint8_t opacity; } close[] = {{0, 255}, {375, 143}, {750, 63}, {1125, 15}, {1499, 0}};
  last = 0;
  for (const auto& row : close) {
    Frame(row.t == 0 ? 16 : static_cast<std::uint32_t>(row.t - last));
    last = row.t;
    EXPECT_EQ(menu_->Items()[0].button->GetOpacity(), row.opacity) << "close, t " << row.t;
    // The item stays visible through the whole close fade and is hidden only on the frame after it
    // ends.
    EXPECT_EQ(menu_->Items()[0].button->IsVisible(), 1);
  }
  Frame(1);
  EXPECT_FALSE(menu_->IsEffectRunning());
  EXPECT_EQ(menu_->Items()[0].button->IsVisible(), 0);
}

TEST_F(ChoiceMenuTest, ShowRulesDefaultsAndAClickDecideOnce) {
  // Id 5 (show 0) is hidden, so Items() holds ids 6, 7, 8 and 9. Id 7 (show 2) is item 1, which is
  // dimmed to text opacity 150 and disabled. Ids 8 and 9 are both defaults, so item 2 takes the
  // focus. Item 3 is id 9.
  Show({{5, "見ない", 0, 1}, {6, "星を数える", 1, 0}, {7, "まだ選べない", 2, 0}, {8, "屋上に残る", 1, 1},
        {9, "帰る", 1, 1}});
  Frame();
  ASSERT_EQ(menu_->Items().size(), 4u) << "a hidden item leaves no gap";
  EXPECT_EQ(ItemY(0), 120);
  OpenFully();
  Frames(2);
  EXPECT_TRUE(menu_->Items()[2].button->HasFocus()) << "the first of two defaults";
  EXPECT_EQ(Face(1)->Text()->GetOpacity(), 150);
  EXPECT_FALSE(menu_->Items()[1].button->IsEnabled());
  EXPECT_EQ(Face(1)->ShownPart(), 4);
  EXPECT_EQ(Face(2)->ShownPart(), 3) << "off with the focus";
  EXPECT_EQ(Face(0)->ShownPart(), 1) << "off";

  sound_.Clear();
  ClickOn(menu_->Items()[1].button.Get());  // disabled: nothing
  EXPECT_FALSE(menu_->IsDecided());
  ClickOn(menu_->Items()[3].button.Get());
  EXPECT_TRUE(menu_->IsDecided());
  EXPECT_EQ(CdbLong(node_.Get(), "result/id", -1), 9);
  // The single click plays two menu sounds, preloaded slots 0 and 1.
  EXPECT_EQ(sound_.Texts("se."), (std::vector<std::string>{"se.PlayPreloaded 0 0", "se.PlayPreloaded 1 0"}));
  EXPECT_EQ(Face(3)->ShownPart(), 2) << "on";

  // Written once: a later press changes nothing.
  menu_->Items()[0].button->SetOn(true);
  Frames(2);
  EXPECT_EQ(CdbLong(node_.Get(), "result/id", -1), 9);
}

// Three frames fall well inside the fade-in, so the click arrives while the effect runs and the
// button is not latched.
TEST_F(ChoiceMenuTest, NothingCanBePickedWhileTheMenuFadesIn) {
  Show({{1, "はい", 1, 0}, {2, "いいえ", 1, 0}});
  Frames(3);
  ASSERT_TRUE(menu_->IsEffectRunning());
  ClickOn(menu_->Items()[0].button.Get());
  EXPECT_FALSE(menu_->Items()[0].button->IsOn());
  OpenFully();
  EXPECT_FALSE(menu_->IsDecided());
  EXPECT_EQ(CdbLong(node_.Get(), "result/id", -1), -1);
}

// A system command's procedure (a save screen, a question) during which the player clicks.
class ClickingHandler final : public KivoRefObject<IKRequestHandler> {
 public:
  explicit ClickingHandler(std::function<void()> body) : body_(std::move(body)) {}
  std::int32_t Invoke(const char*, const char*, IKScenario*) override {
    body_();
    return 1;
  }

 private:
  std::function<void()> body_;
};

TEST_F(ChoiceMenuTest, NothingCanBePickedWhileASystemCommandRunsOverTheMenu) {
  Show({{1, "はい", 1, 0}, {2, "いいえ", 1, 0}});
  OpenFully();
  // The depth scope stays open for the rest of the test, so the request below is processed inside
  // it.
  KivoScenario::DepthScope run(s_);
  const ref_ptr<ClickingHandler> handler(new ClickingHandler([&] { ClickOn(menu_->Items()[0].button.Get()); }));
  s_->RegisterSubObject("save", handler.Get());
  s_->Request("save", nullptr);
  s_->ProcessRequest();
  Frames(2);
  EXPECT_FALSE(menu_->IsDecided()) << "a click under the running command picked a choice";
  EXPECT_EQ(CdbLong(node_.Get(), "result/id", -1), -1);
  // Once the command is over the same click picks (the pointer comes anew, as a player's would).
  plat::InjectMouseMove(1, 1);
  Frame();
  ClickOn(menu_->Items()[0].button.Get());
  EXPECT_TRUE(menu_->IsDecided());
  EXPECT_EQ(CdbLong(node_.Get(), "result/id", -1), 1);
}

// printf-style sequences in the text must reach the glyphs unchanged, with no formatting applied.
TEST_F(ChoiceMenuTest, ItemTextIsShownLiterally) {
  Show({{1, "%d%s%n 100%", 1, 0}});
  std::string shown;
  for (const TextGlyphRecord& g : Face(0)->Text()->Glyphs())
    if (g.code) shown += static_cast<char>(g.code);
  EXPECT_EQ(shown, "%d%s%n 100%");
}

// An empty item list, a node without menu keys, items lacking show or default, and an empty text
// must all build, and Build(nullptr) must fail with E_FAIL. The last open shows the menu still
// runs its effects afterwards.
TEST_F(ChoiceMenuTest, EmptyAndIncompleteMenuNodesLeaveAUsableMenu) {
  Show({});
  Frames(3);
  EXPECT_TRUE(menu_->Items().empty());
  OpenFully();
  ref_ptr<IKCDBNode> bare = CreateCDBNode();
  EXPECT_EQ(menu_->Build(bare.Get()), S_OK);
  EXPECT_TRUE(menu_->Items().empty());
  EXPECT_EQ(menu_->Build(MenuNode({{3, "どこへ", -99, -99}, {4, "", 1, -99}}).Get()), S_OK);
  EXPECT_EQ(menu_->Items().size(), 2u) << "no \"show\" is shown";
  EXPECT_EQ(menu_->Build(nullptr), E_FAIL);
  menu_->RequestEffect("open");
  OpenFully();
}

// The item picture in memory: a strip of two 40 x 20 cells, with text and zoom layers.
class ChoiceItemPictureTest : public GameWindowsTest {
 protected:
  void SetUp() override {
    UseOwnPictures();
    GameWindowsTest::SetUp();
  }
  // Overrides the fixture's picture writing so the item strip has only two cells.
  void WriteOwnPictures() override {
    WritePicture("pic/parts/frame/win_menu_base.lyr", 80, 20, 0xFF405080,
                 "cells 40 20 2\nlayer %text 0 4 2 36 18\nlayer %zoom 0 4 4 36 16\n");
  }
};

// With two cells, each state asks for a cell past the strip, and ShownPart gives cell 1, the last
// one. The face width 500 comes from the constructor, not the 40-pixel cell.
TEST_F(ChoiceItemPictureTest, FewerCellsShowTheLastOneAndNoPictureDrawsNothing) {
  ref_ptr<SoundButton> button(new SoundButton(new ChoiceMenuItem("はい", 500), KivoUIButton::kLatch, false));
  auto* face = static_cast<ChoiceMenuItem*>(button->GetParts());
  EXPECT_EQ(face->PartCount(), 2);
  face->SetStates("disable|off");
  EXPECT_EQ(face->ShownPart(), 1);
  face->SetStates("focus|off");
  EXPECT_EQ(face->ShownPart(), 1);
  face->SetStates("on");
  EXPECT_EQ(face->ShownPart(), 1);
  face->SetStates("off");
  EXPECT_EQ(face->ShownPart(), 1);
  EXPECT_EQ(face->GetSize()[0], 500);
  // Two frames draw the face once attached, then it is detached so the fixture's teardown finds
  // nothing left.
  AddToScene(button.Get(), 0);
  Frames(2);
  button->Detach();

}

// UseOwnPictures is set but nothing is written, so the item finds no picture: PartCount is 0 and
// ShownPart is -1.
class ChoiceItemNoPictureTest : public GameWindowsTest {
 protected:
  void SetUp() override {
    UseOwnPictures();
    GameWindowsTest::SetUp();
  }
};

TEST_F(ChoiceItemNoPictureTest, NoPictureDrawsNothing) {
  ref_ptr<SoundButton> bare(new SoundButton(new ChoiceMenuItem("いいえ", 500), KivoUIButton::kLatch, false));
  auto* none = static_cast<ChoiceMenuItem*>(bare->GetParts());
  EXPECT_EQ(none->PartCount(), 0);
  none->SetStates("disable");
  EXPECT_EQ(none->ShownPart(), -1);
  AddToScene(bare.Get(), 0);
  Frames(2);
  bare->Detach();
}

}  // namespace
