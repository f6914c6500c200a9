// The tool menu at the right edge: the panels' slides frame by frame, the menu's states against
// the interpreter's request flags, hovering, picking (each button posts exactly its request),
// recollection mode, the quick-load rule and the modal system menu with the quit through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adv/scenario/kivo_scenario.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "engine/runtime/app/app_manager.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/tool_menu.h"
#include "platform/event_injection.h"
#include "tests/shell/tool_test.h"

namespace {

constexpr int kPriority = 20000;

class ToolMenuTest : public ToolTest {
 protected:
  void TearDown() override {
    if (menu_) menu_->Detach();
    Frame();
    menu_.Release();
    ToolTest::TearDown();
  }
  // A menu in the root job, brought to rest (state 0, both panels at the edge).
  ToolMenu* AddMenu(bool recollection = false) {
    menu_ = ref_ptr<ToolMenu>(new ToolMenu(recollection));
    Root()->AddChild(menu_.Get(), kPriority);
    for (int i = 0; i < 40 && !(menu_->GetState() == ToolMenu::kNormal && AtRest()); ++i) Frame();
    EXPECT_EQ(menu_->GetState(), ToolMenu::kNormal);
    EXPECT_TRUE(AtRest());
    return menu_.Get();
  }
  bool AtRest() {
    return menu_->Panel(0)->GetPhase() == ToolMenuPanel::kPhaseAtRest &&
           menu_->Panel(1)->GetPhase() == ToolMenuPanel::kPhaseAtRest;
  }
  int X(int panel) { return static_cast<int>(menu_->Panel(panel)->GetPosition()[0]); }
  int Y(int panel) { return static_cast<int>(menu_->Panel(panel)->GetPosition()[1]); }
  // The centre of a button on screen.
  void PointAtButton(int panel, std::size_t i) {
    ToolMenuPanel* p = menu_->Panel(panel);
    KivoBasicButton* b = p->ButtonAt(i);
    const int x = static_cast<int>(p->GetPosition()[0] + b->GetPosition()[0]) + b->GetSize()[0] / 2;
    const int y = static_cast<int>(p->GetPosition()[1] + b->GetPosition()[1]) + b->GetSize()[1] / 2;
    plat::InjectMouseMove(x, y);
  }
  // Opens a panel by moving onto its strip, waiting for the slide.
  void OpenPanel(int panel) {
    MoveTo(790, Y(panel) + 10);
    ASSERT_TRUE(RunUntil([&] { return menu_->Panel(panel)->GetPhase() == ToolMenuPanel::kPhaseOpen; }, 60));
  }
  std::string Pending() {
    const char* p = engine_->GetPendingRequest();
    return p ? p : "";
  }

  ref_ptr<ToolMenu> menu_;
};

// A request handler that steps frames while its request runs, counting them.
class SteppingHandler final : public KivoRefObject<IKRequestHandler> {
 public:
  explicit SteppingHandler(std::function<void(int)> frame) : frame_(std::move(frame)) {}
  std::int32_t Invoke(const char*, const char*, IKScenario*) override {
    for (int i = 0; i < 80; ++i) {
      frame_(i);
      StepFrame();
    }
    return 1;
  }

