// The effector sprite and the scene fader, frame by frame through the real modules on the fake
// clock: draw flags, the default plug-in's layer, and the fader's step machine as a recording
// transition sees it.
#include <gtest/gtest.h>

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/jobs/job.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "tests/graphics/present/recording_plugins.h"
#include "tests/support/screen_test.h"
#include "tests/support/job_children.h"

namespace {

using Log = std::vector<std::string>;

class EffectorTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (HasFatalFailure()) return;
    old_ = Gradient(800, 600);
    new_ = ColourBars(800, 600);
    bg_ = CreateSpriteBg();
    ASSERT_TRUE(bg_);
    bg_->SetImage(old_.Get());
    Root()->AddChild(bg_.Get(), 0);
    RunFrames(2);
  }
  void TearDown() override {
    if (Root()) Root()->DetachAllJobs();
    bg_.Release();
    old_.Release();
    new_.Release();
    ScreenTest::TearDown();
  }
  ref_ptr<IKSpriteEffector> NewEffector() {
    ref_ptr<IKSpriteEffector> e = KivoCreate<IKSpriteEffector>(kivo_id::CLSID_KivoSpriteEffector);
    EXPECT_TRUE(e);
    return e;
  }
  // The colour of one pixel of the frame the window shows.
  std::uint32_t Shown(int x, int y) {
    ref_ptr<IKBg> frame = NewImage(1, 1, 0);
    EXPECT_EQ(Display()->CopyFrame(frame.Get()), S_OK);
    return frame->GetRowTable()[y][x] & 0xFFFFFF;
  }
  std::uint32_t Pixel(IKBg* image, int x, int y) { return image->GetRowTable()[y][x] & 0xFFFFFF; }

  ref_ptr<IKBg> old_, new_;
  ref_ptr<IKSpriteBg> bg_;
};

TEST_F(EffectorTest, DrawFlagsFollowOwnLayerFreezeAndSkipOnce) {
  auto e = NewEffector();
  EXPECT_EQ(e->GetFlags(), 0x1u);
  e->SetOwnLayer(true);
  EXPECT_EQ(e->GetFlags(), 0x10000Bu);
  e->SetFreeze(true);
  EXPECT_EQ(e->GetFlags(), 0x10000Bu) << "switching the freeze on skips it for one query";
  EXPECT_EQ(e->GetFlags(), 0x10000Fu);
  e->SkipFreezeOnce();
  EXPECT_EQ(e->GetFlags(), 0x10000Bu);
  EXPECT_EQ(e->GetFlags(), 0x10000Fu);
  e->SetFreeze(true);  // already on: no skip
  EXPECT_EQ(e->GetFlags(), 0x10000Fu);
  e->SetPlugin(nullptr);
  EXPECT_EQ(e->GetFlags(), 0x10000Du) << "without a plug-in the effector is not drawn";
}

TEST_F(EffectorTest, DefaultPluginDrawsTheLayerWholeOnceAndThenOnlyWhatChangesBeneath) {
  auto e = NewEffector();
  ref_ptr<CountingEffectorPlugin> spy(new CountingEffectorPlugin(e->GetPlugin()));
  EXPECT_EQ(spy->GetFlags(), 0xC001u);
  e->SetPlugin(spy.Get());
  e->SetOwnLayer(true);
  Root()->AddChild(e.Get(), 100);
  RunFrames(1);
  EXPECT_EQ(spy->attaches, 1);
  EXPECT_EQ(spy->drawnArea, 800LL * 600) << "first drawn frame: the whole layer";
  EXPECT_EQ(Shown(10, 10), Pixel(old_.Get(), 10, 10));
  spy->drawnArea = 0;
  RunFrames(3);
  EXPECT_EQ(spy->drawnArea, 0) << "nothing changed beneath";
  EXPECT_EQ(spy->updates, 4);

  bg_->SetImage(new_.Get());
  RunFrames(1);
  EXPECT_GT(spy->drawnArea, 0) << "the parent layer's rectangles join the layer";
  EXPECT_EQ(Shown(10, 10), Pixel(new_.Get(), 10, 10));
}

