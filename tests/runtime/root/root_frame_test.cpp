// The root job's frame: collection, preparation of the dirty rectangles, drawing into the real
// draw target, layers of own-layer effectors, the present area and the shut-down of the tree.
#include <algorithm>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/jobs/root_job_rects.h"
#include "tests/runtime/root/root_fixture.h"

namespace {

constexpr std::uint32_t kRed = 0xFF0000;

TEST_F(RootJobTest, IsTheTopOfItsTree) {
  EXPECT_EQ(root_->GetRoot(), root_.Get());
  EXPECT_EQ(root_->SetParent(nullptr, 0), E_FAIL);
  EXPECT_EQ(root_->GetTargetSize()[0], 800);
  EXPECT_EQ(root_->GetTargetSize()[1], 600);
  EXPECT_EQ(root_->GetDrawTarget(), root_->GetRootDrawTarget());
}

TEST_F(RootJobTest, FirstFrameClearsAndPresentsTheWholeScreen) {
  Target()->SetClearColor(0xFFFF0000);  // blue
  root_->RunFrame();
  EXPECT_EQ(ResultsOf(root_->GetPresentRects()), (Rects{{0, 0, 800, 600}}));
  IKBg* image = Target()->GetImage();
  EXPECT_EQ(PixelAt(image, 0, 0), 0x000000FFu);
  EXPECT_EQ(PixelAt(image, 799, 599), 0x000000FFu);

  // Without a draw target the tree is still walked and updated, and nothing is drawn.
  ref_ptr<IKRootJob> bare = KivoCreate<IKRootJob>(kivo_id::CLSID_KivoRootJob);
  ref_ptr<RecSprite> s(new RecSprite("s", &log_));
  bare->AddChild(s.Get(), 0);
  bare->RunFrame();
  EXPECT_EQ(s->GetRoot(), bare.Get());
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(bare->GetPresentRects(), nullptr);
}

TEST_F(RootJobTest, MovingSpriteRedrawsOldAndNewAreasOnlyWhileVisible) {
  ref_ptr<RecSprite> s(new RecSprite("s", &log_));
  s->SetSize(32, 32);
  root_->AddChild(s.Get(), 0);
  root_->RunFrame();
  EXPECT_EQ(log_, (Log{"prepare:s", "draw:s(0,0,800,600)", "finish:s"}));
  IKBg* image = Target()->GetImage();
  EXPECT_EQ(s->lastImage, image);
  EXPECT_EQ(PixelAt(image, 31, 31), kRed);

  log_.clear();
  s->SetPosition(100, 0, 0);
  root_->RunFrame();
  // One draw per dirty rectangle: the old area and the new one.
  EXPECT_EQ(log_, (Log{"prepare:s", "draw:s(0,0,32,32)", "draw:s(100,0,132,32)", "finish:s"}));
  EXPECT_EQ(PixelAt(image, 0, 0), 0u);  // cleared to black before drawing
  EXPECT_EQ(PixelAt(image, 100, 0), kRed);
  EXPECT_EQ(PixelAt(image, 131, 31), kRed);
  EXPECT_EQ(PixelAt(image, 132, 0), 0u);

  // Nothing changed: the hooks still run, nothing is drawn, and the present area is still the
  // previous frame's.
  log_.clear();
  root_->RunFrame();
  EXPECT_EQ(log_, (Log{"prepare:s", "finish:s"}));
  EXPECT_EQ(ResultsOf(root_->GetPresentRects()), (Rects{{0, 0, 32, 32}, {100, 0, 132, 32}}));
  root_->RunFrame();
  EXPECT_EQ(root_->GetPresentRects()->GetCount(), 0);

  // Hidden: its last area is redrawn without it, and its hooks still run.
  log_.clear();
  s->SetVisible(0);
  root_->RunFrame();
  EXPECT_EQ(log_, (Log{"prepare:s", "finish:s"}));
  EXPECT_EQ(ResultsOf(root_->GetPresentRects()), (Rects{{100, 0, 132, 32}}));
  EXPECT_EQ(PixelAt(image, 100, 0), 0u);
}

TEST_F(RootJobTest, ChildDrawsRelativeToItsDrawableParent) {
  ref_ptr<KivoSprite> group(new KivoSprite());
  ref_ptr<RecSprite> child(new RecSprite("c", &log_));
  group->SetPosition(200, 64, 0);
  child->SetPosition(16, 0, 0);
  child->SetSize(16, 32);
  group->AddChild(child.Get(), 0);
  root_->AddChild(group.Get(), 0);
  root_->RunFrame();
  root_->RunFrame();
  log_.clear();
  group->SetPosition(232, 64, 0);
  root_->RunFrame();
  EXPECT_EQ(log_, (Log{"prepare:c", "draw:c(216,64,232,96)", "draw:c(248,64,264,96)", "finish:c"}));
}

TEST_F(RootJobTest, OwnLayerEffectorTakesLaterDrawablesIntoItsTarget) {
  ref_ptr<RecSprite> below(new RecSprite("below", &log_));
  ref_ptr<LayerEffector> effector(new LayerEffector(&log_));
  ref_ptr<RecSprite> above(new RecSprite("above", &log_, 0x00FF00));
  below->SetSize(32, 32);
  above->SetPosition(64, 0, 0);
  above->SetSize(32, 32);
  root_->AddChild(below.Get(), 0);
  root_->AddChild(effector.Get(), 10);
  root_->AddChild(above.Get(), 20);
  root_->RunFrame();

  IKDrawTarget* own = effector->GetLayerTarget();
  EXPECT_EQ(effector->GetParentTarget(), Target());
  EXPECT_EQ(root_->GetDrawTarget(), own);  // the window shows the last layer
  EXPECT_EQ(above->GetDrawState()->drawTarget, own);
  EXPECT_EQ(above->lastImage, own->GetImage());
  EXPECT_EQ(below->lastImage, Target()->GetImage());
  EXPECT_EQ(effector->finishLayers, 1);
  // The layer shows the picture beneath with the later sprite over it.
  EXPECT_EQ(PixelAt(own->GetImage(), 0, 0), kRed);
  EXPECT_EQ(PixelAt(own->GetImage(), 64, 0), 0x00FF00u);
  EXPECT_EQ(PixelAt(Target()->GetImage(), 64, 0), 0u);

  // Freezing the layers beneath: their sprites are neither prepared nor drawn, only hooked.
  effector->SetFreeze(true);
  below->SetPosition(300, 0, 0);
  log_.clear();
  root_->RunFrame();
  EXPECT_EQ(log_, (Log{"layer:frozen-below", "prepare:below", "finish:below", "prepare:effector", "prepare:above",
                       "finish:above"}));
  EXPECT_EQ(below->GetDrawState()->x, 0.0f);
  EXPECT_EQ(PixelAt(Target()->GetImage(), 0, 0), kRed);

  // Thawed: the move is caught up and reaches the layer through the dirty rectangles beneath.
  effector->SetFreeze(false);
  log_.clear();
  root_->RunFrame();
  EXPECT_EQ(log_, (Log{"layer:below", "prepare:below", "draw:below(0,0,32,32)", "draw:below(300,0,332,32)",
                       "finish:below", "prepare:effector", "draw:effector(0,0,32,32)", "draw:effector(300,0,332,32)",
                       "prepare:above", "draw:above(0,0,32,32)", "draw:above(300,0,332,32)", "finish:above"}));
  EXPECT_EQ(PixelAt(own->GetImage(), 0, 0), 0u);
  EXPECT_EQ(PixelAt(own->GetImage(), 300, 0), kRed);
  EXPECT_EQ(ResultsOf(root_->GetPresentRects()), (Rects{{0, 0, 32, 32}, {300, 0, 332, 32}}));
}

TEST_F(RootJobTest, EffectorOpeningTheBaseLayerLeavesItEmpty) {
  ref_ptr<LayerEffector> effector(new LayerEffector(&log_));
  ref_ptr<RecSprite> above(new RecSprite("above", &log_));
  above->SetSize(16, 16);
  root_->AddChild(effector.Get(), 0);
  root_->AddChild(above.Get(), 1);
  root_->RunFrame();
  EXPECT_EQ(log_, (Log{"layer:below", "prepare:effector", "draw:effector(0,0,800,600)", "prepare:above",
                       "draw:above(0,0,800,600)", "finish:above"}));
  EXPECT_EQ(root_->GetDrawTarget(), effector->GetLayerTarget());
}

TEST_F(RootJobTest, ManyDrawablesAndLayersSurviveTheDrawListGrowing) {
  // More drawables than the list's reserve: layer ranges must not point into the old storage.
  std::vector<ref_ptr<KivoSprite>> sprites;
  ref_ptr<LayerEffector> effector(new LayerEffector(&log_));
  ref_ptr<RecSprite> last(new RecSprite("last", &log_));
  root_->AddChild(effector.Get(), 0);
  root_->RunFrame();  // in the running tree, the children are added in one pass
  for (int i = 0; i < 100010; ++i) {
    sprites.emplace_back(new KivoSprite());
    effector->AddChild(sprites.back().Get(), i);
  }
  root_->AddChild(last.Get(), 1);
  root_->RunFrame();
  EXPECT_EQ(last->GetDrawState()->drawTarget, effector->GetLayerTarget());
  EXPECT_NE(std::find(log_.begin(), log_.end(), "finish:last"), log_.end());
}

TEST_F(RootJobTest, DetachAllJobsRunsEveryDetachHookWithoutDrawing) {
  ref_ptr<DetachJob> a(new DetachJob("a", &log_)), b(new DetachJob("b", &log_)), c(new DetachJob("c", &log_));
  ref_ptr<RecSprite> s(new RecSprite("s", &log_));
  s->SetSize(8, 8);
  a->AddChild(b.Get(), 0);
  root_->AddChild(a.Get(), 0);
  root_->AddChild(c.Get(), 1);
  root_->AddChild(s.Get(), 2);
  root_->RunFrame();
  log_.clear();
  root_->DetachAllJobs();
  EXPECT_EQ(log_, (Log{"detach:b", "detach:a", "detach:c"}));
  EXPECT_FALSE(a->HasParent());
  EXPECT_EQ(b->GetRoot(), nullptr);
  EXPECT_EQ(s->GetRoot(), nullptr);
  EXPECT_TRUE(root_->IsDrawEnabled());

  // The root job's own end does the same.
  ref_ptr<DetachJob> d(new DetachJob("d", &log_));
  root_->AddChild(d.Get(), 0);
  root_->RunFrame();
  log_.clear();
  root_.Release();
  EXPECT_EQ(log_, (Log{"detach:d"}));
  EXPECT_FALSE(d->HasParent());
}

TEST_F(RootJobTest, AnotherDrawTargetObjectIsDrawnWhole) {
  ref_ptr<IKDrawTarget> other = KivoCreate<IKDrawTarget>(kivo_id::CLSID_KivoDrawTarget2D);
  const std::int32_t size[2] = {800, 600};
  other->SetSize(size);
  root_->RunFrame();
  ref_ptr<RecSprite> s(new RecSprite("s", &log_));
  root_->AddChild(s.Get(), 0);
  ASSERT_EQ(root_->SetDrawTargetObject(other.Get(), 0), S_OK);
  EXPECT_EQ(root_->GetRootDrawTarget(), other.Get());
  other->SetClearColor(0xFFFFFFFF);
  root_->RunFrame();
  EXPECT_EQ(s->lastImage, other->GetImage());
  EXPECT_EQ(log_, (Log{"prepare:s", "draw:s(0,0,800,600)", "finish:s"}));
  EXPECT_EQ(PixelAt(other->GetImage(), 10, 10), 0u);  // not cleared: the flag is off
}

TEST(RootJobRects, UnionAndIntersection) {
  KivoRect out;
  const KivoRect a = {0, 0, 10, 10}, touching = {10, 0, 20, 10}, overlapping = {5, -5, 15, 5};
  RectUnion(&out, &a, &touching);
  EXPECT_EQ(out, (KivoRect{0, 0, 20, 10}));
  out = {1, 2, 3, 4};
  EXPECT_FALSE(RectIntersect(&out, &a, &touching));
  EXPECT_EQ(out, (KivoRect{0, 0, 0, 0}));
  EXPECT_TRUE(RectIntersect(&out, &a, &overlapping));
  EXPECT_EQ(out, (KivoRect{5, 0, 10, 5}));
}

}  // namespace
