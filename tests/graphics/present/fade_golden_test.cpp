// Scene fades through the real modules: a rule fade over a radial alpha map and a plain cross
// fade between two generated scenes. Frames at 0 %, 50 % and 100 % are written for a person to
// look at; the 50 % frames are goldens.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/cross_fade.h"
#include "engine/graphics/image/panel_fade.h"
#include "engine/graphics/image/rotate_fade.h"
#include "engine/graphics/image/shading_off_fade.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/png_file.h"
#include "tests/support/screen_test.h"

namespace {

constexpr int kDuration = 1000;

class FadeGoldenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (HasFatalFailure()) return;
    oldScene_ = Gradient(800, 600);
    newScene_ = Checker(800, 600, 50);
    bg_ = CreateSpriteBg();
    ASSERT_TRUE(bg_);
    bg_->SetImage(oldScene_.Get());
    Root()->AddChild(bg_.Get(), 0);
    RunFrames(2);
  }
  void TearDown() override {
    if (Root()) Root()->DetachAllJobs();
    bg_.Release();
    oldScene_.Release();
    newScene_.Release();
    ScreenTest::TearDown();
  }
  // Bright in the middle, dark at the corners: light rule values change first, so the new scene
  // opens from the middle outwards.
  static ref_ptr<IKAlphaMap> RadialRule() {
    ref_ptr<IKAlphaMap> map = KivoCreate<IKAlphaMap>(kivo_id::CLSID_KivoAlphaMap);
    if (!map || map->Create(800, 600) < 0) return ref_ptr<IKAlphaMap>();
    const double maxR = std::hypot(400.0, 300.0);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        map->GetBits()[y * 800 + x] = static_cast<std::uint8_t>(255.0 * (1.0 - std::hypot(x - 399.5, y - 299.5) / maxR));
    return map;
  }
  void Dump(const std::string& name) {
    ref_ptr<IKBg> frame = NewImage(1, 1, 0);
    ASSERT_EQ(Display()->CopyFrame(frame.Get()), S_OK);
    const std::filesystem::path dir = std::filesystem::path(KIVO_SCREEN_OUT_DIR) / "fade";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + ".png")).string();
    ASSERT_TRUE(plat::WritePng(path.c_str(), frame->GetPixels(), 800, 600, frame->GetPitch(), false));
    std::printf("frame: %s\n", path.c_str());
  }
  // Begin, rebuild, Start, then the protocol's three set-up frames: the timer then reads 0.
  // exactEnd: the last frame is the new scene pixel for pixel (a quad may sample its edge
  // a pixel off).
  void Play(IKFaderPlugin* fade, const std::string& name, const char* golden, bool exactEnd = true) {
    IKSceneFader* fader = Display()->GetSceneFader();
    ASSERT_NE(fader, nullptr);
    // Each fade starts from the old scene, also the second one of a test.
    bg_->SetImage(oldScene_.Get());
    RunFrames(2);
    fader->Begin();
    RunFrames(1);
    bg_->SetImage(newScene_.Get());
    RunFrames(1);
    fader->Start(fade, kDuration);
    RunFrames(4);
    Dump(name + "_000");
    RunFrames(5, 100);
    if (golden) ExpectFrame(golden);
    Dump(name + "_050");
    RunFrames(5, 100);
    Dump(name + "_100");
    if (exactEnd) {
      EXPECT_EQ(Shown(5, 5), newScene_->GetRowTable()[5][5] & 0xFFFFFF);
    }
    EXPECT_EQ(Shown(400, 300), newScene_->GetRowTable()[300][400] & 0xFFFFFF);
    RunFrames(1);
    EXPECT_FALSE(fader->IsBusy());
  }
  std::uint32_t Shown(int x, int y) {
    ref_ptr<IKBg> frame = NewImage(1, 1, 0);
    EXPECT_EQ(Display()->CopyFrame(frame.Get()), S_OK);
    return frame->GetRowTable()[y][x] & 0xFFFFFF;
  }

  ref_ptr<IKBg> oldScene_, newScene_;
  ref_ptr<IKSpriteBg> bg_;
};

TEST_F(FadeGoldenTest, RuleFadeOverARadialMap) {
  ref_ptr<IKAlphaMap> rule = RadialRule();
  ASSERT_TRUE(rule);
  auto fade = SfCrossFade::SfCrossFadeWithRule(rule.Get(), 32, false, nullptr, 0);
  Play(fade.Get(), "rule", "fade/rule_50");
}

TEST_F(FadeGoldenTest, PlainCrossFade) {
  ref_ptr<SfCrossFade> fade(new SfCrossFade(0));
  Play(fade.Get(), "plain", "fade/plain_50");
}

TEST_F(FadeGoldenTest, ShadingOffFades) {
  for (int mode : {0, 1, 2}) {
    ref_ptr<SfShadingOffFade> fade(new SfShadingOffFade(mode, false));
    const std::string name = "shadeoff" + std::to_string(mode);
    Play(fade.Get(), name, ("fade/" + name + "_50").c_str());
  }
}

TEST_F(FadeGoldenTest, PanelFades) {
  for (int pattern : {0, 2}) {
    ref_ptr<SfPanelFade> fade(new SfPanelFade(pattern));
    const std::string name = "panel" + std::to_string(pattern);
    Play(fade.Get(), name, ("fade/" + name + "_50").c_str());
  }
}

TEST_F(FadeGoldenTest, RotateFade) {
  ref_ptr<SfRotateFade> fade(new SfRotateFade());
  Play(fade.Get(), "rotate", "fade/rotate_50", false);
}

}  // namespace
