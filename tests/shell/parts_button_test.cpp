// Appearance sprites of the game's buttons, and the common button's names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/interfaces/cdb.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/common_button.h"
#include "game/shell/parts_button.h"
#include "tests/support/game_test.h"

namespace {

// Writes a rectangle as "x0,y0,x1,y1" so expected rectangles read as plain strings.
std::string R(const KivoRect& r) {
  return std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," + std::to_string(r.y1);
}

// One layer entry of a picture: its name, its index among layers of that name, its rectangle, and
// an optional option string.
struct Layer {
  const char* name;
  int index;
  KivoRect rect;
  const char* option;
};

// A picture of cells side by side (cellW x cellH each, a different grey per cell) with the
// layers given, built in memory as the loader would attach its information.
ref_ptr<IKBg> Picture(int cellW, int cellH, int cells, const std::vector<Layer>& layers) {
  ref_ptr<IKBg> image = ScreenTest::NewImage(cellW * cells, cellH, 0);
  for (int y = 0; y < cellH; ++y)
    for (int x = 0; x < cellW * cells; ++x) image->GetRowTable()[y][x] = 0x202020u * (1 + x / cellW);
  ref_ptr<IKCDBNode> info = KivoCreate<IKCDBNode>(kivo_id::CLSID_KivoCDBNode);
  info->GetOrCreateLong("LyrInfo/width")->Set(cellW);
  info->GetOrCreateLong("LyrInfo/height")->Set(cellH);
  info->GetOrCreateLong("LyrInfo/num")->Set(cells);
  for (const Layer& l : layers) {
    // Each layer goes under LayerInfo/<name>/<index>, with its rectangle as a four-long array and
    // its option as a string.
    const std::string base = std::string("LayerInfo/") + l.name + "/" + std::to_string(l.index);
    IKCDBDataLongArray* a = info->GetOrCreateLongArray((base + "/rect").c_str());
    const int v[4] = {l.rect.x0, l.rect.y0, l.rect.x1, l.rect.y1};
    for (int i = 0; i < 4; ++i) a->Set(v[i], i);
    if (l.option) info->GetOrCreateString((base + "/option").c_str())->Set(l.option);
  }
  IKBuffer* block = nullptr;
  info->SaveToBuffer(&block);
  image->SetData("info", block);
  // The image holds the saved block under "info", so the local reference is dropped; the block
  // stays null if saving gave nothing.
  if (block) block->Release();
  return image;
}

std::string Shown(IKSpriteBg* sprite) {
  KivoRect r{0, 0, 0, 0};
  // "none" when the sprite has no source rectangle, so a missing frame reads differently from any
  // rectangle.
  if (sprite->GetSourceRect(&r) < 0) return "none";
  return R(r);
}

class PartsButtonTest : public GameTest {
 protected:
  template <class B>
  ref_ptr<B> Attach(B* button) {
    // The ref_ptr takes the new button, and adding it to the root lets Frame() update it.
    ref_ptr<B> b(button);
    Root()->AddChild(b.Get(), 0);
    return b;
  }
};

TEST(ShellFrameTable, DefaultsFillInTheOrderTwoFourOneFiveThree) {
  const struct {
    FrameTable in, out;
  } cases[] = {
      {{0, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0}},
      {{0, 1, -1, -1, -1, -1}, {0, 1, 0, 1, 0, 1}},
      {{2, -1, 5, -1, -1, -1}, {2, 2, 5, 2, 2, 2}},
      {{0, -1, -1, 3, -1, 7}, {0, 0, 0, 3, 0, 7}},
      {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplyFrameDefaults(c.in), c.out);
}

TEST_F(PartsButtonTest, StatePrecedenceIsDisableThenOnThenOff) {
  ref_ptr<KivoSpriteParts> parts(new KivoSpriteParts());
  const struct {
    const char* states;
    std::int32_t entry;
  } cases[] = {{"disable|on|focus", 5}, {"disable|off|focus", 4}, {"on|focus", 3}, {"on", 1},
               {"off|focus", 2},        {"off", 0},                {"on|off", 1},   {"focus", -1},
               {"", -1}};
  for (const auto& c : cases) {
    parts->SetStates(c.states);
    EXPECT_EQ(SelectFrameEntry(parts.Get()), c.entry) << c.states;
  }
}

TEST_F(PartsButtonTest, CellModeMovesTheSourceAndShowsTheLastCellPastTheEnd) {
  ref_ptr<IKBg> pic = Picture(40, 20, 3, {{"%parts", 0, {5, 2, 25, 18}, nullptr}});
  auto b = Attach(new SimplePartsButton(pic.Get(), 0, true));
  // The button takes the "%parts" rectangle's size, 20 x 16, and each cell moves the source right
  // by the cell width 40.
  EXPECT_EQ(b->GetSize()[0], 20);
  EXPECT_EQ(b->GetSize()[1], 16);
  const struct {
    const char* states;
    const char* rect;
  } cases[] = {{"off", "5,2,25,18"}, {"on", "45,2,65,18"}, {"off|focus", "85,2,105,18"},
               {"disable|on", "85,2,105,18"},  // cell 5 of 3: the last
               {"focus", "85,2,105,18"}};      // no on/off/disable: unchanged
  for (const auto& c : cases) {
    b->SetStates(c.states);
    Frame();
    EXPECT_EQ(Shown(b->FrameSprite()), c.rect) << c.states;
  }
  // Without the "%parts" entry the area is cell 0.
  auto whole = Attach(new SimplePartsButton(pic.Get(), 4, true));
  whole->SetStates("on");
  Frame();
  EXPECT_EQ(Shown(whole->FrameSprite()), "40,0,80,20");
}

TEST_F(PartsButtonTest, StateButtonIgnoresMinusOne) {
  ref_ptr<IKBg> pic = Picture(10, 10, 2, {});
  auto b = Attach(new PartsStateButton(pic.Get(), 0, FrameTable{-1, 1, -1, -1, -1, -1}));
  b->SetStates("on");
  Frame();
  // Entry 0 is -1, so "off" leaves the cell shown for "on" rather than choosing one.
  EXPECT_EQ(Shown(b->FrameSprite()), "10,0,20,10");
  b->SetStates("off");  // entry 0 is -1
  Frame();
  EXPECT_EQ(Shown(b->FrameSprite()), "10,0,20,10");
}

TEST_F(PartsButtonTest, ZoomModeTakesTheFirstZoomInsideThePartsAndItsOption) {
  const struct {
    const char* option;
    bool edges, centre;
  } cases[] = {{"FALSE;x", false, true}, {"false", false, true}, {"x;False", true, false}, {"", true, true}};
  for (const auto& c : cases) {
    ref_ptr<IKBg> pic = Picture(30, 30, 2,
                                {{"%parts", 0, {0, 0, 30, 30}, nullptr},
                                 {"%zoom", 0, {100, 100, 110, 110}, "false;false"},  // outside: skipped
                                 {"%zoom", 1, {5, 6, 25, 20}, c.option}});
    ref_ptr<PartsButton> b(new PartsButton(pic.Get(), 0, FrameTable{0, 1, 2, 3, 4, 5}, false));
    EXPECT_EQ(b->StretchEdges(), c.edges) << c.option;
    EXPECT_EQ(b->StretchCentre(), c.centre) << c.option;
    const std::int32_t* borders = b->ZoomBorders();
    // The borders are the zoom rectangle's distances from the 30 x 30 cell: left 5, top 6, right
    // 30 - 25 = 5, bottom 30 - 20 = 10.
    EXPECT_EQ(std::vector<std::int32_t>(borders, borders + 4), (std::vector<std::int32_t>{5, 6, 5, 10}));
  }
}

TEST_F(PartsButtonTest, ZoomModeRebuildsOnlyWhenTheFrameOrSizeChanges) {
  ref_ptr<IKBg> pic = Picture(30, 30, 2, {{"%zoom", 0, {5, 5, 25, 25}, nullptr}});
  auto b = Attach(new PartsButton(pic.Get(), 0, FrameTable{0, 1, 2, 3, 4, 5}, false));
  b->SetStates("off");
  Frame();
  IKBg* first = b->ZoomFrame();
  ASSERT_NE(first, nullptr);
  Frame();
  // The zoomed image is kept while neither the frame nor the size changes; a new size or a new
  // state makes a new one, 80 x 50 here.
  EXPECT_EQ(b->ZoomFrame(), first) << "same frame, same size: the image is kept";
  b->SetSize(80, 50);
  Frame();
  ASSERT_NE(b->ZoomFrame(), first);
  std::int32_t w = 0, h = 0;
  b->ZoomFrame()->GetSize(&w, &h);
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 50);
  IKBg* resized = b->ZoomFrame();
  b->SetStates("on");
  Frame();
  EXPECT_NE(b->ZoomFrame(), resized);
  EXPECT_EQ(b->CurrentFrame(), 1);
  // The centre came from cell 1 (grey 0x40), stretched; the corner stays cell 1's too.
  EXPECT_EQ(b->ZoomFrame()->GetRowTable()[25][40] & 0xFFFFFF, 0x404040u);
}

TEST_F(PartsButtonTest, MissingPictureGivesAnEmptyButton) {
  for (bool cell : {true, false}) {
    auto b = Attach(new SimplePartsButton(nullptr, 0, cell));
    // With no picture the button has no size and never makes a zoomed image, whichever mode it is
    // in.
    EXPECT_EQ(b->GetSize()[0], 0);
    EXPECT_EQ(b->GetSize()[1], 0);
    b->SetStates("on|focus");
    Frame();
    EXPECT_EQ(b->ZoomFrame(), nullptr);
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(PartsButtonTest, CommonButtonNames) {
  ref_ptr<IKBg> pic = Picture(10, 10, 6, {});
  ref_ptr<CommonButton> b(new CommonButton(pic.Get(), 0, KivoUIButton::kMomentary, false));
  // A fresh button has no name.
  EXPECT_EQ(b->GetName(0), nullptr);
  const struct {
    HRESULT (CommonButton::*set)(std::int32_t);
    std::int32_t n;
    const char* name;
  } cases[] = {{&CommonButton::SetItemName, 12, "item:12"},  {&CommonButton::SetItemName, 0, nullptr},
               {&CommonButton::SetOfferName, 3, "offer:3"},  {&CommonButton::SetItemName, -3, nullptr},
               {&CommonButton::SetRecipeName, 1, "recipe:1"}};
  for (const auto& c : cases) {
    EXPECT_EQ((b.Get()->*c.set)(c.n), S_OK);
    if (c.name)
      EXPECT_STREQ(b->GetName(1000), c.name) << c.n;  // the level is not looked at
    else
      EXPECT_EQ(b->GetName(0), nullptr) << c.n;
  }
  b->SetName("x");
  b->SetName(nullptr);
  EXPECT_EQ(b->GetName(0), nullptr);
  // The navigation links a button starts with: left is -1 and the reserved field 0.
  const NavigationLinks* links = b->GetNavigation();
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->left, -1);
  EXPECT_EQ(links->reserved, 0);
}

}  // namespace
