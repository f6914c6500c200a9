// KivoDrawTarget2D: sizing, the clear colour and the dirty set.
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "tests/runtime/root/root_fixture.h"

namespace {

class DrawTargetTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterDrawClasses();
    target_ = KivoCreate<IKDrawTarget>(kivo_id::CLSID_KivoDrawTarget2D);
    ASSERT_TRUE(target_);
  }
  void TearDown() override {
    target_.Release();
    EngineTest::TearDown();
  }
  ref_ptr<IKDrawTarget> target_;
};

TEST_F(DrawTargetTest, StartsUnsizedAndSizingGivesAFreshBuffer) {
  EXPECT_EQ(target_->GetKind(), 1);
  EXPECT_EQ(target_->GetImage(), nullptr);
  EXPECT_EQ(target_->GetSize()[0], 0);
  EXPECT_EQ(target_->GetSize()[1], 0);
  EXPECT_EQ(target_->Clear(nullptr), S_OK);  // nothing to clear yet

  const std::int32_t size[2] = {64, 48};
  ASSERT_EQ(target_->SetSize(size), S_OK);
  IKBg* first = target_->GetImage();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->GetDC(), nullptr);  // the display copies it through its DIB section
  EXPECT_EQ(first->GetAlphaMode(), 0);
  EXPECT_EQ(target_->GetSize()[0], 64);
  first->AddRef();
  target_->Clear(nullptr);
  const KivoRect r = {0, 0, 20, 10};
  target_->GetDirtyRects()->AddRect(&r);
  EXPECT_EQ(ResultsOf(target_->GetDirtyRects()), (Rects{{0, 0, 20, 10}}));

  // The same size again still replaces the image, blank, with an empty dirty set over it.
  target_->GetDirtyRects()->AddRect(nullptr);
  ASSERT_EQ(target_->SetSize(size), S_OK);
  EXPECT_NE(target_->GetImage(), first);
  EXPECT_EQ(PixelAt(target_->GetImage(), 0, 0), 0u);
  EXPECT_EQ(target_->GetDirtyRects()->GetCount(), 0);
  target_->GetDirtyRects()->AddRect(nullptr);
  EXPECT_EQ(ResultsOf(target_->GetDirtyRects()), (Rects{{0, 0, 64, 48}}));
  first->Release();
}

TEST_F(DrawTargetTest, ClearFillsWithTheClearColourAtItsAlpha) {
  const std::int32_t size[2] = {8, 8};
  target_->SetSize(size);
  IKBg* image = target_->GetImage();
  image->Fill(0x00123456, nullptr);
  const KivoRect r = {0, 0, 4, 4};

  target_->SetClearColor(0x00FFFFFF);  // alpha 0: nothing, whatever the colour
  EXPECT_EQ(target_->Clear(&r), S_OK);
  EXPECT_EQ(PixelAt(image, 0, 0), 0x00123456u);

  image->Fill(0, nullptr);
  target_->SetClearColor(0x80FF0000);  // red 0, green 0, blue 255, alpha 128
  EXPECT_EQ(target_->Clear(&r), S_OK);
  EXPECT_EQ(PixelAt(image, 3, 3), 0x00000080u);
  EXPECT_EQ(PixelAt(image, 4, 4), 0u);  // outside the rectangle

  target_->SetClearColor(0xFF0000FF);  // opaque red
  target_->Clear(nullptr);
  EXPECT_EQ(PixelAt(image, 7, 7), 0x00FF0000u);
}

}  // namespace