TEST_F(EffectorTest, PluginAnsweringFalseTakesTheEffectorOutOfTheTree) {
  auto e = NewEffector();
  ref_ptr<CountingEffectorPlugin> plugin(new CountingEffectorPlugin(nullptr));
  e->SetPlugin(plugin.Get());
  Root()->AddChild(e.Get(), 100);
  RunFrames(2);
  EXPECT_TRUE(e->IsAttached());
  EXPECT_EQ(plugin->updates, 2);
  // Without its own layer the effector has no parent target: the plug-in gets no picture.
  EXPECT_TRUE(plugin->lastImageNull);
  plugin->keep = false;
  RunFrames(2);
  EXPECT_FALSE(e->IsAttached());
  EXPECT_EQ(plugin->detaches, 1);
  EXPECT_EQ(plugin->updates, 3) << "no update after the answer false";
}

class SceneFaderTest : public EffectorTest {
 protected:
  IKSceneFader* Fader() { return Display()->GetSceneFader(); }
  // Begin, a frame, the scene rebuilt, a frame: the screen is frozen on the old picture.
  void BeginAndRebuild() {
    ASSERT_NE(Fader(), nullptr);
    Fader()->Begin();
    EXPECT_TRUE(Fader()->IsActive());
    RunFrames(1);
    bg_->SetImage(new_.Get());
    RunFrames(1);
  }
  ref_ptr<RecordingTransition> t_{new RecordingTransition()};
};

TEST_F(SceneFaderTest, StepsFrameByFrameAndEndsExactlyAtTheDuration) {
  BeginAndRebuild();
  EXPECT_EQ(Shown(10, 10), Pixel(old_.Get(), 10, 10)) << "frozen on the old scene while it is rebuilt";
  Fader()->Start(t_.Get(), 100);
  EXPECT_FALSE(Fader()->IsActive());
  EXPECT_TRUE(Fader()->IsBusy());

  RunFrames(1);  // A
  EXPECT_EQ(t_->Take(), (Log{"Begin 100 snapshot"}));
  EXPECT_EQ(Shown(10, 10), Pixel(old_.Get(), 10, 10));
  RunFrames(1);  // B: the new scene is drawn beneath, the snapshot still shows
  EXPECT_EQ(t_->Take(), (Log{"Update 100 16"}));
  EXPECT_EQ(Shown(10, 10), Pixel(old_.Get(), 10, 10));
  RunFrames(1);  // C: the second image, the timer restarted, the transition draws
  EXPECT_EQ(t_->Take(), (Log{"Second 100 snapshot image", "Update 100 0", "Draw"}));
  EXPECT_EQ(Shown(10, 10), Pixel(new_.Get(), 10, 10));
  RunFrames(1);  // D: restarted once more; the layer stays dirty, so the transition draws every frame
  EXPECT_EQ(t_->Take(), (Log{"Update 100 0", "Draw"}));
  RunFrames(1, 40);
  EXPECT_EQ(t_->Take(), (Log{"Update 100 40", "Draw"}));
  RunFrames(1, 50);
  EXPECT_EQ(t_->Take(), (Log{"Update 100 90", "Draw"}));
  RunFrames(1, 50);
  EXPECT_EQ(t_->Take(), (Log{"Update 100 100", "Draw"})) << "the last update gets exactly the duration";
  EXPECT_TRUE(Fader()->IsBusy());
  RunFrames(1);
  EXPECT_EQ(t_->Take(), (Log{"End"}));
  EXPECT_FALSE(Fader()->IsBusy());
  RunFrames(1);
  EXPECT_EQ(Shown(10, 10), Pixel(new_.Get(), 10, 10)) << "the screen layer shows again";
  EXPECT_TRUE(t_->Take().empty());
}

TEST_F(SceneFaderTest, DurationZeroAndNegativeEndAfterTheFreezeIsLifted) {
  for (const int duration : {0, -5}) {
    SCOPED_TRACE(duration);
    BeginAndRebuild();
    Fader()->Start(t_.Get(), duration);
    RunFrames(1);
    EXPECT_EQ(t_->Take(), (Log{"Begin 0 snapshot"})) << "a negative duration counts as 0";
    RunFrames(1);
    EXPECT_EQ(t_->Take(), (Log{"Update 0 0"}));
    RunFrames(1);
    EXPECT_EQ(t_->Take(), (Log{"End"})) << "no second image, no drawing";
    EXPECT_FALSE(Fader()->IsBusy());
    bg_->SetImage(old_.Get());
    RunFrames(1);
  }
}

