// Layer information of pictures: cells, layers and options, nine-slice frames and block-average
// shrinking.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/image/bg_info.h"
#include "engine/graphics/image/bg_resize.h"
#include "engine/graphics/image/bg_stretch.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blitcore_classes.h"
#include "tests/support/engine_test.h"

namespace {

class BgInfoTest : public EngineTest {
 protected:
  // Registers the blitcore classes so that pictures and data nodes can be made by class id.
  void SetUp() override {
    EngineTest::SetUp();
    RegisterBlitCoreClasses(GetInterfaceMng());
  }
  // A picture whose pixel (x, y) is 0x00XXYY00 | index, with an information node to fill.
  ref_ptr<IKBg> Picture(int w, int h, std::uint8_t alpha = 0) {
    // Each pixel is (x << 12) | y, with 0xFF in the top byte when alpha is set, so (3, 5) holds
    // 0x3005 and pixels with y under 4096 all differ; comparing against the source shows where a
    // frame pixel came from.
    ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    EXPECT_EQ(image->Create(w, h, alpha, 0), S_OK);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image->GetRowTable()[y][x] = (alpha ? 0xFF000000u : 0u) | (x << 12) | y;
    return image;
  }
  // Stores the node as the picture's "info" block and answers the picture's own node.
  static IKCDBNode* GiveInfo(IKBg* image, IKCDBNode* info) {
    // Serialises the node into a buffer and stores it under "info". The local reference is
    // released once stored, and the node the picture then gives back is what the tests inspect.
    IKBuffer* block = nullptr;
    info->SaveToBuffer(&block);
    image->SetData("info", block);
    if (block) block->Release();
    return image->GetInfoNode();
  }
  static ref_ptr<IKCDBNode> Node() { return KivoCreate<IKCDBNode>(kivo_id::CLSID_KivoCDBNode); }
  // Writes x0, y0, x1, y1 to indices 0 to 3 of the long array at path.
  static void SetRect(IKCDBNode* n, const char* path, int x0, int y0, int x1, int y1) {
    IKCDBDataLongArray* a = n->GetOrCreateLongArray(path);
    const int v[4] = {x0, y0, x1, y1};
    for (int i = 0; i < 4; ++i) a->Set(v[i], i);
  }
  static std::string R(const KivoRect& r) {
    return std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," + std::to_string(r.y1);
  }
};

TEST_F(BgInfoTest, CellsOfAStripAndTheWholePictureWithoutOne) {
  ref_ptr<IKBg> image = Picture(128, 20);
  auto n = Node();
  n->GetOrCreateLong("LyrInfo/width")->Set(32);
  n->GetOrCreateLong("LyrInfo/height")->Set(20);
  n->GetOrCreateLong("LyrInfo/num")->Set(4);
  GiveInfo(image.Get(), n.Get());
  KivoBgInfo info(image.Get());
  EXPECT_EQ(info.GetCellCount(), 4);
  KivoRect r;
  // 32-wide cells in a 128-wide strip: cell 2 spans x 64 to 96, and index 9 is lowered to the last
  // cell, 96 to 128.
  info.GetCellRect(2, &r);
  EXPECT_EQ(R(r), "64,0,96,20");
  info.GetCellRect(9, &r);
  EXPECT_EQ(R(r), "96,0,128,20") << "lowered to the last cell";

  // With an empty info node the picture counts as one cell covering the whole of it, and reading
  // it writes LyrInfo/num = 0 into the node.
  ref_ptr<IKBg> plain = Picture(50, 40);
  IKCDBNode* bare = GiveInfo(plain.Get(), Node().Get());
  KivoBgInfo none(plain.Get());
  EXPECT_EQ(none.GetCellCount(), 1);
  none.GetCellRect(3, &r);
  EXPECT_EQ(R(r), "0,0,50,40");
  ASSERT_NE(bare->GetData("LyrInfo/num"), nullptr) << "the missing count is made in the node";
  EXPECT_EQ(static_cast<IKCDBDataLong*>(bare->GetData("LyrInfo/num"))->Get(), 0);
  // With no info block at all, the layer queries fail or answer null.
  ref_ptr<IKBg> noInfo = Picture(7, 5);
  KivoBgInfo nothing(noInfo.Get());
  EXPECT_EQ(nothing.GetCellCount(), 1);
  EXPECT_EQ(nothing.GetLayerCount("%a"), 0);
  EXPECT_EQ(nothing.GetLayerRect("%a", 0, &r), E_FAIL);
  EXPECT_EQ(nothing.GetLayerOption("%a", 0), nullptr);
}

// Layers are counted from 0 up to the first missing index, so 0 and 1 count and 3, past the gap,
// is ignored. %bad has a single long, not an array, so its rect fails.
TEST_F(BgInfoTest, LayersCountWithoutGapsAndRectsMustBeLongArrays) {
  ref_ptr<IKBg> image = Picture(100, 100);
  auto n = Node();
  SetRect(n.Get(), "LayerInfo/%btn/0/rect", 1, 2, 3, 4);
  SetRect(n.Get(), "LayerInfo/%btn/1/rect", 5, 6, 7, 8);
  SetRect(n.Get(), "LayerInfo/%btn/3/rect", 9, 9, 9, 9);
  n->GetOrCreateString("LayerInfo/%btn/1/option")->Set("on|off");
  n->GetOrCreateLong("LayerInfo/%bad/0/rect")->Set(5);
  GiveInfo(image.Get(), n.Get());
  KivoBgInfo info(image.Get());
  EXPECT_EQ(info.GetLayerCount("%btn"), 2);
  EXPECT_EQ(info.GetLayerCount("%none"), 0);
  KivoRect r;
  ASSERT_EQ(GetBgLayerRect(image.Get(), "%btn", 1, &r), S_OK);
  EXPECT_EQ(R(r), "5,6,7,8");
  EXPECT_EQ(info.GetLayerRect("%btn", 2, &r), E_FAIL);
  EXPECT_EQ(info.GetLayerRect("%bad", 0, &r), E_FAIL);
  EXPECT_STREQ(info.GetLayerOption("%btn", 1), "on|off");
  // A layer without an option answers an empty string, and an unknown group answers null.
  EXPECT_STREQ(info.GetLayerOption("%btn", 0), "");
  EXPECT_EQ(info.GetLayerOption("%none", 0), nullptr);
}

// The first word sets edges and the second sets centre. "false" in any letter case clears the
// flag, other words set it, and a leading space doesn't stop the match.
TEST_F(BgInfoTest, ZoomOptionWords) {
  struct Case {
    const char* option;
    bool edges, centre;
  } cases[] = {
      {"false;false", false, false}, {"x;FALSE", true, false}, {"", true, true},
      {"False; false", false, false}, {";false", true, true},  // an empty first word ends the reading
  };
  for (const Case& c : cases) {
    bool e = false, m = false;
    ParseZoomOption(c.option, &e, &m);
    EXPECT_EQ(e, c.edges) << c.option;
    EXPECT_EQ(m, c.centre) << c.option;
  }
  const std::string longWord = std::string(1500, 'x') + ";false";
  bool e = false, m = false;
  ParseZoomOption(longWord.c_str(), &e, &m);
  EXPECT_TRUE(m) << "a first word cut at 1023 bytes leaves no second";
}

TEST_F(BgInfoTest, NineSliceKeepsCornersExactAndTilesOrStretches) {
  ref_ptr<IKBg> src = Picture(100, 50);
  IKBg* out = nullptr;
  // Margins of 10 on each side: the corners copy exactly, the right ones from source x 90-99 to
  // frame 290-299 and the bottom ones from y 40-49 to 70-79.
  ASSERT_EQ(StretchBgNineSlice(src.Get(), nullptr, 300, 80, 10, 10, 10, 10, true, true, &out), S_OK);
  ref_ptr<IKBg> frame(out);
  out->Release();  // ref_ptr took its own
  std::int32_t w = 0, h = 0;
  frame->GetSize(&w, &h);
  ASSERT_EQ(w, 300);
  ASSERT_EQ(h, 80);
  auto px = [](IKBg* i, int x, int y) { return i->GetRowTable()[y][x]; };
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      ASSERT_EQ(px(frame.Get(), x, y), px(src.Get(), x, y));
      ASSERT_EQ(px(frame.Get(), 290 + x, y), px(src.Get(), 90 + x, y));
      ASSERT_EQ(px(frame.Get(), x, 70 + y), px(src.Get(), x, 40 + y));
      ASSERT_EQ(px(frame.Get(), 290 + x, 70 + y), px(src.Get(), 90 + x, 40 + y));
    }
  // Tiled: the centre repeats the source centre every 80 x 30 pixels.
  ASSERT_EQ(StretchBgNineSlice(src.Get(), nullptr, 300, 80, 10, 10, 10, 10, false, false, &out), S_OK);
  ref_ptr<IKBg> tiled(out);
  out->Release();
  // The source centre is 80 x 30, so frame (95, 43) sits at (85, 33) in the centre band, which
  // wraps to (5, 3) and so to source (15, 13).
  EXPECT_EQ(px(tiled.Get(), 10 + 80 + 5, 10 + 30 + 3), px(src.Get(), 15, 13));
  EXPECT_EQ(px(tiled.Get(), 10 + 5, 0), px(src.Get(), 15, 0)) << "top band tiled";
  // Non-positive bands are left out in both modes: margins larger than the picture.
  for (bool stretch : {true, false}) {
    // Margins of 60 + 60 against width 30 and 30 + 30 against height 20 leave the middle bands
    // negative, yet the call still succeeds.
    ASSERT_EQ(StretchBgNineSlice(src.Get(), nullptr, 30, 20, 60, 30, 60, 30, stretch, stretch, &out), S_OK);
    out->Release();
  }
  // A null source or a zero target width fails.
  EXPECT_EQ(StretchBgNineSlice(nullptr, nullptr, 30, 20, 1, 1, 1, 1, true, true, &out), E_FAIL);
  EXPECT_EQ(StretchBgNineSlice(src.Get(), nullptr, 0, 20, 1, 1, 1, 1, true, true, &out), E_FAIL);
}

