// The sprite base: inheritance, the change comparison, hit tests, the inverse mapping and the
// forwarding of the sprite class.
#include <cstring>

#include "engine/graphics/core/sprite_matrix.h"
#include "tests/graphics/sprite_fixture.h"
#include "tests/runtime/jobs/job_fixture.h"

namespace {

class SpriteBaseTest : public EngineTest {
 protected:
  // Builds a parent's current state the way a frame would.
  static SpriteDrawState Parent(float x, float y, std::uint8_t opacity = 255) {
    SpriteDrawState p;
    p.x = x;
    p.y = y;
    p.opacity = opacity;
    // Marked as built so the child uses it as a finished parent state.
    p.built = 1;
    return p;
  }
  FakeTarget target_;
};

TEST_F(SpriteBaseTest, OpacityIsScaledByTheParents) {
  struct Case {
    std::uint8_t own, parent, want;
  } cases[] = {{128, 255, 128}, {255, 128, 128}, {0, 255, 0}, {255, 255, 255}};
  for (const Case& c : cases) {
    auto s = MakeSprite();
    s->SetOpacity(c.own);
    const SpriteDrawState p = Parent(0, 0, c.parent);
    s->UpdateDrawState(&p, &target_);
    EXPECT_EQ(s->GetDrawState()->opacity, c.want) << int(c.own) << " under " << int(c.parent);
  }
}

TEST_F(SpriteBaseTest, PositionAndClipFollowTheParent) {
  auto s = MakeSprite();
  s->SetPosition(5, 6, 7);
  const KivoRect own = {0, 0, 100, 100};
  s->SetClipRect(&own);
  SpriteDrawState p = Parent(50, 20);
  p.z = 30;
  s->UpdateDrawState(&p, &target_);
  const SpriteDrawState* cur = s->GetDrawState();
  // The position adds the parent's: 5 + 50 = 55 and 6 + 20 = 26.
  EXPECT_EQ(cur->x, 55);
  EXPECT_EQ(cur->y, 26);
  EXPECT_EQ(cur->z, 7);  // depth is not inherited
  // The own clip is moved by the parent's position, (0, 0, 100, 100) becoming (50, 20, 150, 120).
  EXPECT_EQ(cur->clip, (KivoRect{50, 20, 150, 120}));

  p.hasClip = 1;
  p.clip = {200, 200, 300, 300};  // no overlap with the own clip
  s->UpdateDrawState(&p, &target_);
  EXPECT_EQ(cur->hasClip, 1);
  // With no overlap the clip becomes the empty rectangle, but hasClip stays set, so the sprite is
  // clipped away instead of being left unclipped.
  EXPECT_EQ(cur->clip, (KivoRect{0, 0, 0, 0}));

  s->SetClipRect(nullptr);
  // Only visibility is inherited now, so the parent's position is no longer added and no clip
  // remains.
  s->SetInheritFlags(KIVO_INHERIT_VISIBLE);
  s->UpdateDrawState(&p, &target_);
  EXPECT_EQ(cur->x, 5);
  EXPECT_EQ(cur->hasClip, 0);
  p.visible = 0;
  s->UpdateDrawState(&p, &target_);
  EXPECT_EQ(cur->visible, 0);
}

TEST_F(SpriteBaseTest, ChangeComparison) {
  auto s = MakeSprite();
  s->SetSize(10, 10);
  EXPECT_TRUE(s->UpdateDrawState(nullptr, &target_));  // new target
  EXPECT_FALSE(s->UpdateDrawState(nullptr, &target_));

  s->SetPosition(0, 0, 9);  // z alone
  // Depth is not part of the comparison.
  EXPECT_FALSE(s->UpdateDrawState(nullptr, &target_));
  SpriteDrawState p = Parent(0, 0);
  p.uiState = 2;  // uiState alone
  s->SetInheritFlags(0);
  EXPECT_FALSE(s->UpdateDrawState(&p, &target_));
  // The parent's uiState is still copied into the current state even though it does not count as a
  // change.
  EXPECT_EQ(s->GetDrawState()->uiState, 2u);

  s->SetDirty();
  // SetDirty forces the next comparison to report a change once.
  EXPECT_TRUE(s->UpdateDrawState(&p, &target_));
  EXPECT_FALSE(s->UpdateDrawState(&p, &target_));

  const float negZero[3] = {-0.0f, 0, 9};
  s->SetPosition(negZero);  // float equality: -0 is 0
  EXPECT_FALSE(s->UpdateDrawState(&p, &target_));
  float m[16];
  MatrixIdentity(m);
  s->SetMatrix(m);
  // Going from no matrix to an identity matrix counts as a change.
  EXPECT_TRUE(s->UpdateDrawState(&p, &target_));
  SpriteDrawState a = *s->GetDrawState(), b = a;  // matrices compare as words
  b.matrix[1] = -0.0f;
  // Matrices are compared bit for bit, so -0 and 0 differ there, while positions use float
  // equality, where -0 equals 0.
  EXPECT_FALSE(KivoSpriteBase::SameDrawState(a, b));
  b.matrix[1] = a.matrix[1];
  b.x = -a.x;
  EXPECT_TRUE(KivoSpriteBase::SameDrawState(a, b));

  s->SetMatrix(nullptr);
  s->SetVisible(0);
  // Becoming invisible is a change; moving while invisible is not.
  EXPECT_TRUE(s->UpdateDrawState(&p, &target_));
  s->SetPosition(300, 300, 0);  // invisible to invisible
  EXPECT_FALSE(s->UpdateDrawState(&p, &target_));
}

TEST_F(SpriteBaseTest, HitTestAndScreenToLocal) {
  auto s = MakeSprite();
  s->SetPosition(10, 20, 0);
  s->SetSize(30, 40);
  s->UpdateDrawState(nullptr, &target_);
  const std::int32_t in[2] = {10, 20}, right[2] = {40, 20}, last[2] = {39, 59};
  // The hit area is half-open, covering x 10 to 39 and y 20 to 59, so (40, 20) misses and (39, 59)
  // hits.
  EXPECT_TRUE(s->HitTest(in));
  EXPECT_FALSE(s->HitTest(right));
  EXPECT_TRUE(s->HitTest(last));
  const KivoRect clip = {0, 0, 20, 100};
  s->SetClipRect(&clip);
  s->UpdateDrawState(nullptr, &target_);
  // The clip ends at x 20, which excludes (39, 59).
  EXPECT_FALSE(s->HitTest(last));

  // Scaled by 2 about its top-left: covers (10,20)-(70,100); corners and the inverse agree.
  s->SetClipRect(nullptr);
  // Anchor flags 0x11 put the anchor at the top-left, so scaling by 2 keeps (10, 20) fixed and the
  // box's far corner moves to (10 + 60, 20 + 80) = (70, 100).
  s->SetAnchorFlags(0x11);
  KivoSpriteMatrix zoom;
  zoom.SetScale(2, 2);
  zoom.Compose(s.Get());
  s->UpdateDrawState(nullptr, &target_);
  const SpriteDrawState* cur = s->GetDrawState();
  EXPECT_FLOAT_EQ(cur->corners[3][0], 70);
  EXPECT_FLOAT_EQ(cur->corners[3][1], 100);
  const std::int32_t inside[2] = {69, 99}, edge[2] = {70, 60}, outside[2] = {71, 60};
  EXPECT_TRUE(s->HitTest(inside));
  // On the transformed path the right edge x 70 counts as a hit, unlike the upright case.
  EXPECT_TRUE(s->HitTest(edge));
  EXPECT_FALSE(s->HitTest(outside));
  const float screen[3] = {50, 60, 0};
  float local[3];
  // ScreenToLocal returns its output pointer. (50 - 10) / 2 = 20 and (60 - 20) / 2 = 20.
  EXPECT_EQ(s->ScreenToLocal(local, screen), local);
  EXPECT_NEAR(local[0], 20, 1e-4);
  EXPECT_NEAR(local[1], 20, 1e-4);
}

TEST_F(SpriteBaseTest, ForwardingAndAnchor) {
  auto s = MakeSprite();
  EXPECT_EQ(s->GetFlags(), KIVO_JOB_DRAWABLE);
  s->SetPosition(1, 2, 3);
  // GetPosition hands out a live pointer, so later SetPosition calls show through it.
  const float* pos = s->GetPosition();  // a pointer into the requested state
  EXPECT_EQ(pos[2], 3);
  s->SetPosition(4, 5, 6);
  EXPECT_EQ(pos[0], 4);
  EXPECT_EQ(s->GetPosition(), pos);
  EXPECT_EQ(s->GetDrawState()->x, 0);  // nothing reaches the current state before a frame
  EXPECT_EQ(s->GetMatrix(), nullptr);
  EXPECT_EQ(s->GetClipRect(), nullptr);
  s->SetSize(100, 50);
  const float* a = s->GetAnchor();
  // The default anchor is the centre of the 100 x 50 size; flags 0x44 move it to the bottom-right
  // corner.
  EXPECT_EQ(a[0], 50);
  EXPECT_EQ(a[1], 25);
  s->SetAnchorFlags(0x44);
  EXPECT_EQ(s->GetAnchor()[0], 100);
  EXPECT_EQ(s->GetAnchor()[1], 50);
  s->SetAnchor(7, 8, 9);
  EXPECT_EQ(s->GetAnchor()[0], 7);
  EXPECT_EQ(s->GetAnchor()[2], 9);
  // The default inherit flags are -1, which sets every bit.
  EXPECT_EQ(s->GetInheritFlags(), -1);
}

TEST_F(SpriteBaseTest, ReleaseDrawAreaOnlyInARunningTree) {
  auto s = MakeSprite();
  s->SetFlags(KIVO_JOB_DRAWABLE | KIVO_JOB_DRAWN);
  s->SetPosition(100, 100, 0);
  s->SetSize(8, 8);
  s->UpdateDrawState(nullptr, &target_);
  // Outside a running tree the release does nothing: no dirty rectangle is added and the state
  // stays built.
  s->ReleaseDrawArea(true);  // not in a running tree
  EXPECT_EQ(target_.GetDirtyRects()->GetCount(), 0);
  EXPECT_EQ(s->GetDrawState()->built, 1);

  FakeRoot root;
  root.AddChild(s.Get(), 0);
  root.RunFrame();
  s->Detach();
  root.RunFrame();  // the detach visitor releases the drawn area
  // After the detach, the next frame adds the 8 x 8 area at (100, 100) as dirty and clears the
  // sprite's built flag and draw target.
  EXPECT_EQ(ResultsOf(target_.GetDirtyRects()), (Rects{{100, 100, 108, 108}}));
  EXPECT_EQ(s->GetDrawState()->built, 0);
  EXPECT_EQ(s->GetDrawState()->drawTarget, nullptr);
}

}  // namespace
