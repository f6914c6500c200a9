// The backlog end to end: the real interpreter reads the sample label "backlog" automatically
// through the presenter and the plain windows, and on its last page the history key opens the
// backlog through the scenario's request. Keys, a held key, the wheel, a slider drag, clicks and
// Escape come through the platform; voices go to the recording sound.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "adv/scene/history/history_window.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/sprite_effector.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "platform/clock.h"
#include "platform/event_injection.h"
#include "tests/adv/adv_fixture.h"
#include "tests/support/recording_sound.h"
#include "tests/support/job_children.h"

namespace {

constexpr int kVkEscape = 27;
constexpr int kVkPageDown = 34;
constexpr int kVkUp = 38;
constexpr int kVkDown = 40;
constexpr int kVkP = 80;

constexpr std::int32_t kLastLine = 33;  // the "<hide>" page
constexpr std::int32_t kEntries = 32;
// Entries count back from the newest page: the CG page is line 15, the "？？？" line line 10.
constexpr std::int32_t kCgEntry = kLastLine - 15;
constexpr std::int32_t kMaskedEntry = kLastLine - 10;
// The page after the CG page, voiced by jorin.
constexpr std::int32_t kVoicedEntry = kCgEntry - 1;

// Levels of the configured voice volume -2 under each speaker's own volume (below).
constexpr std::int32_t kJorinLevel = -200;    // speaker volume 0
constexpr std::int32_t kLumikoLevel = -396;   // -2
constexpr std::int32_t kRavelaLevel = -984;   // -4
// Any speaker without a volume of its own, "？？？" among them, would play at -6: -1964.

std::int32_t CurrentLine(IKScenario* s) { return CdbLong(s->GetPageNode(), "exec_ptr/lineno"); }

IKSceneFader* Fader() { return GetDisplay() ? GetDisplay()->GetSceneFader() : nullptr; }
bool FaderBusy() { return Fader() && Fader()->IsBusy(); }

struct VoiceCall {
  std::string path;
  std::int32_t level;
  bool operator==(const VoiceCall& o) const { return path == o.path && level == o.level; }
};

std::ostream& operator<<(std::ostream& os, const VoiceCall& v) { return os << v.path << " @" << v.level; }

// Each opened voice with the level set on it next, from the recorded calls from index `from`.
std::vector<VoiceCall> VoiceCalls(const RecordingSound& sound, std::size_t from = 0) {
  std::vector<VoiceCall> out;
  const std::vector<SoundCall>& calls = sound.Calls();
  for (std::size_t i = from; i < calls.size(); ++i) {
    const std::string& c = calls[i].call;
    if (c.rfind("voice.Open ", 0) == 0) {
      const std::string rest = c.substr(11);
      out.push_back({rest.substr(0, rest.rfind(' ')), 0});
    } else if (c.rfind("voice.SetLevel ", 0) == 0 && !out.empty()) {
      out.back().level = std::stoi(c.substr(15));
    }
  }
  return out;
}

std::int32_t SpeakerLevel(const std::string& path) {
  if (path.find("rvl") != std::string::npos) return kRavelaLevel;
  if (path.find("lmk") != std::string::npos) return kLumikoLevel;
  if (path.find("planes_v01") != std::string::npos) return kJorinLevel;
  return 1;  // never a level
}

}  // namespace