 private:
  std::function<void(int)> frame_;
};

TEST_F(ToolMenuTest, PanelsRestAtTheEdgeWithTheirButtonsStacked) {
  AddMenu();
  ref_ptr<IKBg> picture = LoadImage(kToolMenuPicturePath, 5);
  ASSERT_TRUE(picture);
  const struct {
    int panel, y;
    std::vector<std::pair<std::int32_t, std::int32_t>> keysAndParts;
  } panels[] = {{0, 212, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}}},
                {1, 450, {{8, 9}, {9, 10}, {10, 11}, {11, 12}}}};
  const char* commands[] = {nullptr, "demo_digest", "config", "volume", "save", "load", "qsave",
                            "qload", "win_hide", "skip_to_menu", "history", "autoplay"};
  for (const auto& p : panels) {
    ToolMenuPanel* panel = menu_->Panel(p.panel);
    EXPECT_EQ(X(p.panel), 587 + 184);
    EXPECT_EQ(Y(p.panel), p.y);
    ASSERT_EQ(panel->ButtonCount(), p.keysAndParts.size());
    KivoRect base{0, 0, 0, 0};
    ASSERT_EQ(GetBgLayerRect(picture.Get(), "%parts", p.panel, &base), S_OK);
    EXPECT_EQ(panel->BaseStrip()->GetSize()[0], base.x1 - base.x0);
    int y = 0;
    for (std::size_t i = 0; i < p.keysAndParts.size(); ++i) {
      const auto [key, part] = p.keysAndParts[i];
      SCOPED_TRACE("key " + std::to_string(key));
      EXPECT_EQ(panel->KeyAt(i), key);
      EXPECT_STREQ(ToolMenu::CommandOfKey(key), commands[key]);
      KivoRect r{0, 0, 0, 0};
      ASSERT_EQ(GetBgLayerRect(picture.Get(), "%parts", part, &r), S_OK);
      // The button shows its own part of the picture, stacked below the one before.
      KivoRect shown{0, 0, 0, 0};
      static_cast<PartsButton*>(panel->ButtonAt(i)->GetParts())->FrameSprite()->GetSourceRect(&shown);
      EXPECT_EQ(shown.x0 % (r.x1 - r.x0 + base.x1), r.x0 % (r.x1 - r.x0 + base.x1));
      EXPECT_EQ(shown.y0, r.y0);
      EXPECT_EQ(static_cast<int>(panel->ButtonAt(i)->GetPosition()[0]), base.x1 - base.x0);
      EXPECT_EQ(static_cast<int>(panel->ButtonAt(i)->GetPosition()[1]), y);
      y += r.y1 - r.y0;
    }
    // Panel width: base plus the widest button (the sample's reaches the screen's right edge).
    EXPECT_EQ(panel->GetSize()[0], 213);
  }
  EXPECT_EQ(ToolMenu::CommandOfKey(0), nullptr);
  EXPECT_EQ(ToolMenu::CommandOfKey(12), nullptr);
}

TEST_F(ToolMenuTest, RecollectionShowsSavingAndLoadingDisabledAndTheDigestsOwnPicture) {
  AddMenu(true);
  ToolMenuPanel* panel = menu_->Panel(0);
  ref_ptr<IKBg> picture = LoadImage(kToolMenuPicturePath, 5);
  KivoRect part13{0, 0, 0, 0}, shown{0, 0, 0, 0};
  ASSERT_EQ(GetBgLayerRect(picture.Get(), "%parts", 13, &part13), S_OK);
  static_cast<PartsButton*>(panel->ButtonAt(0)->GetParts())->FrameSprite()->GetSourceRect(&shown);
  EXPECT_EQ(shown.y0, part13.y0);
  const std::int32_t keys[] = {1, 2, 3, 0, 0, 0, 0};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(panel->KeyAt(i), keys[i]) << i;
    EXPECT_EQ(panel->ButtonAt(i)->IsEnabled(), keys[i] != 0) << i;
    EXPECT_TRUE(panel->ButtonAt(i)->IsVisible()) << i;
  }
  // A disabled button cannot be picked: nothing is posted.
  OpenPanel(0);
  for (std::size_t i = 3; i < 7; ++i) {
    PointAtButton(0, i);
    Frame();
    plat::InjectButton(0, true);
    Frame();
    plat::InjectButton(0, false);
    Frames(2);
    EXPECT_EQ(Pending(), "") << i;
  }
}

TEST_F(ToolMenuTest, QuickLoadIsEnabledOnlyWhenTheQuickSaveOpensAtConstruction) {
  AddMenu();
  EXPECT_FALSE(menu_->Panel(0)->ButtonOf(7)->IsEnabled());
  std::filesystem::create_directories("save");
  std::ofstream("save/quick.sav") << "x";
  Frames(2);
  EXPECT_FALSE(menu_->Panel(0)->ButtonOf(7)->IsEnabled()) << "decided once";
  menu_->Detach();
  AddMenu();
  EXPECT_TRUE(menu_->Panel(0)->ButtonOf(7)->IsEnabled());
  EXPECT_TRUE(menu_->Panel(0)->ButtonOf(6)->IsEnabled());
}