TEST_F(SceneFaderTest, SecondBeginIsIgnoredAndTheFirstPictureFades) {
  Fader()->Begin();
  RunFrames(1);
  IKSceneFader* fader = Fader();
  bg_->SetImage(new_.Get());
  fader->Begin();  // the effector is attached: nothing
  RunFrames(1);
  EXPECT_EQ(Shown(10, 10), Pixel(old_.Get(), 10, 10)) << "still the first picture";
  fader->Start(t_.Get(), 0);
  RunFrames(3);
  EXPECT_EQ(t_->Take(), (Log{"Begin 0 snapshot", "Update 0 0", "End"}));
}

// The fader's effector, found in the tree by its priority while it runs.
IKSpriteEffector* FaderEffector(IKRootJob* root) {
  for (IKJob* job : ChildJobs(root))
    if (job->GetPriority() == 10000) return static_cast<IKSpriteEffector*>(job);
  return nullptr;
}

// Every page begins a fade: the screen-sized layer and snapshot of one serve the next, and a
// reused snapshot holds the picture of its own moment, not the last fade's.
TEST_F(SceneFaderTest, FadesInTurnReuseTheirPicturesWithTheNewSceneInThem) {
  IKBg* pictures[] = {old_.Get(), new_.Get(), old_.Get(), new_.Get()};
  IKDrawTarget* firstLayer = nullptr;
  const void* firstSnapshot = nullptr;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Fader()->Begin();
    RunFrames(1);
    IKSpriteEffector* effector = FaderEffector(Root());
    ASSERT_NE(effector, nullptr);
    bg_->SetImage(pictures[round + 1]);
    RunFrames(1);
    EXPECT_EQ(Shown(10, 10), Pixel(pictures[round], 10, 10)) << "frozen on the scene before";
    Fader()->Start(t_.Get(), 0);
    RunFrames(3);
    EXPECT_EQ(t_->Take(), (Log{"Begin 0 snapshot", "Update 0 0", "End"}));
    EXPECT_EQ(t_->snapshotCorner, Pixel(pictures[round], 10, 10));
    EXPECT_EQ(Shown(10, 10), Pixel(pictures[round + 1], 10, 10));
    if (round == 0) {
      firstLayer = effector->GetLayerTarget();
      firstSnapshot = t_->snapshotPixels;
    } else {
      EXPECT_EQ(effector->GetLayerTarget(), firstLayer);
      EXPECT_EQ(t_->snapshotPixels, firstSnapshot);
    }
  }
}

TEST_F(SceneFaderTest, StartWithoutBeginDoesNothing) {
  Fader()->Start(t_.Get(), 100);
  EXPECT_FALSE(Fader()->IsBusy());
  RunFrames(3);
  EXPECT_TRUE(t_->Take().empty());
}

TEST_F(SceneFaderTest, StopHalfWayEndsTheTransitionAndShowsTheScreenLayer) {
  BeginAndRebuild();
  Fader()->Start(t_.Get(), 1000);
  RunFrames(5);
  t_->Take();
  Fader()->Stop();
  RunFrames(1);
  EXPECT_EQ(t_->Take(), (Log{"End"}));
  EXPECT_FALSE(Fader()->IsBusy());
  RunFrames(1);
  EXPECT_EQ(Shown(10, 10), Pixel(new_.Get(), 10, 10));
}

TEST_F(SceneFaderTest, FaderKeptPastItsDisplayDoesNothing) {
  ref_ptr<IKSceneFader> kept(Fader());
  Root()->DetachAllJobs();
  GetInterfaceMng()->SetInstance(kivo_id::IID_RootJob, nullptr);
  GetInterfaceMng()->SetInstance(kivo_id::IID_Display, nullptr);
  display_.Release();
  EXPECT_EQ(kept->Begin(), S_OK);
  EXPECT_FALSE(kept->IsActive());
  EXPECT_EQ(kept->Start(t_.Get(), 10), S_OK);
  EXPECT_FALSE(kept->IsBusy());
  EXPECT_EQ(kept->Stop(), S_OK);
}

}  // namespace

