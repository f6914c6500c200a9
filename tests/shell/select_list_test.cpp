// Selection lists: frames stretched by their "%zoom" layer and reaching out by "%select", the
// list's focus frame of four sides, the item looks by state, and a golden frame of a whole list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/focus_frame_sprite.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/select_list.h"
#include "game/shell/select_list_item.h"
#include "game/shell/zoom_frame.h"
#include "tests/support/game_test.h"

namespace {

// Flattens a rectangle into four ints so that gtest can compare and print it.
std::vector<int> R(const KivoRect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

// Empty when the sprite reports no source rectangle (a negative result), which compares unequal to
// every expected rect.
std::vector<int> Shown(IKSpriteBg* sprite) {
  KivoRect r{0, 0, 0, 0};
  if (sprite->GetSourceRect(&r) < 0) return {};
  return R(r);
}

// Writes three 30 x 30 frame pictures into a temporary data root and points the engine at it, so
// every test loads them through the "parts/bas/" path.
class SelectListTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // 30 x 30 frames: a 10 px border of one colour around a clear centre.
    Frame30("pt_select.lyr", 0xFF20C040u, true);
    // Confirm frames reach outside the object like select frames; the focus-list frame has no
    // "%select" and stays inside.
    Frame30("pt_confirm.lyr", 0xFFE04020u, true);
    Frame30("pt_focuslist.lyr", 0xFF3060F0u, false);
    // Set after writing, so later loads find the new files.
    SetDataRoot(data_.str());
  }
  void TearDown() override {
    // The thumbnail is released before the engine goes down in the base TearDown.
    thumb_.Release();
    GameTest::TearDown();
  }
  // withSelect: the object sits at (4, 4)-(26, 26), so the frame reaches 4 px outside it.
  void Frame30(const char* name, std::uint32_t colour, bool withSelect) {
    // Zero pixels are fully clear.
    std::vector<std::uint32_t> pixels(30 * 30, 0);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x)
        if (x < 10 || x >= 20 || y < 10 || y >= 20) pixels[y * 30 + x] = colour;
    // The centre (10, 10)-(20, 20) is the part that stretches; the 10 px around it gives
    // ZoomBorders of 10 each.
    std::string desc = "layer %zoom 0 10 10 20 20\n";
    // Object rect (4, 4)-(26, 26) in a 30 px picture gives SelectMargins of 4 on each side.
    if (withSelect) desc += "layer %select 0 4 4 26 26\n";
    WriteLyr(data_.str() + "/pic/parts/bas/" + name, pixels, 30, 30, desc);
  }
  ref_ptr<ZoomFrame> Zoom(const char* name) {
    return ref_ptr<ZoomFrame>(new ZoomFrame(LoadImage((std::string("parts/bas/") + name).c_str(), 5).Get()));
  }
  TempDir data_;
  ref_ptr<IKBg> thumb_;
};

// A 50 x 40 object with 4 px margins builds 58 x 48. Asking again for the same size returns false
// and builds nothing; a new size rebuilds, so two builds in all.
TEST_F(SelectListTest, ZoomFrameRebuildsOnlyForANewSize) {
  ref_ptr<ZoomFrame> z = Zoom("pt_select.lyr");
  EXPECT_EQ((std::vector<int>(z->ZoomBorders(), z->ZoomBorders() + 4)), (std::vector<int>{10, 10, 10, 10}));
  EXPECT_EQ((std::vector<int>(z->SelectMargins(), z->SelectMargins() + 4)), (std::vector<int>{4, 4, 4, 4}));
  EXPECT_TRUE(z->Resize({50, 40}));
  ASSERT_NE(z->GetBuilt(), nullptr);
  EXPECT_EQ(R(*z->GetBuilt()->GetRect()), (std::vector<int>{0, 0, 58, 48}));
  EXPECT_FALSE(z->Resize({50, 40}));
  EXPECT_TRUE(z->Resize({20, 20}));
  EXPECT_EQ(z->BuildCount(), 2);
  // Without "%select" the frame lies inside the object.
  ref_ptr<ZoomFrame> inside = Zoom("pt_focuslist.lyr");
  // No "%select" gives zero margins, so the build is exactly the object size.
  EXPECT_EQ(inside->SelectMargins()[0], 0);
  inside->Resize({50, 40});
  EXPECT_EQ(R(*inside->GetBuilt()->GetRect()), (std::vector<int>{0, 0, 50, 40}));
  // No picture: a frame that shows nothing.
  ZoomFrame none(nullptr);
  // A null picture still accepts a size but never has a built image.
  EXPECT_TRUE(none.Resize({5, 5}));
  EXPECT_EQ(none.GetBuilt(), nullptr);
}

