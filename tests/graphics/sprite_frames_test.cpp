// A parent and a child sprite over several frames: the dirty rectangles each frame produces
// when the root job's preparation step runs over them.
#include "tests/graphics/sprite_fixture.h"

namespace {

// The preparation step of a frame: every drawable job in tree order rebuilds its state from its
// drawable parent's; a changed job with content adds its new and old areas to their targets.
void PrepareFrame(IKSprite* top, IKDrawTarget* target) {
  target->GetDirtyRects()->Clear();
  std::vector<IKSprite*> order = {top};
  for (std::size_t i = 0; i < order.size(); ++i) {
    KivoJobEnum* h = order[i]->BeginChildren();
    while (IKJob* c = order[i]->NextChild(h)) order.push_back(static_cast<IKSprite*>(c));
    order[i]->EndChildren(h);
  }
  for (IKSprite* s : order) {
    auto* parent = static_cast<IKSprite*>(s->GetParent());
    const bool drawableParent = parent && (parent->GetFlags() & KIVO_JOB_DRAWABLE);
    if (!s->UpdateDrawState(drawableParent ? parent->GetDrawState() : nullptr, target)) continue;
    if (!(s->GetFlags() & KIVO_JOB_DRAWN)) continue;
    for (const SpriteDrawState* st : {s->GetDrawState(), s->GetPreviousDrawState()})
      if (st->drawTarget) st->drawTarget->GetDirtyRects()->AddRecord(st);
  }
}

class SpriteFramesTest : public EngineTest {};

TEST_F(SpriteFramesTest, MovingClippedAndHiddenChildMarksTheRightAreas) {
  ref_ptr<FakeTarget> target(new FakeTarget());
  auto parent = MakeSprite(), child = MakeSprite();
  parent->SetPosition(100, 100, 0);  // a group: drawable, no content of its own
  child->SetFlags(KIVO_JOB_DRAWABLE | KIVO_JOB_DRAWN);
  child->SetPosition(10, 10, 0);
  child->SetSize(32, 32);
  parent->AddChild(child.Get(), 0);
  IKMultiRects* dirty = target->GetDirtyRects();

  PrepareFrame(parent.Get(), target.Get());  // first appearance
  EXPECT_EQ(ResultsOf(dirty), (Rects{{110, 110, 142, 128}, {110, 128, 142, 142}}));

  parent->SetPosition(200, 100, 0);  // the child moves with its parent: old and new areas
  PrepareFrame(parent.Get(), target.Get());
  EXPECT_EQ(ResultsOf(dirty),
            (Rects{{110, 110, 142, 128}, {210, 110, 242, 128}, {110, 128, 142, 142}, {210, 128, 242, 142}}));

  const KivoRect clip = {10, 10, 26, 20};  // relative to the parent's corner
  child->SetClipRect(&clip);
  PrepareFrame(parent.Get(), target.Get());
  EXPECT_EQ(child->GetDrawState()->clip, (KivoRect{210, 110, 226, 120}));
  EXPECT_EQ(ResultsOf(dirty), (Rects{{210, 110, 242, 128}, {210, 128, 242, 142}}));

  child->SetVisible(0);  // only the area it last covered
  PrepareFrame(parent.Get(), target.Get());
  EXPECT_EQ(ResultsOf(dirty), (Rects{{210, 110, 226, 120}}));

  parent->SetPosition(300, 300, 0);  // hidden before and after: nothing
  PrepareFrame(parent.Get(), target.Get());
  EXPECT_EQ(dirty->GetCount(), 0);
}

}  // namespace
