// The background sprite: choosing the source rectangle from the picture's information, change
// detection between frames, and the blit each drawing path makes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "modules/winpresent/sprite_bg.h"
#include "modules/winpresent/winpresent_classes.h"
#include "tests/graphics/present/recording_bg.h"
#include "tests/support/engine_test.h"

namespace {

// Returns an AssertionResult so that a failure prints both rectangles as x0, y0, x1, y1.
testing::AssertionResult SameRect(const KivoRect& a, const KivoRect& b) {
  if (a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << a.x0 << "," << a.y0 << "," << a.x1 << "," << a.y1 << ") vs ("
                                     << b.x0 << "," << b.y0 << "," << b.x1 << "," << b.y1 << ")";
}

// Records how often the sprite asks its image source to update it, and which sprite asked. The
// change test shows one call per frame that updates the draw state.
class CountingSource final : public KivoRefObject<IKImage> {
 public:
  HRESULT UpdateSprite(IKSpriteBg* sprite) override {
    seen = sprite;
    ++calls;
    return S_OK;
  }
  IKSpriteBg* seen = nullptr;
  int calls = 0;
};

class SpriteBgTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    sprite_ = ref_ptr<KivoSpriteBg>(new KivoSpriteBg());
    // 120 x 30 is exactly three cells of 40 x 30.
    picture_ = ref_ptr<RecordingBg>(new RecordingBg(120, 30));
  }
  // A picture whose information describes a strip of count cells of 40 x 30.
  void GiveStripInfo(int count) {
    picture_->info = KivoCreate<IKCDBNode>(kivo_id::CLSID_KivoCDBNode);
    ASSERT_TRUE(picture_->info);
    picture_->info->GetOrCreateLong("LyrInfo/width")->Set(40);
    picture_->info->GetOrCreateLong("LyrInfo/height")->Set(30);
    picture_->info->GetOrCreateLong("LyrInfo/num")->Set(count);
  }
  // No parent state and no target; the result is whether the sprite's draw state changed since the
  // last frame.
  bool Frame() { return sprite_->UpdateDrawState(nullptr, nullptr); }
  KivoRect Source() {
    // Filled with -1 so that a call which leaves the rectangle untouched shows up in the
    // comparison.
    KivoRect r{-1, -1, -1, -1};
    EXPECT_EQ(sprite_->GetSourceRect(&r), S_OK);
    return r;
  }
  // The dirty rectangle covers the whole 800 x 600 target, so only the sprite's own clip can drop
  // the draw. The returned reference points into target.calls and is valid only while the target
  // lives.
  const BgCall& DrawOnce(RecordingBg& target) {
    const KivoRect dirty = {0, 0, 800, 600};
    Frame();
    sprite_->Draw(&target, sprite_->GetDrawState(), &dirty);
    EXPECT_EQ(target.calls.size(), 1u);
    return target.calls.back();
  }

  ref_ptr<KivoSpriteBg> sprite_;
  ref_ptr<RecordingBg> picture_;
};

// Cell n starts at x 40n. Cell 5 is clamped to the last cell, 2, giving 80 to 120, and -2 is
// clamped to cell 0.
TEST_F(SpriteBgTest, CellsOfAStripAreLimitedToTheStrip) {
  GiveStripInfo(3);
  const struct {
    int cell;
    KivoRect rect;
  } cases[] = {
      {0, {0, 0, 40, 30}}, {1, {40, 0, 80, 30}}, {5, {80, 0, 120, 30}},  // too large: the last cell
      {-2, {0, 0, 40, 30}},                                               // negative: the first
  };
  for (const auto& c : cases) {
    // The picture is set again for each case so one case's cell cannot carry into the next.
    EXPECT_EQ(sprite_->SetImage(picture_.Get()), S_OK);
    EXPECT_EQ(sprite_->SelectCell(c.cell), S_OK);
    EXPECT_TRUE(SameRect(Source(), c.rect)) << "cell " << c.cell;
    // The sprite takes the size of one cell, not of the whole 120 x 30 picture.
    EXPECT_EQ(sprite_->GetSize()[0], 40);
    EXPECT_EQ(sprite_->GetSize()[1], 30);
  }
}