TEST_F(BgInfoTest, ZoomLayerGivesTheMarginsInsideOneCell) {
  ref_ptr<IKBg> src = Picture(60, 40);
  auto n = Node();
  n->GetOrCreateLong("LyrInfo/width")->Set(60);
  n->GetOrCreateLong("LyrInfo/height")->Set(40);
  // Inside the 60 x 40 cell this rect gives margins of left 8, top 6, right 60 - 50 = 10 and
  // bottom 40 - 30 = 10; "x;false" clears only the centre flag, and the centre tiles.
  SetRect(n.Get(), "LayerInfo/%zoom/0/rect", 8, 6, 50, 30);  // margins 8, 6, 10, 10
  n->GetOrCreateString("LayerInfo/%zoom/0/option")->Set("x;false");
  GiveInfo(src.Get(), n.Get());
  IKBg* out = nullptr;
  ASSERT_EQ(StretchBgByZoomLayer(src.Get(), nullptr, 200, 100, &out), S_OK);
  ref_ptr<IKBg> frame(out);
  out->Release();
  auto px = [](IKBg* i, int x, int y) { return i->GetRowTable()[y][x]; };
  EXPECT_EQ(px(frame.Get(), 199, 99), px(src.Get(), 59, 39));
  EXPECT_EQ(px(frame.Get(), 190, 90), px(src.Get(), 50, 30)) << "the right and bottom margins are 10";
  // The centre is 50 - 8 = 42 wide, so frame x 51 is 43 into it, which wraps to 1 and source x 9;
  // frame y 7 is 1 into the centre, which is source y 7.
  EXPECT_EQ(px(frame.Get(), 8 + 42 + 1, 6 + 1), px(src.Get(), 9, 7)) << "the centre tiles";
  ref_ptr<IKBg> bare = Picture(4, 4);
  // A picture without a %zoom layer fails.
  EXPECT_EQ(StretchBgByZoomLayer(bare.Get(), nullptr, 8, 8, &out), E_FAIL);
}

