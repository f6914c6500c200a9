// The panel and rotate fades: the grid for several screen sizes, the delays of the rank tables,
// the corners of a panel, the ends of both fades, and a tall screen whose panels must all finish.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <tuple>
#include <vector>

#include "engine/graphics/image/panel_fade.h"
#include "engine/graphics/image/rotate_fade.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "modules/blitcore/blitcore_classes.h"
#include "tests/graphics/image/image_fixture.h"

namespace {

class PanelFadeTest : public ImageTest {
 protected:
  // This At masks off the top byte, so only colour bytes are compared.
  static std::uint32_t At(IKBg* image, int x, int y) { return image->GetRowTable()[y][x] & 0xFFFFFF; }
  // Finds a panel by its centre with a linear scan, or returns nullptr if none matches.
  static const FadePanel* PanelAt(const SfPanelFade& fade, int cx, int cy) {
    for (const FadePanel& p : fade.Panels())
      if (p.cx == cx && p.cy == cy) return &p;
    return nullptr;
  }
};

// In these cases the edge is the width over 8 rounded up, and rows of that edge are added until
// the height is covered. 801 gives edge 101 and an 808 × 606 panel picture; 1280 × 720 gives edge
// 160, 5 rows and 40 panels.
TEST_F(PanelFadeTest, GridFollowsTheScreenSize) {
  struct Case {
    int w, h, edge, panels, pw, ph, firstCentre, lastDelay;
  };
  for (const Case& c : {Case{800, 600, 100, 48, 800, 600, 50, 489}, Case{640, 480, 80, 48, 640, 480, 40, 489},
                        Case{801, 600, 101, 48, 808, 606, 47, 489}, Case{1280, 720, 160, 40, 1280, 800, 40, 487}}) {
    ref_ptr<IKBg> scene = Image(c.w, c.h, 0x00808080);
    ref_ptr<SfPanelFade> fade(new SfPanelFade(0));
    EXPECT_EQ(fade->GetFlags(), 0x3001u);
    fade->Begin(1000, scene.Get());
    EXPECT_EQ(fade->Edge(), c.edge) << c.w;
    EXPECT_EQ(fade->Panels().size(), static_cast<std::size_t>(c.panels)) << c.w;
    std::int32_t pw = 0, ph = 0;
    fade->PanelImage()->GetSize(&pw, &ph);
    EXPECT_EQ(pw, c.pw);
    EXPECT_EQ(ph, c.ph);
    // The picture is centred in the panel picture: (808 - 801) / 2 = 3 for the 801 case, and (800
    // - 720) / 2 = 40 vertically for 1280 × 720.
    const int ox = (c.pw - c.w) / 2, oy = (c.ph - c.h) / 2;
    EXPECT_NE(PanelAt(*fade, c.edge / 2 - ox, c.edge / 2 - oy), nullptr) << c.w;
    // Only one coordinate has to match. For 1280 × 720 the first centre is x 80, y 40, and 40 is
    // the y one. For 801 × 600 both are 50 - 3 = 47.
    EXPECT_EQ(c.edge / 2 - ox == c.firstCentre || c.edge / 2 - oy == c.firstCentre, true) << c.w;
    // The largest rank among the panels in use (40 of 48 at 1280 x 720) sets the spread's step.
    EXPECT_EQ(fade->Panels().front().delay, c.lastDelay) << c.w;
    // The picture sits at (ox, oy) with black around it.
    EXPECT_EQ(At(fade->PanelImage(), ox, oy), 0x808080u);
    // Without padding on a side there is no black margin to check there.
    if (ox > 0) {
      EXPECT_EQ(At(fade->PanelImage(), ox - 1, oy), 0u);
    }
    if (oy > 0) {
      EXPECT_EQ(At(fade->PanelImage(), ox, oy - 1), 0u);
    }
  }
}

// With duration 1000, each panel runs for 500 and the delays are spread over 500.
TEST_F(PanelFadeTest, DelaysFollowTheRankTables) {
  ref_ptr<IKBg> scene = Image(800, 600, 0);
  auto delays = [&](int pattern) {
    ref_ptr<SfPanelFade> fade(new SfPanelFade(pattern));
    fade->Begin(1000, scene.Get());
    EXPECT_EQ(fade->PanelTime(), 500);
    EXPECT_EQ(fade->Spread(), 500);
    std::vector<int> byCell(48, -1);
    // Centres are 50 + 100k, so the centre maps back to row × 8 + column. Cells left at -1 show a
    // panel that is missing.
    for (const FadePanel& p : fade->Panels()) byCell[(p.cy - 50) / 100 * 8 + (p.cx - 50) / 100] = p.delay;
    // Largest delay first, equal ones in grid order.
    for (std::size_t i = 1; i < fade->Panels().size(); ++i)
      EXPECT_GE(fade->Panels()[i - 1].delay, fade->Panels()[i].delay);
    return byCell;
  };
  const std::vector<int> table0 = delays(0);
  EXPECT_EQ(table0[0], 10);
  EXPECT_EQ(table0[47], 489);
  EXPECT_EQ(delays(2)[3 * 8 + 2], 0);
  EXPECT_EQ(delays(3)[0], 0);
  // Patterns 7 and -1 give exactly table 0's delays.
  EXPECT_EQ(delays(7), table0);
  EXPECT_EQ(delays(-1), table0);
  // Rank 7 twice in row 0 of table 1: equal delays keep their grid order.
  ref_ptr<SfPanelFade> fade(new SfPanelFade(1));
  fade->Begin(1000, scene.Get());
  int first = -1, second = -1;
  for (std::size_t i = 0; i < fade->Panels().size(); ++i) {
    const FadePanel& p = fade->Panels()[i];
    if (p.cy == 50 && p.cx == 50) first = static_cast<int>(i);
    if (p.cy == 50 && p.cx == 250) second = static_cast<int>(i);
  }
  EXPECT_LT(first, second);
}

// The panel centred at (150, 250) covers x 100 to 200 and y 200 to 300. Its corners are listed
// top-left, top-right, bottom-left, bottom-right.
TEST_F(PanelFadeTest, CornersBeforeTheStartAndWhenDone) {
  ref_ptr<IKBg> scene = Image(800, 600, 0);
  ref_ptr<SfPanelFade> fade(new SfPanelFade(0));
  fade->Begin(1000, scene.Get());
  fade->Update(1000, 0, scene.Get());
  const FadePanel* p = PanelAt(*fade, 150, 250);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->alpha, 255);
  // Two corners sit one pixel off the square (101 and 301). These are the values the test pins for
  // this unturned state.
  const KivoPoint want[4] = {{100, 200}, {200, 200}, {101, 300}, {200, 301}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p->dst[i].x, want[i].x) << i;
    EXPECT_EQ(p->dst[i].y, want[i].y) << i;
  }
  EXPECT_EQ(p->src[0].x, 100);
  EXPECT_EQ(p->src[3].y, 300);
  // Half way through its own time: turned, larger and half faded.
  fade->Update(1000, p->delay + 250, scene.Get());
  EXPECT_GT(p->alpha, 0);
  EXPECT_LT(p->alpha, 255);
  // The top-left corner has risen above its starting y of 200 as the panel turns and grows.
  EXPECT_LT(p->dst[0].y, 200);
  fade->Update(1000, 1000, scene.Get());
  for (const FadePanel& q : fade->Panels()) EXPECT_EQ(q.alpha, 0);
  // Done: 30 degrees and 1.2 times, truncated toward zero.
  const double a = 0.5235987, s = 1.2f;
  // Relative to the centre, the half-size corner (50, -50) ends at about (43.30 + 25) × 1.2 + 150
  // ≈ 231.96, which truncates to 231. cos is rounded through float to match the code's precision.
  EXPECT_EQ(p->dst[1].x, static_cast<int>((50 * static_cast<double>(static_cast<float>(std::cos(a))) + 50 * std::sin(a)) * s + 150));
}