// The four slides of a panel at the listed times (x offsets from the open position, then the
// fade's drop and opacity).
TEST_F(ToolMenuTest, PanelSlidesFollowTheirCurves) {
  ref_ptr<ToolMenuPanel> panel(new ToolMenuPanel(587, 212));
  Root()->AddChild(panel.Get(), kPriority);
  Frame();
  const auto offset = [&] { return static_cast<int>(panel->GetPosition()[0]) - 587; };
  const auto drop = [&] { return static_cast<int>(panel->GetPosition()[1]) - 212; };
  struct Step {
    std::uint32_t ms;
    int x, y, opacity, phase;
  };
  const struct {
    const char* name;
    void (ToolMenuPanel::*request)();
    int startPhase;
    std::vector<Step> steps;
  } slides[] = {
      {"coming in", &ToolMenuPanel::Show, ToolMenuPanel::kPhaseComingIn,
       {{100, 219, 0, 255, 3}, {100, 199, 0, 255, 3}, {100, 187, 0, 255, 3}, {99, 184, 0, 255, 3}, {1, 184, 0, 255, 1}}},
      {"opening", &ToolMenuPanel::Open, ToolMenuPanel::kPhaseOpening,
       {{100, 103, 0, 255, 4}, {100, 46, 0, 255, 4}, {100, 11, 0, 255, 4}, {100, 0, 0, 255, 2}}},
      {"closing", &ToolMenuPanel::Close, ToolMenuPanel::kPhaseClosing,
       {{125, 80, 0, 255, 5}, {125, 138, 0, 255, 5}, {125, 172, 0, 255, 5}, {125, 184, 0, 255, 1}}},
      {"fading out", &ToolMenuPanel::Hide, ToolMenuPanel::kPhaseFadingOut,
       {{175, 184, 15, 143, 6}, {175, 184, 58, 63, 6}, {175, 184, 123, 15, 6}, {175, 184, 123, 0, 0}}},
  };
  const int startX[] = {247, 184, 0, 184};
  int k = 0;
  for (const auto& slide : slides) {
    SCOPED_TRACE(slide.name);
    ((*panel).*slide.request)();
    Frame();
    ASSERT_EQ(panel->GetPhase(), slide.startPhase);
    EXPECT_EQ(offset(), startX[k++]);
    for (const Step& s : slide.steps) {
      Frame(s.ms);
      EXPECT_EQ(panel->GetPhase(), s.phase);
      EXPECT_EQ(offset(), s.x);
      if (s.phase != 0) {
        EXPECT_EQ(drop(), s.y);
        EXPECT_EQ(panel->GetOpacity(), s.opacity);
      } else {
        EXPECT_EQ(panel->GetOpacity(), 0);
        EXPECT_EQ(panel->IsVisible(), 0);
      }
    }
    if (slide.startPhase == ToolMenuPanel::kPhaseOpening) {
      Frame();
      EXPECT_TRUE(Mouse()->HasMoved()) << "reported as moved";
    }
  }
}

TEST_F(ToolMenuTest, RequestsDuringASlideWaitForItsEnd) {
  ref_ptr<ToolMenuPanel> panel(new ToolMenuPanel(587, 212));
  Root()->AddChild(panel.Get(), kPriority);
  Frame();
  // Open while hidden: it comes in first, then opens.
  panel->Open();
  ASSERT_TRUE(RunUntil([&] { return panel->GetPhase() == ToolMenuPanel::kPhaseOpen; }, 60));
  // Hide while open: it closes, then fades out.
  panel->Hide();
  Frame();
  EXPECT_EQ(panel->GetPhase(), ToolMenuPanel::kPhaseClosing);
  panel->Open();  // waits, and the hide is replaced
  Frame(200);
  EXPECT_EQ(panel->GetPhase(), ToolMenuPanel::kPhaseClosing);
  ASSERT_TRUE(RunUntil([&] { return panel->GetPhase() == ToolMenuPanel::kPhaseAtRest; }, 60));
  Frame();
  EXPECT_EQ(panel->GetPhase(), ToolMenuPanel::kPhaseOpening);
}

