// Whole screens composed by the real modules, compared with reviewed golden pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/sprite_box.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/png_file.h"
#include "tests/support/screen_test.h"

namespace {

// Radians, because Rotate passes the angle straight to std::cos and std::sin.
const float kTurn = 0.3926991f;  // 22.5 degrees

// Builds a rotation about z whose last row is 0, 0, 0, 1, so the translation entries stay zero and
// the sprite's place still comes from SetPosition, as the translation test in sprite_bg_test shows
// with entries 12 and 13.
void Rotate(IKSprite* s, float a) {
  const float m[16] = {std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  s->SetMatrix(m);
}

class ScreenGoldenTest : public ScreenTest {
 protected:
  // Stops early after a fatal failure in the base set-up, so no gradient is made against a screen
  // that failed to open. The gradient is 800 x 600, the size the last test reads back from the
  // frame.
  void SetUp() override {
    ScreenTest::SetUp();
    if (HasFatalFailure()) return;
    background_ = Gradient(800, 600);
    ASSERT_TRUE(background_);
  }
  void TearDown() override {
    // Released explicitly because the member's own destructor would run only after
    // ScreenTest::TearDown has finished.
    background_.Release();  // before the modules go
    ScreenTest::TearDown();
  }
  // Uses EXPECT rather than ASSERT because a gtest ASSERT can only return from a void function. On
  // failure it hands back the empty reference, so the calling test fails without being stopped.
  // The returned reference keeps the sprite alive for the test's lifetime.
  ref_ptr<IKSpriteBg> AddBg(IKBg* image, std::int32_t priority) {
    ref_ptr<IKSpriteBg> s = CreateSpriteBg();
    EXPECT_TRUE(s);
    if (!s) return s;
    s->SetImage(image);
    Root()->AddChild(s.Get(), priority);
    return s;
  }
  // Priority 10 stacks every box above the backgrounds, which use priorities 0 to 3. The top byte
  // of the colour is alpha, as the half-alpha black box below shows.
  ref_ptr<IKSpriteBox> AddBox(std::uint32_t colour, int x, int y, int w, int h) {
    ref_ptr<IKSpriteBox> b = KivoCreate<IKSpriteBox>(kivo_id::CLSID_KivoSpriteBox);
    EXPECT_TRUE(b);
    if (!b) return b;
    b->SetColor(colour);
    b->SetPosition(x, y, 0);
    b->SetSize(w, h);
    Root()->AddChild(b.Get(), 10);
    return b;
  }
  // A colour-bar strip of three cells of 100 x 80, with a layer "%face"/0 at (20, 10, 90, 60).
  ref_ptr<IKBg> StripWithInfo() {
    ref_ptr<IKBg> strip = ColourBars(300, 80);
    ref_ptr<IKCDBNode> info = KivoCreate<IKCDBNode>(kivo_id::CLSID_KivoCDBNode);
    // The strip is 300 wide, so three cells of width 100 and height 80 fill it exactly;
    // SelectCell(2) then takes x 200 to 300.
    info->GetOrCreateLong("LyrInfo/width")->Set(100);
    info->GetOrCreateLong("LyrInfo/height")->Set(80);
    info->GetOrCreateLong("LyrInfo/num")->Set(3);
    // Holds x0, y0, x1, y1, so the layer's source is 70 x 50.
    IKCDBDataLongArray* rect = info->GetOrCreateLongArray("LayerInfo/%face/0/rect");
    const int r[4] = {20, 10, 90, 60};
    for (int i = 0; i < 4; ++i) rect->Set(r[i], i);
    IKBuffer* raw = nullptr;
    // Serialises the node into a buffer; SetData then attaches that buffer to the strip under the
    // name "info", and GetInfoNode must afterwards find it.
    info->SaveToBuffer(&raw);
    ref_ptr<IKBuffer> block(raw);  // the reference SaveToBuffer handed over
    EXPECT_EQ(strip->SetData("info", block.Get()), S_OK);
    EXPECT_NE(strip->GetInfoNode(), nullptr);
    return strip;
  }
  // Shared by every test that draws the gradient, and released in TearDown.
  ref_ptr<IKBg> background_;
};

TEST_F(ScreenGoldenTest, BackgroundWhole) {
  auto bg = AddBg(background_.Get(), 0);
  RunFrames(2);
  ExpectFrame("present/bg_whole");
}

TEST_F(ScreenGoldenTest, BackgroundCellLayerAndStretch) {
  auto bg = AddBg(background_.Get(), 0);
  ref_ptr<IKBg> strip = StripWithInfo();
  auto cell = AddBg(strip.Get(), 1);
  cell->SelectCell(2);
  cell->SetPosition(40, 40, 0);
  auto layer = CreateSpriteBg();
  // The layer's size follows its rectangle, 70 x 50, and it is placed beside the cell.
  layer->SetImage(strip.Get(), "%face", 0);
  layer->SetPosition(200, 40, 0);
  Root()->AddChild(layer.Get(), 2);
  auto stretched = AddBg(strip.Get(), 3);
  // Sets the same strip again through the rectangle form with no rectangle; SetSize then stretches
  // the 300 x 80 picture to 600 x 240, twice its width and three times its height.
  stretched->SetImage(strip.Get(), nullptr);
  stretched->SetPosition(40, 200, 0);
  stretched->SetSize(600, 240);
  RunFrames(2);
  ExpectFrame("present/bg_cell_layer_stretch");
}

TEST_F(ScreenGoldenTest, BackgroundRotatedAndAdditive) {
  auto bg = AddBg(Checker(800, 600, 40).Get(), 0);
  ref_ptr<IKBg> discs = AlphaDiscs(240, 240);
  auto turned = AddBg(discs.Get(), 1);
  turned->SetPosition(200, 120, 0);
  Rotate(turned.Get(), kTurn);
  auto added = AddBg(discs.Get(), 2);
  added->SetPosition(500, 300, 0);
  // The same disc picture is drawn a second time, added onto what lies below it instead of blended
  // over it.
  added->SetAdditive(1);
  RunFrames(2);
  ExpectFrame("present/bg_rotated_additive");
}

TEST_F(ScreenGoldenTest, BoxesTranslucentAdditiveAndRotated) {
  auto bg = AddBg(background_.Get(), 0);
  auto shade = AddBox(0x80000000, 50, 50, 300, 200);  // black at half alpha
  auto glow = AddBox(0xFF404040, 400, 50, 300, 200);
  glow->SetAdditive(1);
  auto turned = AddBox(0xFFFFFFFF, 300, 320, 200, 150);
  // Opacity 160 on an opaque white box, so the rotated box lets the background show through.
  turned->SetOpacity(160);
  Rotate(turned.Get(), kTurn);
  RunFrames(2);
  ExpectFrame("present/boxes");
}

TEST_F(ScreenGoldenTest, AChangedSpriteRepaintsOnlyWhatChanged) {
  auto bg = AddBg(background_.Get(), 0);
  auto box = AddBox(0xFF0000FF, 100, 100, 50, 50);  // red
  RunFrames(2);
  // Only one frame follows the move, so the golden picture records what a single repaint covers.
  box->SetPosition(400, 300, 0);
  RunFrames(1);
  // The old place shows the background again, the new one the box.
  ExpectFrame("present/box_moved");
}

TEST_F(ScreenGoldenTest, KitReportsMismatchesWithActualAndDifferencePictures) {
  auto box = AddBox(0xFF00FF00, 0, 0, 800, 600);
  RunFrames(1);
  // Starts as 1 x 1 and is later read as 800 x 600, so CopyFrame resizes the image to the frame.
  ref_ptr<IKBg> frame = NewImage(1, 1, 0);
  ASSERT_EQ(Display()->CopyFrame(frame.Get()), S_OK);
  TempDir dir;
  const std::string golden = dir.str() + "/golden.png";
  // The golden picture is written from this same frame, so the first comparison must report
  // nothing, the empty string.
  ASSERT_TRUE(plat::WritePng(golden.c_str(), frame->GetPixels(), 800, 600, frame->GetPitch(), false));
  EXPECT_EQ(CompareWithGolden(frame.Get(), golden, dir.str() + "/out", "same"), "");

  // Row 7, column 3 is reported as (3, 7), x first. The frame is the green fill 0x00FF00.
  frame->GetRowTable()[7][3] = 0x123456;
  const std::string report = CompareWithGolden(frame.Get(), golden, dir.str() + "/out", "changed");
  EXPECT_NE(report.find("1 pixels differ; first at (3, 7): 0x123456, golden 0x00FF00"), std::string::npos) << report;
  plat::PngPicture diff;
  ASSERT_TRUE(plat::ReadPng((dir.str() + "/out/changed.diff.png").c_str(), &diff));
  // Indexing by 7 * 800 + 3 relies on the diff picture having 800 pixels per row. A differing
  // pixel is marked pure red; an equal pixel keeps its colour dimmed, green 255 becoming 63.
  EXPECT_EQ(diff.pixels[7 * 800 + 3] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(diff.pixels[0] & 0xFFFFFF, 0x003F00u);  // equal pixels dimmed
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out" / "changed.actual.png"));
  // A golden path that does not exist yields a report containing "no golden" rather than an empty
  // string.
  EXPECT_NE(CompareWithGolden(frame.Get(), dir.str() + "/missing.png", dir.str() + "/out", "missing").find("no golden"),
            std::string::npos);
}

}  // namespace
