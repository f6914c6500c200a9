/*
 * Drives configuration-screen runs frame by frame. Play stores a list of steps and sets a frame
 * hook that calls the current step each frame, moves to the next only when it answers true, and
 * then calls the per-frame callback. RunPage and RunFromTitle set this up, run the screen, clear
 * the hook and finish any pending fade. Step factories keep their progress in shared state
 * captured by the closure, and the finders search the root's jobs or the configuration window's
 * children, answering null while nothing matches.
 */
#include "tests/screens/config_run.h"

#include <cmath>

#include "engine/runtime/app/app_manager.h"
#include "game/screens/config_tables.h"
#include "game/screens/title_screen.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/screen_mark.h"
#include "platform/event_injection.h"

namespace {

// A point a job's subtree draws at: the job is a sprite (the root casts its tree's jobs the same
// way).
IKSprite* AsSprite(IKJob* job) { return static_cast<IKSprite*>(job); }

}  // namespace

void ConfigRunTest::Play(std::vector<Step> steps, std::function<void()> perFrame) {
  steps_ = std::move(steps);
  next_ = 0;
  perFrame_ = std::move(perFrame);
  // The mark number seen now lets ScreenUp and WindowButton accept only screen marks made during
  // this run.
  marksAtStart_ = LatestScreenMark().number;
  onFrame = [this](int) {
    // At most one step completes per frame, so a step's successor is first called on the following
    // frame.
    if (next_ < steps_.size() && steps_[next_]()) ++next_;
    if (perFrame_) perFrame_();
  };
}

ScreenRun ConfigRunTest::RunPage(const char* page, std::vector<Step> steps, std::function<void()> perFrame) {
  Play(std::move(steps), std::move(perFrame));
  const std::string name = page;
  ScreenRun run = RunScreen([&] { OpenConfigScreen(name.c_str()); }, "");
  // The hook captures this fixture and these steps, so it is cleared before the run returns.
  onFrame = nullptr;
  FinishPendingFade();
  return run;
}

ScreenRun ConfigRunTest::RunFromTitle(int item, std::vector<Step> steps, std::function<void()> perFrame) {
  const std::size_t wanted = static_cast<std::size_t>(item);
  auto titleItem = [this, wanted]() -> IKSprite* {
    for (IKJob* job : RootJobs()) {
      auto* popup = dynamic_cast<SelectWindow*>(job);
      // The pop-up counts only once its opening effect has finished, so the click lands on buttons
      // that are in place.
      if (popup && job->GetPriority() == kTitlePopupPriority && !popup->IsEffectRunning()) return popup->ItemButton(wanted);
    }
    return nullptr;
  };
  // The title click is placed first, waiting 20 frames for the item to settle before pressing.
  steps.insert(steps.begin(), Click(titleItem, 20));
  Play(std::move(steps), std::move(perFrame));
  std::int32_t code = 0;
  ScreenRun run = RunScreen(
      [&] {
        code = RunTitleScreen(0);
        RunCrossFade(600);
        // Answer 3 opens the main page ("") and 4 the volume page; the check below expects 3 +
        // item.
        if (code == 3 || code == 4) OpenConfigScreen(code == 3 ? "" : "volume");
      },
      "screen title\nclick-layer pic/parts/title/title.lyr %btn 2\n");
  onFrame = nullptr;
  FinishPendingFade();
  EXPECT_EQ(code, 3 + item) << "the title's answer";
  return run;
}

// The target must be found on settleFrames consecutive calls, and losing it resets the count; with
// 10, the press happens on the tenth such call at the sprite's centre, and the release one call
// later completes the step.
ConfigRunTest::Step ConfigRunTest::Click(Finder find, int settleFrames, int button) {
  auto seen = std::make_shared<int>(0);
  auto pressed = std::make_shared<bool>(false);
  return [=, this]() {
    if (*pressed) {
      plat::InjectButton(button, false);
      return true;
    }
    IKSprite* target = find();
    if (!target) {
      *seen = 0;
      return false;
    }
    if (++*seen < settleFrames) return false;
    const std::int32_t* size = target->GetSize();
    const KivoPoint p = OnScreen(target, size[0] / 2, size[1] / 2);
    plat::InjectMouseMove(p.x, p.y);
    plat::InjectButton(button, true);
    *pressed = true;
    return false;
  };
}

// The first call presses the key and the second releases it and completes, so a key takes two
// frames.
ConfigRunTest::Step ConfigRunTest::Key(int vk) {
  auto down = std::make_shared<bool>(false);
  return [=]() {
    plat::InjectKey(vk, !*down);
    if (*down) return true;
    *down = true;
    return false;
  };
}

