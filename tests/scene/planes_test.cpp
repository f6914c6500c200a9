// Layers and planes: the change mask, the pictures the planes show on screen, the CG seen mark,
// the sepia overlay and the failures of outside data.
#include <gtest/gtest.h>

// Page specs name only the fields that matter; the rest keep their member initialisers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "adv/scene/tone_map_sprite.h"
#include "engine/graphics/stand/stx_sprite.h"
#include "game/shell/frame_helpers.h"
#include "tests/graphics/stand/stx_fixture.h"
#include "tests/support/test_files.h"
#include "tests/scene/scene_fixture.h"

using namespace scene_fixture;

using AdvScenePlanes = SceneTest;

// Each row runs on the same scene, so only the pages and the window's visibility change from row
// to row. The mask bits are 0x1 for the CG, 0x2 for the bg, 0x4 for the stands, 0x8 for the window
// and 0x10 for the overlay.
TEST_F(AdvScenePlanes, ChangeMaskTable) {
  // The test frame is handed to the scene so that each row's frameVisible decides whether the
  // window counts as changed.
  const ref_ptr<TestTextWindow> frame(new TestTextWindow());
  scene_->SetFrameSprite(frame.Get());
  struct Row {
    const char* what;
    PageSpec page;
    bool hasPrevious;
    PageSpec previous;
    bool frameVisible;
    std::int32_t mask;
  };
  const Row rows[] = {
      {"first page, nothing shown", {}, false, {}, true, 0x3},
      {"first page with the window hidden", {}, false, {}, false, 0xB},
      {"first page, an empty stand node counts", {.stands = {"0:::0"}}, false, {}, true, 0x7},
      {"hide on a visible window", {.bg = 1, .hide = 1}, true, {.bg = 1}, true, 0x8},
      {"a CG: stands and bg are not compared", {.bg = 2, .cg = 5, .stands = {"0:a::1"}}, true, {.bg = 1}, true, 0x1},
      {"after a CG, the same bg", {.bg = 1}, true, {.bg = 1, .cg = 5}, true, 0x3},
      {"a stand only in slot 5", {.bg = 1, .stands = {"5:jorin::1"}}, true, {.bg = 1}, true, 0x4},
      {"same stand, other face", {.bg = 1, .stands = {"1:a:c:2"}}, true, {.bg = 1, .stands = {"1:a:c:1"}}, true, 0x4},
      {"same stand", {.bg = 1, .stands = {"1:a:c:2"}}, true, {.bg = 1, .stands = {"1:a:c:2"}}, true, 0x0},
      {"#sep after none", {.bg = 1, .overlay = "#sep"}, true, {.bg = 1}, true, 0x10},
      {"#sep twice", {.bg = 1, .overlay = "#sep"}, true, {.bg = 1, .overlay = "#sep"}, true, 0x0},
      {"#sep on the first page", {.overlay = "#sep"}, false, {}, true, 0x13},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    frame->SetVisible(r.frameVisible);
    const ref_ptr<IKCDBNode> page = Page(r.page);
    const ref_ptr<IKCDBNode> previous = Page(r.previous);
    // Without a previous page the comparison gets nullptr, and the Page built from the empty
    // previous spec goes unused.
    IKCDBNode* prev = r.hasPrevious ? previous.Get() : nullptr;
    // A first page sets the CG and bg bits (0x3), and a hidden window adds 0x8: 0x3 | 0x8 = 0xB. A
    // first page naming #sep gives 0x3 | 0x10 = 0x13.
    EXPECT_EQ(scene_->ComputePlaneChanges(page.Get(), prev), r.mask);
    // Rebuilding reports the same changes, less the window's.
    EXPECT_EQ(scene_->RebuildPlanes(page.Get(), prev, 0), r.mask & ~0x8);
  }
}