TEST_F(SpriteBgTest, InfoWithoutCellCountGainsOneAndShowsTheWholePicture) {
  picture_->info = KivoCreate<IKCDBNode>(kivo_id::CLSID_KivoCDBNode);
  ASSERT_EQ(picture_->info->GetData("LyrInfo/num"), nullptr);
  EXPECT_EQ(sprite_->SetImage(picture_.Get()), S_OK);
  EXPECT_TRUE(SameRect(Source(), {0, 0, 120, 30}));
  // The read creates the value in the picture's shared node, where later readers see it.
  IKCDBData* num = picture_->info->GetData("LyrInfo/num");
  ASSERT_NE(num, nullptr);
  // The created count is 0, and a count of zero shows the whole picture rather than one cell.
  EXPECT_EQ(picture_->info->GetOrCreateLong("LyrInfo/num")->Get(), 0);
}

TEST_F(SpriteBgTest, LayersComeFromTheInformationNode) {
  picture_->info = KivoCreate<IKCDBNode>(kivo_id::CLSID_KivoCDBNode);
  // The key path is LayerInfo/<name>/<index>/rect; its four longs become the source rectangle
  // directly.
  IKCDBDataLongArray* rect = picture_->info->GetOrCreateLongArray("LayerInfo/%yes/1/rect");
  for (int i = 0; i < 4; ++i) rect->Set(std::array<int, 4>{10, 5, 50, 25}[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(sprite_->SetImage(picture_.Get(), "%yes", 1), S_OK);
  EXPECT_TRUE(SameRect(Source(), {10, 5, 50, 25}));
  // The width is 50 - 10 = 40.
  EXPECT_EQ(sprite_->GetSize()[0], 40);
  // A missing layer still succeeds but yields an empty rectangle.
  EXPECT_EQ(sprite_->SelectLayer("%no", 0), S_OK);  // no such layer
  EXPECT_TRUE(SameRect(Source(), {0, 0, 0, 0}));

  // A picture without information shows nothing for any layer.
  ref_ptr<RecordingBg> plain(new RecordingBg(64, 64));
  // Layers are looked up only in the information node, so a picture without one gives an empty
  // source and size 0 x 0.
  EXPECT_EQ(sprite_->SetImage(plain.Get(), "%yes", 1), S_OK);
  EXPECT_TRUE(SameRect(Source(), {0, 0, 0, 0}));
  EXPECT_EQ(sprite_->GetSize()[0], 0);
  EXPECT_EQ(sprite_->GetSize()[1], 0);
}

TEST_F(SpriteBgTest, WithoutAPictureRectangleCallsFailAndNullReleasesPictureAndSource) {
  // Before any picture is set, every rectangle call and GetImage fails with E_FAIL.
  EXPECT_EQ(sprite_->SetSourceRect(nullptr), E_FAIL);
  EXPECT_EQ(sprite_->SelectCell(0), E_FAIL);
  KivoRect r;
  EXPECT_EQ(sprite_->GetSourceRect(&r), E_FAIL);
  IKBg* out = nullptr;
  EXPECT_EQ(sprite_->GetImage(&out, nullptr), E_FAIL);

  ref_ptr<CountingSource> source(new CountingSource());
  const KivoRect part = {1, 2, 3, 4};
  ASSERT_EQ(sprite_->SetImage(picture_.Get(), &part), S_OK);
  sprite_->SetImageSource(source.Get());
  // Setting a null picture succeeds and also drops the image source, so GetImageSource returns
  // null.
  EXPECT_EQ(sprite_->SetImage(nullptr), S_OK);
  EXPECT_EQ(sprite_->GetImageSource(), nullptr);
  EXPECT_EQ(sprite_->GetImage(&out, nullptr), E_FAIL);
  // The rectangle stays for a picture given later with the rectangle form left out.
  ASSERT_EQ(sprite_->SetImage(picture_.Get(), &part), S_OK);
  EXPECT_TRUE(SameRect(Source(), part));
}

TEST_F(SpriteBgTest, ReportsAChangeOnlyWhenPictureRectangleOrModeChanged) {
  ref_ptr<CountingSource> source(new CountingSource());
  sprite_->SetImageSource(source.Get());
  ASSERT_EQ(sprite_->SetImage(picture_.Get()), S_OK);
  // The first frame reports a change and calls the source once, passing the sprite itself.
  EXPECT_TRUE(Frame());  // first frame
  EXPECT_EQ(source->calls, 1);
  EXPECT_EQ(source->seen, static_cast<IKSpriteBg*>(sprite_.Get()));
  EXPECT_FALSE(Frame());
  // The same picture and rectangle again is not a change.
  ASSERT_EQ(sprite_->SetImage(picture_.Get()), S_OK);  // the same picture and rectangle again
  EXPECT_FALSE(Frame());
  const KivoRect part = {0, 0, 120, 29};
  sprite_->SetSourceRect(&part);
  // The size stays 120 x 30, so only the rectangle's bottom, 29 instead of 30, differs.
  sprite_->SetSize(120, 30);  // same size: only the rectangle differs
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Frame());
  sprite_->SetAdditive(1);
  EXPECT_TRUE(Frame());
  ref_ptr<RecordingBg> other(new RecordingBg(120, 30));
  // A different picture with the same rectangle is still a change.
  sprite_->SetImage(other.Get(), &part);
  EXPECT_TRUE(Frame());
}

TEST_F(SpriteBgTest, TranslationBlitsStretchedAndRotationDrawsAQuad) {
  ASSERT_EQ(sprite_->SetImage(picture_.Get()), S_OK);
  // The 120 x 30 source is drawn at 240 x 60, so the Blt call carries both the source rectangle
  // and the stretched size.
  sprite_->SetSize(240, 60);  // twice the picture
  sprite_->SetPosition(10, 20, 0);
  sprite_->SetOpacity(200);
  {
    RecordingBg target(800, 600);
    const BgCall& c = DrawOnce(target);
    EXPECT_EQ(c.op, "Blt");
    EXPECT_EQ(c.x, 10);
    EXPECT_EQ(c.y, 20);
    // With no parent, the sprite's own opacity reaches the blit unchanged.
    EXPECT_EQ(c.opacity, 200u);
    EXPECT_TRUE(SameRect(c.srcRect, {0, 0, 120, 30}));
    EXPECT_EQ(c.size.cx, 240);
    EXPECT_EQ(c.size.cy, 60);
  }
  // Entries 12 and 13 hold the translation, so the drawn position becomes 10 + 5 = 15 and 20 + 7 =
  // 27.
  const float move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1};
  sprite_->SetMatrix(move);
  {
    RecordingBg target(800, 600);
    const BgCall& c = DrawOnce(target);
    EXPECT_EQ(c.op, "Blt");
    EXPECT_EQ(c.x, 15);
    EXPECT_EQ(c.y, 27);
    EXPECT_EQ(c.size.cx, 240);
  }
  const float a = 0.5235988f;  // 30 degrees
  const float turn[16] = {std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Rotation moves the draw from Blt to a quad blit, and additive mode picks the "Add" variant.
  sprite_->SetMatrix(turn);
  sprite_->SetAdditive(1);
  {
    RecordingBg target(800, 600);
    const BgCall& c = DrawOnce(target);
    EXPECT_EQ(c.op, "BltQuadAdd");
    EXPECT_EQ(c.mode, 0);
    // The fourth source corner is the picture's bottom-right, (120, 30).
    EXPECT_EQ(c.srcQuad[3].x, 120);
    EXPECT_EQ(c.srcQuad[3].y, 30);
    const SpriteDrawState* s = sprite_->GetDrawState();
    for (int i = 0; i < 4; ++i) {
      // The target quad is the draw state's corners truncated to integers.
      EXPECT_EQ(c.dstQuad[i].x, static_cast<std::int32_t>(s->corners[i][0]));
      EXPECT_EQ(c.dstQuad[i].y, static_cast<std::int32_t>(s->corners[i][1]));
    }
  }
}

TEST_F(SpriteBgTest, DrawsNothingWithoutAPictureOrOutsideItsClip) {
  RecordingBg target(800, 600);
  const KivoRect dirty = {0, 0, 100, 100};
  Frame();
  sprite_->Draw(&target, sprite_->GetDrawState(), &dirty);
  EXPECT_TRUE(target.calls.empty());

  ASSERT_EQ(sprite_->SetImage(picture_.Get()), S_OK);
  // The clip lies outside both the picture's place, 0 to 120 by 0 to 30, and the dirty area, 0 to
  // 100, so nothing is drawn.
  const KivoRect clip = {200, 200, 300, 300};
  sprite_->SetClipRect(&clip);
  Frame();
  sprite_->Draw(&target, sprite_->GetDrawState(), &dirty);
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(SpriteBgTest, CreatedByClassIdThroughTheFreeFunction) {
  // The classes are registered first so that CreateSpriteBg can make the sprite from its class id.
  RegisterWinPresentClasses(GetInterfaceMng());
  ref_ptr<IKSpriteBg> made = CreateSpriteBg();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetFlags() & 3u, 3u);  // drawable and drawn
}

}  // namespace