// Durations 0 and 1 must already show the new scene at t = 0. A 1000 ms fade still shows the old
// one. The 600 × 800 case is the tall screen whose panels all have to finish.
TEST_F(PanelFadeTest, EndsShowOnlyTheNewScene) {
  for (auto [w, h, d] : {std::tuple{80, 60, 0}, std::tuple{80, 60, 1}, std::tuple{80, 60, 1000},
                         std::tuple{600, 800, 1000}}) {
    ref_ptr<IKBg> oldScene = Noise(w, h, 1), newScene = Noise(w, h, 2), target = Image(w, h, 0);
    ref_ptr<SfPanelFade> fade(new SfPanelFade(0));
    fade->Begin(d, oldScene.Get());
    fade->Update(d, 0, newScene.Get());
    fade->Draw(target.Get(), nullptr, newScene.Get());
    if (d <= 1) {
      EXPECT_TRUE(SameColours(target.Get(), newScene.Get())) << "d " << d << " at its start";
    } else {
      EXPECT_EQ(At(target.Get(), w / 2 + 5, h / 2 + 5), At(oldScene.Get(), w / 2 + 5, h / 2 + 5)) << "covered at the start";
    }
    fade->Update(d, d, newScene.Get());
    fade->Draw(target.Get(), nullptr, newScene.Get());
    EXPECT_TRUE(SameColours(target.Get(), newScene.Get())) << w << "x" << h << " d " << d;
  }
}