TEST_F(AdvScenePlanes, PlanesShowTheBackgroundThenTheCgThenTheBackgroundAgain) {
  // A first page reports the CG and bg bits, as in the first row of the mask table.
  EXPECT_EQ(scene_->ApplyPlanes(Page({.bg = 1}).Get()), 0x3);
  Frame();
  EXPECT_EQ(ScreenPixel(400, 300), kBg1 & 0xFFFFFF);
  // No seen mark exists until a CG has actually been shown.
  EXPECT_EQ(global_->GetData("/cg/1"), nullptr);

  const ref_ptr<IKCDBNode> bgPage = Page({.bg = 1});
  const ref_ptr<IKCDBNode> cgPage = Page({.bg = 1, .cg = 1});
  // Only the CG bit is reported, and showing the CG also empties the bg layer, which the next
  // check confirms.
  EXPECT_EQ(scene_->RebuildPlanes(cgPage.Get(), bgPage.Get(), 0), 0x1);
  Frame();
  EXPECT_EQ(ScreenPixel(10, 10), kCg1 & 0xFFFFFF);
  EXPECT_EQ(scene_->FindLayer("bg")->Current(), nullptr);
  // Showing CG 1 stores the seen mark 1 under /cg/1 in the global data.
  IKCDBDataLong* seen = GetLongData(global_.Get(), "/cg/1");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->Get(), 1);

  // The bg comes back after the CG although its number did not change.
  EXPECT_EQ(scene_->RebuildPlanes(bgPage.Get(), cgPage.Get(), 0), 0x3);
  Frame();
  EXPECT_EQ(ScreenPixel(799, 599), kBg1 & 0xFFFFFF);
  EXPECT_EQ(scene_->FindLayer("cg")->Current(), nullptr);
}

TEST_F(AdvScenePlanes, ABackgroundMissingFromTheTableGivesAnEmptyPictureAndNoMessage) {
  // Background 9 has no table entry, so the layer gets a 0 x 0 sprite instead of staying empty,
  // and the screen stays black.
  scene_->ApplyPlanes(Page({.bg = 9}).Get());
  Frame();
  IKSprite* shown = scene_->FindLayer("bg")->Current();
  ASSERT_NE(shown, nullptr);
  const std::int32_t* size = shown->GetSize();
  EXPECT_EQ(size[0], 0);
  EXPECT_EQ(size[1], 0);
  // A missing table entry raises no message box, unlike a stand file that fails to open.
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(ScreenPixel(400, 300), 0u);
}

TEST_F(AdvScenePlanes, ACrossFadeBetweenBackgroundsBlendsBothPictures) {
  scene_->ApplyPlanes(Page({.bg = 1}).Get());
  Frame();
  const ref_ptr<IKCDBNode> a = Page({.bg = 1});
  const ref_ptr<IKCDBNode> b = Page({.bg = 2});
  // The third argument gives the fade 1000 ms, and only the bg bit is reported.
  EXPECT_EQ(scene_->RebuildPlanes(b.Get(), a.Get(), 1000), 0x2);
  EXPECT_TRUE(scene_->AnyLayerBusy());
  // 300 ms into the fade, the pixel must differ from both the old and the new background.
  Frame(300);
  const std::uint32_t mid = ScreenPixel(400, 300);
  EXPECT_NE(mid, kBg1 & 0xFFFFFF);
  EXPECT_NE(mid, kBg2 & 0xFFFFFF);
  ExpectFrame("adv/planes/crossfade_300ms");
  // Ending the transitions at once leaves no layer busy, so the next frame shows only the new
  // background.
  scene_->FinishLayerTransitions();
  EXPECT_FALSE(scene_->AnyLayerBusy());
  Frame();
  EXPECT_EQ(ScreenPixel(400, 300), kBg2 & 0xFFFFFF);
}

TEST_F(AdvScenePlanes, SepiaRemapsTheScreenAndIsRebuiltOnEveryPageThatNamesIt) {
  const ref_ptr<IKCDBNode> plain = Page({.bg = 1});
  const ref_ptr<IKCDBNode> sepia = Page({.bg = 1, .overlay = "#sep"});
  scene_->ApplyPlanes(plain.Get());
  EXPECT_EQ(scene_->RebuildPlanes(sepia.Get(), plain.Get(), 0), 0x10);
  Frame();
  // The grey level is the mean of the R, G and B bytes; for example, bytes 30, 60 and 90 give 60.
  // Sepia then maps that grey to the expected colour.
  const std::uint32_t grey = (((kBg1 >> 16) & 0xFF) + ((kBg1 >> 8) & 0xFF) + (kBg1 & 0xFF)) / 3;
  EXPECT_EQ(ScreenPixel(400, 300), Sepia(grey) & 0xFFFFFF);
  IKSprite* first = scene_->FindLayer("ov")->Current();
  ASSERT_NE(first, nullptr);
  // Holding a reference keeps the first overlay alive, so a new sprite cannot reuse its address
  // and the inequality check below stays meaningful.
  const ref_ptr<IKSprite> keep(first);
  // The mask is 0 because nothing differs, yet the overlay sprite is still replaced with a new
  // one.
  EXPECT_EQ(scene_->RebuildPlanes(sepia.Get(), sepia.Get(), 0), 0);
  EXPECT_NE(scene_->FindLayer("ov")->Current(), first);
  Frame();
  EXPECT_EQ(ScreenPixel(0, 0), Sepia(grey) & 0xFFFFFF);
  ExpectFrame("adv/planes/sepia");
  // Gone with the next page that does not name it.
  scene_->RebuildPlanes(plain.Get(), sepia.Get(), 0);
  Frame();
  EXPECT_EQ(ScreenPixel(400, 300), kBg1 & 0xFFFFFF);
}