TEST_F(ToolMenuTest, APanelOpensOnMovementStaysWhileHoveredAndClosesAfterTheLeaveTime) {
  // The pointer waits on the strip while the panels come in: no movement, no opening.
  menu_ = ref_ptr<ToolMenu>(new ToolMenu(false));
  plat::InjectMouseMove(790, 300);
  Root()->AddChild(menu_.Get(), kPriority);
  Frames(40);
  ASSERT_TRUE(AtRest());
  // One pixel of movement opens panel 1 only.
  MoveTo(791, 300);
  EXPECT_EQ(menu_->Panel(0)->GetPhase(), ToolMenuPanel::kPhaseOpening);
  EXPECT_EQ(menu_->Panel(1)->GetPhase(), ToolMenuPanel::kPhaseAtRest);
  Frames(30);
  ASSERT_EQ(menu_->Panel(0)->GetPhase(), ToolMenuPanel::kPhaseOpen);
  // The tab follows the leftmost panel: panel 1 open (587), panel 2 at rest.
  EXPECT_EQ(static_cast<int>(menu_->Tab()->GetPosition()[0]), 553);
  EXPECT_EQ(static_cast<int>(menu_->Tab()->GetPosition()[1]), 188);
  // Hovering (without moving) keeps it open.
  Frames(60);
  EXPECT_EQ(menu_->Panel(0)->GetPhase(), ToolMenuPanel::kPhaseOpen);
  // Away from it: still open at 496 ms, closing once the leave time is passed.
  MoveTo(300, 300);
  Frames(30);  // 31 frames of 16 ms since the last hover
  EXPECT_EQ(menu_->Panel(0)->GetPhase(), ToolMenuPanel::kPhaseOpen);
  Frames(2);
  EXPECT_EQ(menu_->Panel(0)->GetPhase(), ToolMenuPanel::kPhaseClosing);
  ASSERT_TRUE(RunUntil([&] { return AtRest(); }, 60));
  Frame();  // the menu steps before its panels: the tab follows a frame later
  EXPECT_EQ(static_cast<int>(menu_->Tab()->GetPosition()[0]), 771 - 34);
  // A pointer outside the game's area counts as away, even over the panel's row.
  OpenPanel(1);
  MoveTo(805, Y(1) + 10);
  Frames(40);
  EXPECT_NE(menu_->Panel(1)->GetPhase(), ToolMenuPanel::kPhaseOpen);
}

TEST_F(ToolMenuTest, PickingAButtonPostsExactlyItsRequestAndTurnsItOff) {
  AddMenu();
  std::filesystem::create_directories("save");
  std::ofstream("save/quick.sav") << "x";
  menu_->Detach();
  AddMenu();
  for (int panel = 0; panel < 2; ++panel) {
    for (std::size_t i = 0; i < menu_->Panel(panel)->ButtonCount(); ++i) {
      const std::int32_t key = menu_->Panel(panel)->KeyAt(i);
      SCOPED_TRACE(ToolMenu::CommandOfKey(key));
      OpenPanel(panel);
      PointAtButton(panel, i);
      Frame();
      plat::InjectButton(0, true);
      Frame();  // the button turns on
      Frame();  // the menu posts
      plat::InjectButton(0, false);
      EXPECT_EQ(Pending(), ToolMenu::CommandOfKey(key));
      EXPECT_EQ(menu_->Panel(panel)->GetOnKey(), 0);
      engine_->ClearPendingRequest();
      Frames(2);
      EXPECT_EQ(Pending(), "") << "posted once";
    }
  }
}