ConfigRunTest::Step ConfigRunTest::Wait(int frames) {
  auto left = std::make_shared<int>(frames);
  // Wait(3) completes on its third call; 0 or a negative count completes on the first.
  return [=]() { return --*left <= 0; };
}

ConfigRunTest::Step ConfigRunTest::WaitFor(std::function<bool()> condition) { return condition; }

ConfigRunTest::Step ConfigRunTest::Do(std::function<void()> action) {
  return [=]() {
    action();
    return true;
  };
}

ConfigRunTest::Step ConfigRunTest::MoveTo(int x, int y) {
  return Do([=] { plat::InjectMouseMove(x, y); });
}

ConfigRunTest::Step ConfigRunTest::Button(int button, bool down) {
  return Do([=] { plat::InjectButton(button, down); });
}

ConfigRunTest::Step ConfigRunTest::ScreenUp() {
  return [this]() {
    const ScreenMark mark = LatestScreenMark();
    return mark.number > marksAtStart_ && mark.name == "config";
  };
}

IKSprite* ConfigRunTest::ConfigWindow() {
  for (IKJob* job : RootJobs())
    if (job->GetPriority() == kConfigWindowPriority) return AsSprite(job);
  return nullptr;
}

CommonButton* ConfigRunTest::WindowButton(int index) {
  // The screen takes buttons only once its loop runs.
  const ScreenMark mark = LatestScreenMark();
  if (mark.number <= marksAtStart_ || mark.name != "config") return nullptr;
  const std::vector<CommonButton*> buttons = RowsOf<CommonButton>();
  // A negative index becomes a huge unsigned value and so also yields null.
  return static_cast<std::size_t>(index) < buttons.size() ? buttons[static_cast<std::size_t>(index)] : nullptr;
}

ConfigChoiceRow* ConfigRunTest::ChoiceRow(std::size_t i) {
  const std::vector<ConfigChoiceRow*> rows = RowsOf<ConfigChoiceRow>();
  // A raised row moves among its siblings: find it by its place.
  for (ConfigChoiceRow* row : rows)
    if (static_cast<std::size_t>(row->GetPosition()[1] - 30) / 30 == i) return row;
  return nullptr;
}

ConfigSlider* ConfigRunTest::SliderRow(std::size_t i) {
  const std::vector<ConfigSlider*> rows = RowsOf<ConfigSlider>();
  // Slider rows are taken in the window's child order.
  return i < rows.size() ? rows[i] : nullptr;
}

YesNoDialog* ConfigRunTest::Dialog() {
  for (IKJob* job : RootJobs())
    if (auto* dialog = dynamic_cast<YesNoDialog*>(job)) return dialog->IsEffectRunning() ? nullptr : dialog;
  return nullptr;
}

bool ConfigRunTest::DialogInTree() {
  for (IKJob* job : RootJobs())
    if (dynamic_cast<YesNoDialog*>(job)) return true;
  return false;
}

KivoPoint ConfigRunTest::OnScreen(IKSprite* sprite, std::int32_t x, std::int32_t y) {
  double sx = x, sy = y;
  // Adds the positions of the sprite and each ancestor below the root; a point (8, 4) in a sprite
  // at (10, 5) inside a window at (100, 50) lands at (118, 59).
  for (IKJob* job = sprite; job && job != static_cast<IKJob*>(Root()); job = job->GetParent()) {
    const float* p = AsSprite(job)->GetPosition();
    sx += p[0];
    sy += p[1];
  }
  return KivoPoint{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
}

KivoPoint ConfigRunTest::SliderPoint(ConfigSlider* row, std::int32_t value) {
  // The knob's centre at the value: the track is the bar, the knob as wide as its picture.
  KivoBasicSlider* slider = row->Slider();
  const std::int32_t track = slider->GetSize()[0];
  IKJob* knob = nullptr;
  KivoJobEnum* it = slider->BeginChildren();
  while (IKJob* job = slider->NextChild(it))
    if (job->GetPriority() == 1) knob = job;
  slider->EndChildren(it);
  const std::int32_t knobW = knob ? AsSprite(knob)->GetSize()[0] : 0;
  const double norm = (value - kConfigVolumeMin) / double(kConfigVolumeMax - kConfigVolumeMin);
  // The knob centre moves over the track less one knob width; with a track of 200, a knob of 20
  // and a value halfway, x = 10 + lround(180 * 0.5) = 100.
  const std::int32_t x = knobW / 2 + static_cast<std::int32_t>(std::lround((track - knobW) * norm));
  return OnScreen(slider, x, slider->GetSize()[1] / 2);
}