class AdvHistoryRun : public AdvPageTest {
 protected:
  void SetUp() override {
    AdvPageTest::SetUp();
    if (HasFatalFailure()) return;
    GiveWindows();
    sound_.Install();
    // Voices end by themselves, so automatic reading moves on after each.
    sound_.SetVoiceLength(600);
    IKCDBNode* config = scenario_->GetGlobalCDB();
    config->GetOrCreateLong("config/volume/voice")->Set(-2);
    config->GetOrCreateLong("config/volume/name/jorin")->Set(0);
    config->GetOrCreateLong("config/volume/name/lumiko")->Set(-2);
    config->GetOrCreateLong("config/volume/name/ravela")->Set(-4);
    config->GetOrCreateLong("config/volume/name/その他")->Set(-6);
    config->GetOrCreateString("config/history/screen_replay")->Set("enable");
    config->GetOrCreateString("config/history/voice_auto_replay")->Set("enable");
  }
  void TearDown() override {
    for (ref_ptr<FrameProbe>& p : probes_)
      if (p) p->Detach();
    probes_.clear();
    sound_.Uninstall();
    AdvPageTest::TearDown();
  }

  void AddProbe(std::function<void()> f, std::int32_t priority) {
    probes_.emplace_back(new FrameProbe(std::move(f)));
    Root()->AddChild(probes_.back().Get(), priority);
  }

  // The backlog window under the root, or null.
  HistoryWindow* FindWindow() { return FirstChildOf<HistoryWindow>(Root()); }

  // Turns automatic reading on at the first page with the P key, and presses the history key
  // once the last page waits.
  void ReadToTheLastPageAndOpen() {
    AddProbe(
        [this] {
          if (!window_->WaitMarkOn()) return;
          const std::int32_t line = CurrentLine(scenario_.Get());
          if (!autoPressed_) {
            autoPressed_ = true;
            KeyAt(30, kVkP);
          } else if (line == kLastLine && !openPressed_) {
            openPressed_ = true;
            windowShownAtOpen_ = window_->IsVisible();
            soundsAtOpen_ = sound_.Calls().size();
            KeyAt(30, kVkPageDown);
          }
        },
        -96);
  }

  // Runs the steps one after another, each once the open backlog has rested (no scroll, no
  // transition) for a while and the input of the step before has all been given.
  void DriveBacklog(std::vector<std::function<void(HistoryWindow*)>> steps) {
    steps_ = std::move(steps);
    AddProbe(
        [this] {
          HistoryWindow* w = FindWindow();
          if (!w || w->GetPriority() != 10001 || next_ >= steps_.size()) {
            quiet_ = 0;
            return;
          }
          const bool quiet = !w->Scrolling() && !FaderBusy() && w->RestTime() > 0 && plat::TimeMs() >= busyUntil_;
          quiet_ = quiet ? quiet_ + 1 : 0;
          if (quiet_ < 20) return;
          quiet_ = 0;
          steps_[next_++](w);
        },
        -95);
  }
  // The steps' input ends ms from now.
  void Busy(std::uint32_t ms) { busyUntil_ = plat::TimeMs() + ms; }
  void Tap(std::uint32_t at, int vk) { KeyAt(at, vk, 32); }
  void Taps(int count, int vk) {
    for (int i = 0; i < count; ++i) Tap(static_cast<std::uint32_t>(i) * 100, vk);
    Busy(static_cast<std::uint32_t>(count) * 100 + 100);
  }
  // A left click at the middle of the sprite, kept inside the clip rectangle.
  void ClickSprite(IKSprite* sprite, const KivoRect& clip) {
    const float* at = sprite->GetPosition();
    const std::int32_t* size = sprite->GetSize();
    int x = static_cast<int>(at[0]) + size[0] / 2, y = static_cast<int>(at[1]) + size[1] / 2;
    x = std::clamp(x, clip.x0 + 2, clip.x1 - 3);
    y = std::clamp(y, clip.y0 + 2, clip.y1 - 3);
    At(0, [x, y] { plat::InjectMouseMove(x, y); });
    ClickAt(100, x, y);
    Busy(300);
  }

  RecordingSound sound_;
  std::vector<ref_ptr<FrameProbe>> probes_;
  std::vector<std::function<void(HistoryWindow*)>> steps_;
  std::size_t next_ = 0;
  int quiet_ = 0;
  std::uint32_t busyUntil_ = 0;
  bool autoPressed_ = false;
  bool openPressed_ = false;
  std::uint8_t windowShownAtOpen_ = 2;
  std::size_t soundsAtOpen_ = 0;
};