TEST_F(BgInfoTest, ShrinkAveragesBlocksAndEnlargingCopiesPixels) {
  ref_ptr<IKBg> src = Picture(800, 600, 1);
  // Within each 5 x 5 block blue runs 0 ... 40 across (mean 20), green 0 ... 80 down (mean 40),
  // alpha 100 or 200 by column parity (mean 140 or 160), red is the block's column.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      src->GetRowTable()[y][x] = static_cast<std::uint32_t>((x % 2 ? 100 : 200) << 24 | (x / 5 % 256) << 16 |
                                                            (y % 5 * 20) << 8 | (x % 5 * 10));
  const std::int32_t small[2] = {160, 120};
  IKBg* out = nullptr;
  // 800 x 600 to 160 x 120 averages 5 x 5 blocks. Block column 3 gives alpha (3 * 100 + 2 * 200) /
  // 5 = 140 = 0x8C, red 3, green mean 40 = 0x28 and blue mean 20 = 0x14.
  ASSERT_EQ(ShrinkBgAverage(src.Get(), small, &out), S_OK);
  ref_ptr<IKBg> thumb(out);
  out->Release();
  EXPECT_EQ(thumb->GetRowTable()[7][3], 0x8C032814u) << "block 3: columns 15-19, three of them odd";
  EXPECT_EQ(thumb->GetRowTable()[0][0], 0xA0002814u) << "columns 0-4: 200, 100, 200, 100, 200";
  ref_ptr<IKBg> tiny = Picture(10, 10);
  const std::int32_t big[2] = {20, 20};
  // Enlarging 10 x 10 to 20 x 20 repeats each source pixel in a 2 x 2 square.
  ASSERT_EQ(ShrinkBgAverage(tiny.Get(), big, &out), S_OK);
  ref_ptr<IKBg> large(out);
  out->Release();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(large->GetRowTable()[y][x], tiny->GetRowTable()[y / 2][x / 2]) << x << "," << y;
  // A zero or negative side fails, and the failing call leaves out null.
  const std::int32_t zero[2] = {0, 5};
  EXPECT_EQ(ShrinkBgAverage(tiny.Get(), zero, &out), E_FAIL);
  const std::int32_t negative[2] = {5, -1};
  EXPECT_EQ(ShrinkBgAverage(tiny.Get(), negative, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
