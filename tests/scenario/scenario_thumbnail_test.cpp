// The snapshot's thumbnail, captured from the display's screen image by the first request poll
// after the snapshot, with real images from the blitcore_v2 module.
#include "engine/interfaces/display.h"
#include "engine/interfaces/draw_target.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "tests/scenario/scenario_fixture.h"

namespace {

// Draw target whose only working part is the image it hands out. GetImage answers whatever `image`
// holds, so a test removes the screen image by releasing that member. The size is fixed and
// SetSize always fails.
class FakeDrawTarget final : public KivoRefObject<IKDrawTarget> {
 public:
  std::int32_t GetKind() override { return KIVO_DRAW_TARGET_2D; }
  HRESULT SetSize(const std::int32_t*) override { return E_FAIL; }
  const std::int32_t* GetSize() override { return size_; }
  HRESULT SetClearColor(std::uint32_t) override { return S_OK; }
  HRESULT Clear(const KivoRect*) override { return S_OK; }
  IKMultiRects* GetDirtyRects() override { return nullptr; }
  IKBg* GetImage() override { return image.GetPointer(); }

  // The screen image the thumbnail is taken from. It is empty until SetUp fills it, and empty
  // again once a test releases it.
  ref_ptr<IKBg> image;

 private:
  // Returned by GetSize as width then height. It matches the 800 by 600 screen image that SetUp
  // creates.
  std::int32_t size_[2] = {800, 600};
};

// Only the draw target is real; the rest answers like a display without a window.
class FakeDisplay final : public KivoRefObject<IKDisplay> {
 public:
  HRESULT Initialize(KivoDisplayStartup) override { return E_FAIL; }
  HRESULT RequestMode(std::int32_t, std::int32_t, std::int32_t, std::uint8_t) override { return S_OK; }
  HRESULT SetScreenSize(std::int32_t, std::int32_t, std::int32_t) override { return S_OK; }
  HRESULT SetViewRect(const KivoRect*) override { return S_OK; }
  HRESULT GetViewRect(KivoRect*) override { return E_FAIL; }
  HRESULT GetMode(std::int32_t*, std::int32_t*, std::int32_t*, std::uint8_t*) override { return E_FAIL; }
  HRESULT GetScreenSize(std::int32_t*, std::int32_t*, std::int32_t*) override { return E_FAIL; }
  HRESULT Invalidate(const KivoRect*) override { return S_OK; }
  IKWindow* GetWindow() override { return nullptr; }
  HRESULT CopyFrame(IKBg*) override { return E_FAIL; }
  HRESULT Present(std::uint8_t) override { return S_OK; }
  IKRootJob* GetRootJob() override { return nullptr; }
  // The fake target is this display's route to screen_. Every other getter answers null or a
  // failure.
  IKDrawTarget* GetDrawTarget() override { return target.GetPointer(); }
  IKSceneFader* GetSceneFader() override { return nullptr; }

  ref_ptr<FakeDrawTarget> target;
};

// Each test gets a real 800 by 600 screen image behind a fake display, with thumbnails switched on
// in the system database.
class ScenarioObjectThumbnailTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    // Loads the module that supplies the real images created next. The ASSERT stops SetUp here if
    // the load fails.
    ASSERT_EQ(GetInterfaceMng()->LoadModule(KIVO_MODULE_DIR "/blitcore_v2.dll"), S_OK);
    screen_ = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    ASSERT_TRUE(screen_.GetPointer());
    // Same size as the draw target reports, so a full-size thumbnail is 800 by 600.
    ASSERT_EQ(screen_->Create(800, 600, 0, 0), S_OK);
    display_ = ref_ptr<FakeDisplay>(new FakeDisplay());
    display_->target = ref_ptr<FakeDrawTarget>(new FakeDrawTarget());
    display_->target->image = screen_;
    // Registers the fake as the display instance. display_ keeps its own reference for the life of
    // the test.
    GetInterfaceMng()->SetInstance(kivo_id::IID_Display, display_.GetPointer());
    // Thumbnails are on (1). The second test sets 0 or removes the key to show that capture
    // depends on this value.
    system_->GetOrCreateLong("savedata/thumbnail")->Set(1);
  }
  void TearDown() override {
    screen_.Release();
    display_.Release();
    ScenarioTest::TearDown();
  }

  // The snapshot's thumbnail after a snapshot and the request poll that follows it.
  IKBg* SnapshotAndPoll() {
    // The snapshot leaves the thumbnail pending, and the poll after it clears the flag. The EXPECT
    // checks this on every call, including the calls that capture nothing. The returned pointer is
    // the snapshot's own thumbnail, or null when none was taken.
    s_->TakeSaveSnapshot();
    s_->ProcessRequest();
    EXPECT_FALSE(s_->Snapshot().thumbnailPending);
    return s_->Snapshot().thumbnail.Get();
  }

  ref_ptr<IKBg> screen_;
  ref_ptr<FakeDisplay> display_;
};

TEST_F(ScenarioObjectThumbnailTest, TheFirstCaptureCopiesTheScreenAndLaterOnesDrawOverTheSameImage) {
  // The top byte is alpha. Comparisons below mask with 0xFFFFFF so only the 0x112233 colour is
  // compared.
  screen_->Fill(0xFF112233u, nullptr);
  IKBg* thumb = SnapshotAndPoll();
  ASSERT_NE(thumb, nullptr);
  // The thumbnail is a separate image, not the screen image itself.
  EXPECT_NE(thumb, screen_.Get());
  std::int32_t w = 0, h = 0;
  thumb->GetSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(thumb->GetPixels()[0] & 0xFFFFFFu, 0x112233u);

  // The screen changes colour, but the thumbnail keeps the old colour until another snapshot is
  // followed by a poll.
  screen_->Fill(0xFF445566u, nullptr);
  // Polls without a new snapshot capture nothing.
  s_->ProcessRequest();
  EXPECT_EQ(thumb->GetPixels()[0] & 0xFFFFFFu, 0x112233u);
  // The second capture draws into the same image object. Its last pixel, index 800 * 600 - 1 =
  // 479999, shows the new colour went to the end of the image.
  EXPECT_EQ(SnapshotAndPoll(), thumb);
  EXPECT_EQ(thumb->GetPixels()[800 * 600 - 1] & 0xFFFFFFu, 0x445566u);
}

TEST_F(ScenarioObjectThumbnailTest, NothingIsCapturedWhileTheSystemSwitchesThumbnailsOff) {
  // The first pass stores an explicit 0; the second removes the key altogether. Both must leave
  // the snapshot without a thumbnail, and `absent` labels a failure with its pass.
  for (bool absent : {false, true}) {
    if (absent)
      system_->RemoveData("savedata/thumbnail");
    else
      system_->GetOrCreateLong("savedata/thumbnail")->Set(0);
    EXPECT_EQ(SnapshotAndPoll(), nullptr) << absent;
  }
  // No screen image: nothing either.
  system_->GetOrCreateLong("savedata/thumbnail")->Set(1);
  // With the image released, GetImage answers null, so there is nothing to copy from.
  display_->target->image.Release();
  EXPECT_EQ(SnapshotAndPoll(), nullptr);
}

}  // namespace