TEST_F(PanelFadeTest, RotateStartsUpsideDownTwiceAsLargeAndEndsUpright) {
  KivoPoint quad[4];
  std::uint32_t opacity = 99;
  // Placement(progress, w, h, quad, opacity) places the whole picture. At progress 0, the top-left
  // corner (0, 0) sits (-400, -300) from the centre (400, 300). Turned half a turn and doubled,
  // that offset lands at (1200, 900).
  SfRotateFade::Placement(0.0f, 800, 600, quad, &opacity);
  EXPECT_EQ(opacity, 0u);
  const KivoPoint start[4] = {{1200, 900}, {-400, 900}, {1200, -300}, {-400, -300}};
  for (int i = 0; i < 4; ++i) {
    // A tolerance of one pixel allows for rounding in the trigonometry at the start. The end is
    // checked exactly.
    EXPECT_LE(std::abs(quad[i].x - start[i].x), 1) << i;
    EXPECT_LE(std::abs(quad[i].y - start[i].y), 1) << i;
  }
  SfRotateFade::Placement(1.0f, 800, 600, quad, &opacity);
  EXPECT_EQ(opacity, 255u);
  const KivoPoint end[4] = {{0, 0}, {800, 0}, {0, 600}, {800, 600}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quad[i].x, end[i].x) << i;
    EXPECT_EQ(quad[i].y, end[i].y) << i;
  }

  ref_ptr<IKBg> oldScene = Noise(64, 48, 1), newScene = Noise(64, 48, 2), target = Image(64, 48, 0);
  ref_ptr<SfRotateFade> fade(new SfRotateFade());
  EXPECT_EQ(fade->GetFlags(), 0x3001u);
  fade->Begin(400, oldScene.Get());
  fade->Update(400, 0, newScene.Get());
  EXPECT_EQ(fade->Progress(), 0.0f);
  fade->Draw(target.Get(), nullptr, newScene.Get());
  EXPECT_TRUE(SameColours(target.Get(), oldScene.Get()));
  fade->Update(400, 200, newScene.Get());
  // Half the time already gives progress 0.75, so progress is not linear in time.
  EXPECT_FLOAT_EQ(fade->Progress(), 0.75f);
  fade->Update(400, 400, newScene.Get());
  EXPECT_EQ(fade->Progress(), 1.0f);
  fade->Draw(target.Get(), nullptr, newScene.Get());
  // Opaque and unscaled: the quad sampler may shift by a pixel and leave one edge row, no more.
  int oldLeft = 0;
  // The outer ring is skipped, and each inner pixel may match any new-scene pixel within one step,
  // which allows the one-pixel shift.
  for (int y = 1; y < 47; ++y)
    for (int x = 1; x < 63; ++x) {
      oldLeft += At(target.Get(), x, y) == At(oldScene.Get(), x, y);
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near = near || At(target.Get(), x, y) == At(newScene.Get(), x + dx, y + dy);
      ASSERT_TRUE(near) << x << "," << y;
    }
  // No inner pixel may still equal the old scene. The two noise seeds make an accidental match of
  // 24-bit values unlikely.
  EXPECT_EQ(oldLeft, 0);
}

}  // namespace