TEST_F(SelectListTest, FocusFrameDrawsFourSidesAndNoCentre) {
  // Each side is a separate sprite showing one strip of the built frame, offset by the -4 px
  // select margin.
  ref_ptr<FocusFrameSprite> f(new FocusFrameSprite(LoadImage("parts/bas/pt_select.lyr", 5).Get()));
  f->SetSize(100, 60);  // built 108 x 68
  Root()->AddChild(f.Get(), 0);
  Frame();
  const struct {
    int side;
    std::vector<int> rect;
    float x, y;
  } cases[] = {
      {FocusFrameSprite::kTop, {0, 0, 108, 10}, -4, -4},
      {FocusFrameSprite::kBottom, {0, 58, 108, 68}, -4, 54},
      {FocusFrameSprite::kLeft, {0, 10, 10, 58}, -4, 6},
      {FocusFrameSprite::kRight, {98, 10, 108, 58}, 94, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(f->Side(c.side)), c.rect) << c.side;
    EXPECT_EQ(f->Side(c.side)->GetPosition()[0], c.x) << c.side;
    EXPECT_EQ(f->Side(c.side)->GetPosition()[1], c.y) << c.side;
  }
  f->SetSize(120, 60);  // the next frame follows
  Frame();
  // 120 + 4 + 4 = 128 px wide after the rebuild.
  EXPECT_EQ(Shown(f->Side(FocusFrameSprite::kTop)), (std::vector<int>{0, 0, 128, 10}));
  f->Detach();
}

// "disable" adds the veil whatever else is set; "select" or "confirm" picks which shared frame is
// shown; "focus" alone changes neither.
TEST_F(SelectListTest, ItemLooksByState) {
  ref_ptr<ZoomFrame> select = Zoom("pt_select.lyr"), confirm = Zoom("pt_confirm.lyr");
  enum Frame { kNone, kSelect, kConfirm };
  const struct {
    const char* states;
    bool veil;
    Frame frame;
  } cases[] = {
      {"", false, kNone},
      {"select", false, kSelect},
      {"focus|select", false, kSelect},
      {"confirm", false, kConfirm},
      {"focus|confirm", false, kConfirm},
      {"disable", true, kNone},
      {"disable|select", true, kSelect},
      {"confirm|disable", true, kConfirm},
  };
  thumb_ = NewImage(20, 10, 0);
  for (const auto& c : cases) {
    // Each item shares the same two ZoomFrames, so their build count shows whether items of one
    // size rebuild.
    ref_ptr<SelectListItem> item(new SelectListItem(select, confirm));
    item->SetSize(50, 40);
    item->SetImage(thumb_.Get());
    item->SetStates(c.states);
    Root()->AddChild(item.Get(), 0);
    Frames(2);
    // The veil may not exist until it is first needed, hence the null check.
    EXPECT_EQ(item->Veil() != nullptr && item->Veil()->IsVisible(), c.veil) << c.states;
    if (c.veil) {
      std::uint32_t colour = 0;
      item->Veil()->GetColor(&colour);
      // Half-transparent black, drawn above the content at priority 10, and as wide as the item.
      EXPECT_EQ(colour, 0x7F000000u);
      EXPECT_EQ(item->Veil()->GetPriority(), 10);
      EXPECT_EQ(item->Veil()->GetSize()[0], 50);
    }
    IKSpriteBg* frame = item->FrameSprite();
    EXPECT_EQ(frame->IsVisible() != 0, c.frame != kNone) << c.states;
    if (c.frame != kNone) {
      IKBg* shown = nullptr;
      ASSERT_GE(frame->GetImage(&shown, nullptr), 0);
      // The frame shows the ZoomFrame's shared build itself, not a copy; the reference GetImage
      // hands out is released next.
      EXPECT_EQ(shown, (c.frame == kSelect ? select : confirm)->GetBuilt()) << c.states;
      shown->Release();
      // -4 is the select margin, so the frame reaches outside the item.
      EXPECT_EQ(frame->GetPosition()[0], -4);
    }
    // The content is centred.
    EXPECT_EQ(item->ContentSprite()->GetPosition()[0], 15);
    EXPECT_EQ(item->ContentSprite()->GetPosition()[1], 15);
    item->Detach();
  }
  // Items of one size share one build; another size rebuilds the shared frame.
  EXPECT_EQ(select->BuildCount(), 1);
  // One item at 60 x 40 is enough to rebuild the shared select frame.
  ref_ptr<SelectListItem> other(new SelectListItem(select, confirm));
  other->SetSize(60, 40);
  other->SetStates("select");
  Root()->AddChild(other.Get(), 0);
  Frames(2);
  EXPECT_EQ(select->BuildCount(), 2);
  other->Detach();
}