TEST_F(AdvScenePlanes, AStandWhoseFileDoesNotOpenShowsTheBoxAndLeavesTheLayerEmpty) {
  // The stand table points jorin at a file that does not exist, and the box names that path under
  // pic/.
  table_->GetOrCreateString("stand/jorin/stx")->Set("st/missing.stx");
  scene_->ApplyPlanes(Page({.bg = 1, .stands = {"0:jorin:default:1"}}).Get());
  Frame();
  EXPECT_TRUE(HasBox("STXファイルがオープンできません(pic/st/missing.stx)"));
  EXPECT_EQ(scene_->FindLayer("st0")->Current(), nullptr);
  // A character without a table entry is an empty stand sprite.
  boxes_.clear();
  // A character with no table entry still gets a KivoStxSprite and raises no box.
  scene_->ApplyPlanes(Page({.bg = 1, .stands = {"1:nobody::1"}}).Get());
  EXPECT_NE(dynamic_cast<KivoStxSprite*>(scene_->FindLayer("st1")->Current()), nullptr);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(AdvScenePlanes, LayersCanBeAddedReplacedAndRemoved) {
  // The scene starts with six layers, so adding fx makes seven.
  EXPECT_EQ(scene_->CreateLayer("fx", 20), S_OK);
  CrossFadeLayerSprite* first = scene_->FindLayer("fx");
  ASSERT_TRUE(first);
  // The reference keeps the first fx layer alive after the second CreateLayer replaces its table
  // entry.
  const ref_ptr<CrossFadeLayerSprite> keep(first);
  EXPECT_EQ(scene_->GetLayerCount(), 7);
  // A second layer of the name replaces the entry; the first stays on the root.
  scene_->CreateLayer("fx", 21);
  EXPECT_NE(scene_->FindLayer("fx"), first);
  EXPECT_EQ(first->GetParent(), scene_->GetRootSprite());
  scene_->RemoveLayer("fx");
  // Removing an unknown name leaves the count unchanged, so the count returns to six.
  scene_->RemoveLayer("nothing");
  EXPECT_EQ(scene_->FindLayer("fx"), nullptr);
  EXPECT_EQ(scene_->GetLayerCount(), 6);
  // The replaced layer is still a child of the root, so it has to be detached by hand.
  first->Detach();
}

TEST_F(AdvScenePlanes, AStandFromItsCharacterFileIsShownInItsLayerAtTheOrigin) {
  // Character files are archives: the secure module reads them, as in the program.
  ASSERT_EQ(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/secure.dll"), S_OK);
  const std::string dir = data_.str() + "/pic/st";
  // The fixture writes chara.txt and its pictures, then the stx tool packs them into chara.stx; a
  // nonzero exit prints the tool's output.
  ASSERT_FALSE(stx_fixture::WriteFixtureDescription(dir, KIVO_LYR_TOOL).empty());
  int code = -1;
  const std::string out = RunCommand("cd '" + dir + "' && '" KIVO_STX_TOOL "' make chara.txt chara.stx 2>&1", &code);
  ASSERT_EQ(code, 0) << out;
  table_->GetOrCreateString("stand/jorin/stx")->Set("st/chara.stx");
  table_->GetOrCreateString("stand/jorin/default_cloth")->Set(stx_fixture::kUniform.name);

  // On a first page the CG and bg bits plus the stand bit give 0x7.
  EXPECT_EQ(scene_->ApplyPlanes(Page({.bg = 1, .stands = {"0:jorin:default:1"}}).Get()), 0x7);
  Frame();
  auto* stand = dynamic_cast<KivoStxSprite*>(scene_->FindLayer("st0")->Current());
  ASSERT_NE(stand, nullptr);
  // The stand sprite sits at the origin, so its pictures land on the screen at the coordinates of
  // their own rectangles.
  const float* at = stand->GetPosition();
  EXPECT_EQ(at[0], 0.0f);
  EXPECT_EQ(at[1], 0.0f);
  // Layer rectangles are screen coordinates: the smile's eyes sit at their own rectangle.
  const KivoRect face = stx_fixture::kFaceRect;
  EXPECT_EQ(ScreenPixel(face.x0 + 5, face.y0 + 2), stx_fixture::kSmile.colour & 0xFFFFFF);
  EXPECT_EQ(ScreenPixel(10, 10), kBg1 & 0xFFFFFF);
  ExpectFrame("adv/planes/stand_slot0");
}