namespace {

// A job early in the tree that copies the frame on screen while the tree is walked, as a test's
// or the game's screenshot job does; what it copies must be the last frame whole, layers and all.
class CaptureJob final : public KivoJob {
 public:
  HRESULT Update() override {
    IKDisplay* display = GetDisplay();
    if (display && frame) display->CopyFrame(frame.Get());
    return S_OK;
  }
  ref_ptr<IKBg> frame = ScreenTest::NewImage(1, 1, 0);
  std::uint32_t Pixel(int x, int y) { return frame->GetRowTable()[y][x] & 0xFFFFFF; }
};

// Sprites drawn into an effector's own layer: the frame after it and the frame copied from
// within the next walk show them.
class LayeredWindowTest : public EffectorTest {
 protected:
  void SetUp() override {
    EffectorTest::SetUp();
    if (HasFatalFailure()) return;
    capture_ = ref_ptr<CaptureJob>(new CaptureJob());
    Root()->AddChild(capture_.Get(), -100);
    top_ = CreateSpriteBg();
    topImage_ = ColourBars(100, 100);
    top_->SetImage(topImage_.Get());
    top_->SetPosition(50, 50, 0);
  }
  void TearDown() override {
    capture_.Release();
    top_.Release();
    topImage_.Release();
    EffectorTest::TearDown();
  }
  // One frame, then one more in which the capture job copies the screen; both show the top sprite.
  void ExpectTopShown(const std::string& when, int x = 60, int y = 60) {
    RunFrames(1);
    EXPECT_EQ(Shown(x, y), Pixel(topImage_.Get(), x - 50 - offset_, y - 50)) << when;
    RunFrames(1);
    EXPECT_EQ(capture_->Pixel(x, y), Pixel(topImage_.Get(), x - 50 - offset_, y - 50)) << when << ", copied in the walk";
  }

  ref_ptr<CaptureJob> capture_;
  ref_ptr<IKSpriteBg> top_;
  ref_ptr<IKBg> topImage_;
  int offset_ = 0;
};

// The backlog's shape: a job (not drawn itself) with a plate, a freezing effector at 5 and
// sprites at 10, raised above everything.
TEST_F(LayeredWindowTest, SpritesAboveAFreezingEffectorReachTheFrame) {
  ref_ptr<KivoJob> window(new KivoJob());
  ref_ptr<IKSpriteBg> plate = CreateSpriteBg();
  ref_ptr<IKBg> plateImage = Checker(400, 300, 20);
  plate->SetImage(plateImage.Get());
  window->AddChild(plate.Get(), 0);
  window->AddChild(top_.Get(), 10);
  Root()->AddChild(window.Get(), 900);
  ExpectTopShown("without a layer");
  Root()->AddChild(window.Get(), 10001);
  auto e = NewEffector();
  window->AddChild(e.Get(), 5);
  e->SetOwnLayer(true);
  e->SetFreeze(true);
  ExpectTopShown("in the effector's layer");
  EXPECT_EQ(capture_->Pixel(10, 10), Pixel(plateImage.Get(), 10, 10)) << "the plate beneath, through the layer";
  top_->SetPosition(150, 50, 0);
  offset_ = 100;
  ExpectTopShown("moved within the layer", 160, 60);
  EXPECT_EQ(capture_->Pixel(60, 60), Pixel(plateImage.Get(), 60, 60)) << "the old place shows the plate again";
  window->Detach();
  RunFrames(1);
}

// The page display's lifted window: a sprite at 10001 over the fader's effector at 10000 while a
// transition runs.
TEST_F(LayeredWindowTest, SpriteAboveAHalfRunTransitionReachesTheFrame) {
  Root()->AddChild(top_.Get(), 100);
  ExpectTopShown("under the scene root's priority");
  Root()->AddChild(top_.Get(), 10001);
  IKSceneFader* fader = Display()->GetSceneFader();
  fader->Begin();
  RunFrames(1);
  bg_->SetImage(new_.Get());
  ExpectTopShown("over the frozen snapshot");
  ref_ptr<RecordingTransition> t(new RecordingTransition());
  fader->Start(t.Get(), 1000);
  for (int i = 0; i < 4; ++i) ExpectTopShown("transition frame " + std::to_string(i));
  EXPECT_TRUE(fader->IsBusy());
  fader->Stop();
  RunFrames(1);
}

}  // namespace