TEST_F(SelectListTest, MissingFramePicturesFrameNothing) {
  // An empty data root, so no frame picture can be found.
  TempDir empty;
  SetDataRoot(empty.str());
  const KivoSize cell = {50, 40};
  ref_ptr<SelectList> list(new SelectList(&cell, 2));
  thumb_ = NewImage(20, 10, 0);
  list->AddItem(0, thumb_.Get());
  list->SetSize(100, 40);
  Root()->AddChild(list.Get(), 0);
  // Confirming the item still makes no confirm frame image, yet the item sprite exists.
  list->SetConfirmed(0);
  Frames(2);
  auto* item = static_cast<SelectListItem*>(list->GetItemSprite(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(list->GetConfirmFrame()->GetBuilt(), nullptr);
  list->Detach();
}

TEST_F(SelectListTest, GoldenListWithFocusFrameAndVeil) {
  // The sample's thumbnail frame, list frames and backgrounds.
  ASSERT_TRUE(UseSampleData()) << "no generated sample data in " << SampleDataDir();
  // Three 140 x 110 cells across; seven items need three rows, so the list is 420 x 330.
  const KivoSize cell = {140, 110};
  ref_ptr<SelectList> list(new SelectList(&cell, 3));
  ref_ptr<IKBg> strip = LoadImage("parts/memory/thumb.lyr", 5);
  ASSERT_TRUE(strip);
  std::int32_t w = 0, h = 0;
  strip->GetSize(&w, &h);
  ASSERT_EQ(w, 5 * 130) << "five looks of 130 x 100";
  ASSERT_EQ(h, 100);
  // Each item: the thumbnail's plain look (cell 1) with one of the sample's backgrounds shrunk
  // into its "%thumb" area (5, 5)-(125, 95).
  std::vector<ref_ptr<IKBg>> thumbs;
  for (int i = 0; i < 7; ++i) {
    // The same alpha mode as the strip, so the copied pixels keep their meaning.
    thumbs.push_back(NewImage(130, 100, strip->GetAlphaMode()));
    IKBg* thumb = thumbs.back().Get();
    ASSERT_TRUE(thumb);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 130; ++x) thumb->GetRowTable()[y][x] = strip->GetRowTable()[y][130 + x];
    // Cycles through bg001, bg002 and bg003.
    const std::string bg = "pic/bg/bg00" + std::to_string(1 + i % 3) + ".lyr";
    ref_ptr<IKBg> scene = LoadImage(bg.c_str(), 5);
    ASSERT_TRUE(scene) << bg;
    const KivoSize inner = {120, 90};
    ASSERT_EQ(thumb->Blt(scene.Get(), 5, 5, 255, nullptr, &inner, nullptr), S_OK);
    list->AddItem(i, thumb);
  }
  // Item 4 is drawn with the veil in the golden frame.
  list->SetItemEnabled(4, false);
  list->SetSize(420, 330);
  list->SetPosition(190, 135, 0);
  Root()->AddChild(list.Get(), 0);
  // The list takes one frame in the scene before it is given focus.
  Frame();
  list->SetFocus();
  list->SetFocusItem(0);
  Frames(3);
  EXPECT_TRUE(list->GetFocusFrame()->IsVisible());
  // The focus frame spans the whole list.
  EXPECT_EQ(list->GetFocusFrame()->GetSize()[0], 420);
  ExpectFrame("shell/select_list");
  // Losing focus hides the focus frame again.
  list->KillFocus();
  Frames(2);
  EXPECT_FALSE(list->GetFocusFrame()->IsVisible());
  list->Detach();
}

}  // namespace
