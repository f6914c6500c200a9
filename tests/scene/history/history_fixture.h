#pragma once
// The backlog over the game test kit and the sample game's pictures and fonts: a real scenario
// object on the sample project (its configuration holds the replay switches and volumes, its key
// configuration binds the page, wheel and cancel keys), an open scene with a text window that
// only shows and hides, history nodes built by hand, and modal runs of OpenHistory driven by a
// per-frame script.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scene/adv_scene.h"
#include "adv/scene/history/history_window.h"
#include "tests/scene/scene_fixture.h"
#include "tests/support/game_test.h"

// A scene that records the pages whose planes it shows (by their "text/text").
class HistoryScene final : public AdvScene {
 public:
  std::int32_t ApplyPlanes(IKCDBNode* page) override;
  std::vector<std::string> shown;
};

class HistoryTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  struct Entry {
    std::string name{};
    std::string text{};
    std::string voice{};
    std::string trueName{};
    std::int32_t bg = 1;
    std::int32_t cg = 0;
  };
  // A history node of the entries, newest first; max and num default to their count.
  static constexpr std::int32_t kCount = INT32_MIN;
  static ref_ptr<IKCDBNode> History(const std::vector<Entry>& entries, std::int32_t max = kCount,
                                    std::int32_t num = kCount);
  // n entries "頁 i" on background 1, every third one voiced by jorin.
  static std::vector<Entry> Pages(int n);

  // A window on the node, attached under the root at 900.
  ref_ptr<HistoryWindow> Open(IKCDBNode* history);
  // A key down or up through the real pump, then a frame.
  void Key(int vk, bool down);
  void Tap(int vk);
  void Config(const char* path, const char* value);
  // Frames until the window's scroll has settled.
  void Settle(HistoryWindow* w) {
    for (int i = 0; i < 60 && w->Scrolling(); ++i) Frame();
  }

  // Runs body as the application's main routine; before each of its frames, onFrame(n) may inject
  // input or look at the tree. Answers true when a quit ended the routine.
  bool RunModal(const std::function<void()>& body, const std::function<void(int)>& onFrame);
  // The backlog window under the root, or null.
  HistoryWindow* FindWindow();

  ref_ptr<IKScenario> scenario_;
  KivoScenario* s_ = nullptr;
  ref_ptr<HistoryScene> scene_;
  ref_ptr<TestTextWindow> text_;
};
