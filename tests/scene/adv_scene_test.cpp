// The scene object: defaults, open and close, the system actions reached through the requests,
// and the scene freed once its run has ended and it is closed.
#include <gtest/gtest.h>

#include "tests/scene/scene_fixture.h"

namespace {

// A game's scene replacing two system actions.
class DerivedScene final : public AdvScene {
 public:
  // The flag, when given, is set true by the destructor so a test can see the object was freed.
  explicit DerivedScene(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  ~DerivedScene() override {
    if (destroyed_) *destroyed_ = true;
  }
  // Records "command param" and answers 2. ProcessRequest hands that 2 back, as the derived-scene
  // test checks.
  std::int32_t AutoPlayBegin(const char* command, const char* param, IKScenario*) override {
    calls.push_back(std::string(command) + " " + param);
    return 2;
  }
  std::vector<std::string> calls;

 private:
  bool* destroyed_;
};

}  // namespace

// A scene never opened: default page-end values, no sprites, no layers.
TEST(AdvSceneObjectPlain, StartsWithThePageEndDefaultsAndNoWindows) {
  const ref_ptr<AdvScene> scene(new AdvScene());
  const AdvScene::PageEndMode& m = scene->EndMode();
  EXPECT_EQ(m.interruptible, 1);
  EXPECT_EQ(m.skipLimit, 6);
  EXPECT_EQ(m.automatic, 0);
  EXPECT_EQ(m.automaticWait, 0);
  EXPECT_EQ(m.closesHistoryEntry, 1);
  EXPECT_EQ(m.acceptsClicks, 1);
  EXPECT_EQ(scene->GetFrameSprite(), nullptr);
  EXPECT_EQ(scene->GetAuxSprite(), nullptr);
  EXPECT_FALSE(scene->IsOpen());
  EXPECT_EQ(scene->GetLayerCount(), 0);
}

using AdvSceneObject = SceneTest;

// Indexes 0 to 5 map to the six names in order; -1 and 6 answer null.
TEST_F(AdvSceneObject, LayersAreNamedInByteOrderAndOutOfRangeIndexesAnswerNull) {
  ASSERT_EQ(scene_->GetLayerCount(), 6);
  const char* expected[] = {"bg", "cg", "ov", "st0", "st1", "st2"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(scene_->GetLayerName(i), expected[i]);
    EXPECT_EQ(scene_->GetLayerSprite(i), scene_->FindLayer(expected[i]));
  }
  EXPECT_EQ(scene_->GetLayerName(-1), nullptr);
  EXPECT_EQ(scene_->GetLayerName(6), nullptr);
  EXPECT_EQ(scene_->GetLayerSprite(6), nullptr);
  // Planes sit under the scene root at their priorities, the input job at 0.
  EXPECT_EQ(scene_->FindLayer("cg")->GetParent(), scene_->GetRootSprite());
  EXPECT_EQ(scene_->FindLayer("cg")->GetPriority(), 12);
  EXPECT_EQ(scene_->FindLayer("ov")->GetPriority(), 15);
  EXPECT_EQ(scene_->InputJob()->GetParent(), scene_->GetRootSprite());
}

TEST_F(AdvSceneObject, CloseThenOpenBuildsANewRootAndInputJobAndRegistersThePlanesAgain) {
  IKSprite* firstRoot = scene_->GetRootSprite();
  // The extra reference keeps the first root alive for the checks after Close.
  const ref_ptr<IKSprite> keep(firstRoot);
  AdvInputJob* firstInput = scene_->InputJob();
  ASSERT_TRUE(firstRoot && firstInput);
  EXPECT_TRUE(scene_->IsOpen());
  scene_->Close();
  Frame();
  EXPECT_FALSE(scene_->IsOpen());
  EXPECT_EQ(scene_->GetLayerCount(), 0);
  EXPECT_EQ(scene_->InputJob(), nullptr);
  EXPECT_FALSE(firstRoot->HasParent());
  scene_->Open();
  EXPECT_TRUE(scene_->IsOpen());
  EXPECT_NE(scene_->GetRootSprite(), firstRoot);
  ASSERT_TRUE(scene_->InputJob());
  EXPECT_EQ(scene_->GetLayerCount(), 6);
  EXPECT_EQ(scene_->GetRootSprite()->GetRoot(), Root());
}

TEST_F(AdvSceneObject, FrameSpriteGoesUnderTheRootAt100AndTheAuxSpriteIsOnlyHeld) {
  const ref_ptr<TestTextWindow> frame(new TestTextWindow());
  scene_->SetFrameSprite(frame.Get());
  EXPECT_EQ(scene_->GetFrameSprite(), frame.Get());
  EXPECT_EQ(frame->GetParent(), scene_->GetRootSprite());
  EXPECT_EQ(frame->GetPriority(), 100);
  scene_->SetFrameSprite(nullptr);
  Frame();
  EXPECT_EQ(scene_->GetFrameSprite(), nullptr);
  EXPECT_FALSE(frame->HasParent());
}

TEST_F(AdvSceneObject, ADerivedScenesActionRunsThroughItsRegisteredCallback) {
  // The fixture scene's run is ended first; the derived scene then begins one on the same
  // scenario.
  scene_->EndRun();
  const ref_ptr<DerivedScene> derived(new DerivedScene());
  derived->BeginRun(scenario_.Get());
  {
    // The scope makes the requests process as inside a run. Outside one, ProcessRequest answers 1
    // without processing.
    KivoScenario::DepthScope depth(s_);
    s_->SetRequestsEnabled(true);
    s_->Request("autoplay_begin", "now");
    EXPECT_EQ(s_->ProcessRequest(), 2);
    // A base action answers 1.
    s_->Request("mute", "");
    EXPECT_EQ(s_->ProcessRequest(), 1);
  }
  ASSERT_EQ(derived->calls.size(), 1u);
  EXPECT_EQ(derived->calls[0], "autoplay_begin now");
  derived->EndRun();
}

TEST_F(AdvSceneObject, AClosedSceneWhoseRunEndedIsFreedByItsLastRelease) {
  bool destroyed = false;
  {
    // The scene is opened, run, ended and closed inside this block. With the frames stepped, the
    // block's end drops the last reference.
    ref_ptr<DerivedScene> scene(new DerivedScene(&destroyed));
    scene->Open();
    scene->BeginRun(scenario_.Get());
    scene->EndRun();
    scene->Close();
    Frames(2);
  }
  EXPECT_TRUE(destroyed);
  // Its actions are gone: the request reaches no scene (the freed one would answer 2).
  KivoScenario::DepthScope depth(s_);
  s_->SetRequestsEnabled(true);
  s_->Request("autoplay_begin", "");
  // Any answer but 2 shows no scene handled the request.
  EXPECT_NE(s_->ProcessRequest(), 2);
}

