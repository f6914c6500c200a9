#pragma once
// A page presenter on the game test kit: a scenario object whose table, global and system
// databases the test fills, a scene opened and bound to it, pictures in a data folder of the
// test ("pic/bg/bg1.lyr" and "bg2.lyr" solid 800 x 600, "pic/cg/cg1.lyr", "pic/sys/sep.lyr" a
// 16 x 16 sepia ramp), and page nodes built by hand.
#include <cstdint>
#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scene/adv_scene.h"
#include "engine/graphics/core/ui_sprite.h"
#include "tests/support/game_test.h"

// A text window that only shows and hides.
class TestTextWindow final : public KivoUISpriteOf<IAdvTextWindow> {
 public:
  HRESULT RequestEffect(const char*) override { return S_OK; }
  bool IsEffectRunning() override { return false; }
  void SkipEffect() override {}
  void SetName(const char*, const char*) override {}
  HRESULT SetText(const char*) override { return S_OK; }
  void Clear() override {}
  void SetWaitMark(bool) override {}
  bool NameFits() override { return true; }
  bool TextFits() override { return true; }
};

namespace scene_fixture {
inline constexpr std::uint32_t kBg1 = 0xFF3060A0u;
inline constexpr std::uint32_t kBg2 = 0xFF80C040u;
inline constexpr std::uint32_t kCg1 = 0xFFC02020u;
// Entry i of the sepia ramp.
std::uint32_t Sepia(std::uint32_t i);
}  // namespace scene_fixture

class SceneTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A page with bg, cg, the stands given as "slot:name:cloth:face" and an overlay.
  struct PageSpec {
    std::int32_t bg = 0;
    std::int32_t cg = 0;
    std::vector<std::string> stands;
    std::string overlay;
    std::int32_t hide = 0;
  };
  static ref_ptr<IKCDBNode> Page(const PageSpec& spec);
  // Puts a presenter of the test's own (a subclass that records what it is asked) in place of the
  // fixture's: the old one's run ends and it closes; the new one opens and runs on the scenario.
  void UseScene(const ref_ptr<AdvScene>& scene);
  // The pixel (x, y) of the frame on screen now.
  std::uint32_t ScreenPixel(int x, int y);
  bool HasBox(const std::string& text) const;

  TempDir data_;
  ref_ptr<IKScenario> scenario_;
  KivoScenario* s_ = nullptr;
  ref_ptr<IKCDBNode> system_;
  ref_ptr<IKCDBNode> table_;
  ref_ptr<IKCDBNode> global_;
  ref_ptr<AdvScene> scene_;
};