TEST_F(AdvHistoryRun, BacklogOverTheLastPageScrollsReplaysAndCloses) {
  ReadToTheLastPageAndOpen();
  // Selections seen while the up key is held, and the fader's starts after the CG entry.
  std::vector<std::int32_t> held;
  bool holding = false, countStarts = false, wasBusy = false;
  int faderStarts = 0;
  AddProbe(
      [&] {
        HistoryWindow* w = FindWindow();
        if (holding && w && (held.empty() || held.back() != w->Selected())) held.push_back(w->Selected());
        const bool busy = FaderBusy();
        if (countStarts && busy && !wasBusy) ++faderStarts;
        wasBusy = busy;
      },
      -94);
  std::size_t soundMark = 0;
  std::int32_t beforeWheel = -1;
  DriveBacklog({
      [&](HistoryWindow* w) {
        // At rest on the newest page, whose planes replayed behind the window.
        EXPECT_EQ(w->Filled(), kEntries);
        EXPECT_EQ(w->Selected(), 0);
        EXPECT_FALSE(window_->IsVisible()) << "the text window is hidden while the backlog is open";
        ExpectFrame("adv/history/newest_entry");
        Taps(3, kVkUp);
      },
      [&](HistoryWindow* w) {
        EXPECT_EQ(w->Selected(), 3);
        holding = true;
        At(0, [] { plat::InjectKey(kVkUp, true); });
        At(1500, [] { plat::InjectKey(kVkUp, false); });
        Busy(1600);
      },
      [&](HistoryWindow* w) {
        holding = false;
        beforeWheel = w->Selected();
        At(0, [] { plat::InjectWheel(1); });
        At(100, [] { plat::InjectWheel(1); });
        Busy(200);
      },
      [&](HistoryWindow* w) {
        EXPECT_EQ(w->Selected(), beforeWheel + 2) << "two notches away: two pages back";
        // Drag the knob from where it is to above the top of the track: the oldest page.
        KivoBasicSlider* slider = w->Slider();
        const float* at = slider->GetPosition();
        const float* knob = slider->GetKnobPosition();
        const int x = static_cast<int>(at[0]) + slider->GetSize()[0] / 2;
        const int y = static_cast<int>(at[1] + knob[1]) + 5;
        const int top = static_cast<int>(at[1]) - 20;
        At(0, [x, y] { plat::InjectMouseMove(x, y); });
        At(50, [] { plat::InjectButton(0, true); });
        At(100, [x, top] { plat::InjectMouseMove(x, top); });
        At(150, [] { plat::InjectButton(0, false); });
        Busy(250);
      },
      [&](HistoryWindow* w) {
        EXPECT_EQ(w->Selected(), kEntries - 1);
        ExpectFrame("adv/history/selection_at_rest");
        Taps(kEntries - 1 - (kCgEntry + 1), kVkDown);
      },
      [&](HistoryWindow* w) {
        ASSERT_EQ(w->Selected(), kCgEntry + 1);
        const HistoryItem& cg = w->Items()[kCgEntry];
        ASSERT_TRUE(cg.sprite) << "the CG page lies next to the selection, near the view";
        ClickSprite(cg.sprite.Get(), w->TextArea());
      },
      [&](HistoryWindow* w) {
        EXPECT_EQ(w->Selected(), kCgEntry);
        ExpectFrame("adv/history/cg_entry_replayed");
        Taps(1, kVkDown);
      },
      [&](HistoryWindow* w) {
        EXPECT_EQ(w->Selected(), kVoicedEntry);
        soundMark = sound_.Calls().size();
        ASSERT_TRUE(w->PlayButton());
        ClickSprite(w->PlayButton(), KivoRect{0, 0, 800, 600});
      },
      [&](HistoryWindow* w) {
        // The voice replayed at rest before the mark; the play button plays it once more.
        const std::vector<VoiceCall> replayed = VoiceCalls(sound_, soundMark);
        EXPECT_EQ(replayed, (std::vector<VoiceCall>{{"voice/planes_v01.wav", kJorinLevel}}));
        soundMark = sound_.Calls().size();
        Taps(kMaskedEntry - w->Selected(), kVkUp);
      },
      [&](HistoryWindow* w) {
        EXPECT_EQ(w->Selected(), kMaskedEntry);
        const std::vector<VoiceCall> masked = VoiceCalls(sound_, soundMark);
        ASSERT_FALSE(masked.empty());
        EXPECT_EQ(masked.back(), (VoiceCall{"voice/01rvl002_001.wav", kRavelaLevel}))
            << "the \"？？？\" line plays at its speaker's level";
        countStarts = true;
        Taps(1, kVkUp);
      },
      [&](HistoryWindow* w) {
        EXPECT_EQ(w->Selected(), kMaskedEntry + 1);
        EXPECT_EQ(faderStarts, 0) << "the page before has the same planes: no transition";
        Taps(1, kVkEscape);
      },
  });
  // Once closed and the page shown again: its planes and its window as they were.
  bool shot = false;
  AddProbe(
      [&] {
        if (next_ < steps_.size() || shot || FindWindow() || FaderBusy()) return;
        shot = true;
        // The page's planes again, and its text window as the backlog found it: a page with
        // text shows its window even under "<hide>", which hides it only while the planes change.
        EXPECT_EQ(window_->IsVisible(), windowShownAtOpen_);
        ExpectFrame("adv/history/after_close");
      },
      -93);
  EXPECT_TRUE(Play("backlog", 20000));
  EXPECT_EQ(next_, steps_.size());
  EXPECT_TRUE(shot);
  EXPECT_FALSE(FindWindow());
  ASSERT_FALSE(scene_->lines.empty());
  EXPECT_EQ(scene_->lines.back(), "page backlog:33 auto 1") << "automatic reading ends the page afterwards";

  // The held key went by one and then, after a second, by two.
  ASSERT_GE(held.size(), 4u);
  std::vector<std::int32_t> steps;
  for (std::size_t i = 1; i < held.size(); ++i) steps.push_back(held[i] - held[i - 1]);
  EXPECT_EQ(steps.front(), 1);
  EXPECT_EQ(steps.back(), 2);
  // Every voice, on the pages and in the backlog, at its speaker's level; the "？？？" page too.
  const std::vector<VoiceCall> all = VoiceCalls(sound_);
  ASSERT_FALSE(all.empty());
  for (const VoiceCall& v : all) EXPECT_EQ(v.level, SpeakerLevel(v.path)) << v;
  EXPECT_GE(VoiceCalls(sound_, soundsAtOpen_).size(), 3u) << "voices replayed in the backlog";
}

TEST_F(AdvHistoryRun, QuitWhileTheBacklogIsOpenLeavesNoWindowOrEffector) {
  ReadToTheLastPageAndOpen();
  ref_ptr<IKSpriteEffector> effector;
  DriveBacklog({[&](HistoryWindow* w) {
    KivoJobEnum* it = w->BeginChildren();
    while (IKJob* job = w->NextChild(it))
      if (job->GetPriority() == 5) effector.Assign(static_cast<IKSpriteEffector*>(job));
    w->EndChildren(it);
    if (IKApp* app = KivoAppManager::GetCurrentApp()) app->Quit(0);
  }});
  EXPECT_FALSE(Play("backlog", 20000)) << "the quit ends the run";
  Frames(2);
  EXPECT_EQ(FindWindow(), nullptr);
  ASSERT_TRUE(effector) << "the backlog never opened";
  EXPECT_FALSE(effector->IsAttached());
  EXPECT_EQ(effector->GetRoot(), nullptr);
}