// Interpreter busy (a request runs) or requests disabled: the menu hides (4 -> 1) and comes back
// afterwards (5 -> 0). The "system" request is the menu's: 6 -> 2, and 7 -> 0 once it ends.
TEST_F(ToolMenuTest, StatesFollowTheInterpretersRequestFlags) {
  AddMenu();
  KivoScenario::DepthScope run(static_cast<KivoScenario*>(engine_.Get()));
  std::vector<int> states;
  const auto record = [&] {
    if (states.empty() || states.back() != menu_->GetState()) states.push_back(menu_->GetState());
  };
  ref_ptr<SteppingHandler> handler(new SteppingHandler([&](int) { record(); }));
  engine_->RegisterSubObject("config", handler.Get());
  engine_->Request("config", nullptr);
  RunModal([&] { engine_->ProcessRequest(); }, nullptr);
  for (int i = 0; i < 5; ++i) {
    Frame();
    record();
  }
  EXPECT_EQ(states, (std::vector<int>{0, 4, 1, 5, 0}));
  EXPECT_EQ(menu_->Panel(0)->GetPhase(), ToolMenuPanel::kPhaseComingIn);
  Frames(30);

  states.clear();
  record();
  engine_->SetRequestsEnabled(false);
  for (int i = 0; i < 50; ++i) {
    Frame();
    record();
  }
  EXPECT_EQ(menu_->Panel(0)->GetPhase(), ToolMenuPanel::kPhaseHidden);
  EXPECT_FALSE(menu_->Panel(0)->IsVisible());
  EXPECT_FALSE(menu_->Tab()->IsVisible());
  engine_->SetRequestsEnabled(true);
  for (int i = 0; i < 3; ++i) {
    Frame();
    record();
  }
  EXPECT_EQ(states, (std::vector<int>{0, 4, 1, 5, 0}));

  // The per-save mask values exist (as 0) once the menu has run.
  EXPECT_NE(GetLongData(engine_->GetLocalCDB(), "/torivane/toolmenu/mask_avg"), nullptr);
  EXPECT_NE(GetLongData(engine_->GetLocalCDB(), "/torivane/toolmenu/mask_status"), nullptr);
}

class SystemMenuTest : public ToolMenuTest {
 protected:
  // Posts "system" and lets the interpreter run it; onFrame as in RunModal. True when a quit
  // ended it.
  bool RunSystemMenu(const std::function<void(int)>& onFrame) {
    KivoScenario::DepthScope run(static_cast<KivoScenario*>(engine_.Get()));
    engine_->Request("system", nullptr);
    const bool quit = RunModal([&] { result_ = engine_->ProcessRequest(); }, [&](int n) {
      if (menu_->GetState() != states_.back()) states_.push_back(menu_->GetState());
      onFrame(n);
    });
    return quit;
  }
  std::vector<int> states_{0};
  std::int32_t result_ = -1;
};

TEST_F(SystemMenuTest, TheSystemRequestOpensBothPanelsAndAClickOutsideLeaves) {
  AddMenu();
  bool bothOpen = false;
  RunSystemMenu([&](int n) {
    if (n == 40) {
      bothOpen = menu_->Panel(0)->GetPhase() == ToolMenuPanel::kPhaseOpen &&
                 menu_->Panel(1)->GetPhase() == ToolMenuPanel::kPhaseOpen;
      plat::InjectMouseMove(200, 200);
    }
    if (n == 41) plat::InjectButton(0, true);
    if (n == 42) plat::InjectButton(0, false);
  });
  EXPECT_TRUE(bothOpen);
  EXPECT_EQ(result_, 1);
  Frames(2);
  EXPECT_EQ(states_, (std::vector<int>{0, 6, 2}));
  EXPECT_EQ(menu_->GetState(), ToolMenu::kNormal);
  EXPECT_EQ(Pending(), "") << "leaving posts nothing";
  ASSERT_TRUE(RunUntil([&] { return AtRest(); }, 60));
}

TEST_F(SystemMenuTest, PickingInTheSystemMenuPostsAndCloses) {
  AddMenu();
  RunSystemMenu([&](int n) {
    if (n == 40) PointAtButton(1, 2);  // "history"
    if (n == 42) plat::InjectButton(0, true);
    if (n == 44) plat::InjectButton(0, false);
  });
  EXPECT_EQ(result_, 1);
  // The pick closes the menu (7, then 0 in the frame the loop ends in).
  EXPECT_EQ(states_, (std::vector<int>{0, 6, 2, 7}));
  EXPECT_EQ(menu_->GetState(), ToolMenu::kNormal);
  EXPECT_EQ(Pending(), "history");
  ASSERT_TRUE(RunUntil([&] { return menu_->Panel(0)->GetPhase() == ToolMenuPanel::kPhaseAtRest; }, 60));
}

