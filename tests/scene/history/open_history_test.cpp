// OpenHistory over the scene: the window's place in the tree while it is open, screen replay of
// the selected page's planes, what closing puts back, and a quit while it is open.
#include <gtest/gtest.h>

#include "engine/interfaces/display.h"
#include "engine/interfaces/sprite_effector.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "platform/event_injection.h"
#include "tests/scene/history/history_fixture.h"

namespace {

constexpr int kVkUp = 0x26;
constexpr int kVkEscape = 0x1B;

using AdvOpenHistory = HistoryTest;

IKSceneFader* Fader() { return GetDisplay() ? GetDisplay()->GetSceneFader() : nullptr; }

// The effector child of the window, or null.
IKSpriteEffector* EffectorOf(HistoryWindow* w) {
  KivoJobEnum* it = w->BeginChildren();
  IKSpriteEffector* found = nullptr;
  while (IKJob* job = w->NextChild(it))
    if (job->GetPriority() == 5) found = static_cast<IKSpriteEffector*>(job);
  w->EndChildren(it);
  return found;
}

TEST_F(AdvOpenHistory, WindowRisesOverTheFaderFreezesTheSceneAndLeavesOnClose) {
  Config("config/history/screen_replay", "disable");
  const ref_ptr<IKCDBNode> history = History(Pages(6));
  ref_ptr<IKCDBNode> page = History({{"", "今の頁", "", "", 2}});
  scenario_->GetPageNode()->CopyFrom(page->GetNode("history/0"));
  bool sawOpen = false, sawFaded = false;
  int raisedAt = -1, closeAt = -1;
  RunModal([&] { scene_->OpenHistory(history.Get(), 0); },
           [&](int n) {
             HistoryWindow* w = FindWindow();
             if (w && w->GetPriority() == 900 && closeAt < 0 && Fader() && Fader()->IsBusy()) sawFaded = true;
             if (w && w->GetPriority() == 10001 && raisedAt < 0) raisedAt = n;
             // The effector joins the window in the frame after the raise.
             if (w && raisedAt >= 0 && n == raisedAt + 3) {
               IKSpriteEffector* e = EffectorOf(w);
               ASSERT_TRUE(e);
               EXPECT_TRUE(e->HasOwnLayer());
               EXPECT_TRUE(e->IsFrozen());
               EXPECT_FALSE(text_->IsVisible());
               sawOpen = true;
               closeAt = n + 20;
             }
             if (n == closeAt) plat::InjectKey(kVkEscape, true);
             if (n == closeAt + 1) plat::InjectKey(kVkEscape, false);
           });
  EXPECT_TRUE(sawFaded);
  EXPECT_TRUE(sawOpen);
  // Closed: no window, the page's own planes shown again, the text window back.
  EXPECT_EQ(FindWindow(), nullptr);
  ASSERT_FALSE(scene_->shown.empty());
  EXPECT_EQ(scene_->shown.back(), "今の頁");
  EXPECT_TRUE(text_->IsVisible());
  EXPECT_FALSE(Fader() && Fader()->IsBusy());
}

TEST_F(AdvOpenHistory, ClosingRestoresTheWindowsAsTheyWere) {
  for (const std::uint8_t visible : {0, 1}) {
    text_->SetVisible(visible);
    Frame();
    const ref_ptr<IKCDBNode> history = History(Pages(3));
    RunModal([&] { scene_->OpenHistory(history.Get(), 0); },
             [&](int n) {
               if (n == 60) plat::InjectKey(kVkEscape, true);
               if (n == 61) plat::InjectKey(kVkEscape, false);
             });
    EXPECT_EQ(text_->IsVisible(), visible);
  }
}

TEST_F(AdvOpenHistory, ScreenReplayFadesOnlyBetweenPagesWithDifferentPlanes) {
  Config("config/history/screen_replay", "enable");
  // Newest first: two pages on background 1, then one on background 2.
  const ref_ptr<IKCDBNode> history =
      History({{"", "一", "", "", 1}, {"", "二", "", "", 1}, {"", "三", "", "", 2}});
  int busyStarts = 0, step = 0, quietFrames = 0, release = 0;
  bool wasBusy = false;
  RunModal([&] { scene_->OpenHistory(history.Get(), 0); },
           [&](int) {
             HistoryWindow* w = FindWindow();
             const bool busy = Fader() && Fader()->IsBusy();
             const bool open = w && w->GetPriority() == 10001;
             if (open && busy && !wasBusy) ++busyStarts;
             wasBusy = busy;
             if (release) {
               plat::InjectKey(release, false);
               release = 0;
             }
             if (!open) return;
             // Each key waits for the window at rest and the fader idle for a while: up, up, Escape.
             quietFrames = (!busy && !w->Scrolling()) ? quietFrames + 1 : 0;
             if (quietFrames < 40) return;
             quietFrames = 0;
             release = step++ < 2 ? kVkUp : kVkEscape;
             plat::InjectKey(release, true);
           });
  // The newest page is shown once (nothing shown before), the second page has the same planes,
  // the third fades; then closing shows the current page.
  ASSERT_GE(scene_->shown.size(), 2u);
  EXPECT_EQ(scene_->shown[0], "一");
  EXPECT_EQ(scene_->shown[1], "三");
  EXPECT_EQ(busyStarts, 2);
}

TEST_F(AdvOpenHistory, QuitWhileOpenLeavesNoWindowOrEffectorBehind) {
  const ref_ptr<IKCDBNode> history = History(Pages(4));
  ref_ptr<IKSpriteEffector> effector;
  int raisedAt = -1;
  const bool quit = RunModal([&] { scene_->OpenHistory(history.Get(), 0); },
                             [&](int n) {
                               HistoryWindow* w = FindWindow();
                               if (!w || w->GetPriority() != 10001) return;
                               if (raisedAt < 0) raisedAt = n;
                               if (n < raisedAt + 3) return;
                               effector.Assign(EffectorOf(w));
                               if (IKApp* app = KivoAppManager::GetCurrentApp()) app->Quit(0);
                             });
  EXPECT_TRUE(quit);
  Frames(2);
  EXPECT_EQ(FindWindow(), nullptr);
  ASSERT_TRUE(effector);
  EXPECT_FALSE(effector->IsAttached());
  EXPECT_EQ(effector->GetRoot(), nullptr);
}

}  // namespace