TEST_F(SystemMenuTest, TheSystemKeyClosesItAgain) {
  AddMenu();
  int frames = 0;
  RunSystemMenu([&](int n) {
    frames = n;
    if (n == 30) plat::InjectKey(27, true);
    if (n == 31) plat::InjectKey(27, false);
  });
  EXPECT_LT(frames, 40);
  EXPECT_EQ(Pending(), "");
  Frames(2);
  EXPECT_EQ(menu_->GetState(), ToolMenu::kNormal);
}

TEST_F(SystemMenuTest, TheQuitPassesThroughTheSystemMenu) {
  EnableCloseToQuit();
  AddMenu();
  const bool quit = RunSystemMenu([&](int n) {
    if (n == 30) plat::InjectClose();
  });
  EXPECT_TRUE(quit);
  EXPECT_FALSE(engine_->IsRequestRunning());
  Frames(3);
  EXPECT_EQ(menu_->GetState(), ToolMenu::kNormal);
}

TEST_F(ToolMenuTest, DetachingUnregistersTheSystemRequest) {
  AddMenu();
  KivoScenario::DepthScope run(static_cast<KivoScenario*>(engine_.Get()));
  menu_->Detach();
  Frame();
  engine_->Request("system", nullptr);
  EXPECT_EQ(engine_->ProcessRequest(), 0) << "no handler left";
  EXPECT_EQ(menu_->RefCount(), 1) << "the interpreter let the menu go";
}

// A picture with fewer parts and cells than the menu asks for: the buttons it has are laid out,
// the others are empty but counted, and there is no tab.
TEST_F(ToolMenuTest, AShortPictureLaysOutWhatItHas) {
  std::vector<std::uint32_t> px(60 * 3 * 50, 0xFF304080u);
  WriteLyr("pic/parts/frame/tool_menu.lyr", px, 180, 50,
           "cells 60 50 3\nlayer %parts 0 0 0 10 50\nlayer %parts 1 0 0 10 30\nlayer %parts 2 10 0 60 20\n"
           "layer %parts 3 10 20 60 40\n");
  SetResourceAliases("pic", "scenario", "se", "voice", "music");
  AddMenu();
  ToolMenuPanel* first = menu_->Panel(0);
  ASSERT_EQ(first->ButtonCount(), 7u);
  EXPECT_EQ(first->ButtonAt(0)->GetSize()[1], 20);
  EXPECT_EQ(static_cast<int>(first->ButtonAt(1)->GetPosition()[1]), 20);
  for (std::size_t i = 2; i < 7; ++i) {
    EXPECT_EQ(first->ButtonAt(i)->GetSize()[0], 0) << i;
    EXPECT_EQ(static_cast<int>(first->ButtonAt(i)->GetPosition()[1]), 40) << i;
  }
  EXPECT_EQ(first->GetSize()[0], 60);
  EXPECT_EQ(first->GetSize()[1], 50);
  EXPECT_EQ(menu_->Panel(1)->GetSize()[0], 10);
  KivoRect tab{0, 0, 0, 0};
  EXPECT_NE(menu_->Tab()->Picture()->GetSourceRect(&tab), S_OK);
}

TEST_F(ToolMenuTest, PanelOneOpenOverASampleBackground) {
  ref_ptr<IKSpriteBg> bg = CreateSpriteBg();
  ref_ptr<IKBg> picture = LoadImage("pic/bg/bg001.lyr", 5);
  ASSERT_TRUE(bg && picture);
  bg->SetImage(picture.Get(), nullptr);
  Root()->AddChild(bg.Get(), 0);
  AddMenu();
  OpenPanel(0);
  PointAtButton(0, 1);
  Frames(3);
  ExpectFrame("shell/tool_menu_open");
}

}  // namespace
