// Effect jobs: the sound envelope of a continual effect across pages, its restart and stop, and
// the shake's motion, length and clean-up on a layer and on the screen.
#include <gtest/gtest.h>

#include "adv/scene/se_effect_job.h"
#include "adv/scene/shake_effect_job.h"
#include "engine/data/cdb_node.h"
#include "engine/data/cdb_values.h"
#include "engine/runtime/object/accessors.h"
#include "platform/clock.h"
#include "engine/interfaces/display.h"
#include "tests/scene/effects_fixture.h"
#include "tests/support/recording_sound.h"

namespace {

// Frame length in milliseconds for the sound tests, so 100 frames step the clock by one second.
constexpr std::uint32_t kStep = 10;

// One recorded level change: the clock time of the call and the level passed with it.
struct Level {
  std::uint32_t at;
  std::int32_t level;
};

// The effect levels set on handle 1, with their times.
std::vector<Level> Levels(const RecordingSound& sound) {
  // Only calls that start with the prefix count; the number after it is read with std::stoi, so
  // "se.SetSoundLevel 1 -2267" gives -2267.
  std::vector<Level> out;
  const std::string prefix = "se.SetSoundLevel 1 ";
  for (const SoundCall& c : sound.Calls())
    if (c.call.rfind(prefix, 0) == 0) out.push_back({c.timeMs, std::stoi(c.call.substr(prefix.size()))});
  return out;
}

// Time of the first recorded call whose text equals the call exactly; the test fails and gets 0 if
// there is none.
std::uint32_t TimeOf(const RecordingSound& sound, const std::string& call) {
  for (const SoundCall& c : sound.Calls())
    if (c.call == call) return c.timeMs;
  ADD_FAILURE() << "no call " << call;
  return 0;
}

// The level set at time t, or a failure.
std::int32_t LevelAt(const std::vector<Level>& levels, std::uint32_t t) {
  // The first level recorded at exactly time t; the test fails and gets 1 if no level was set at
  // that time.
  for (const Level& l : levels)
    if (l.at == t) return l.level;
  ADD_FAILURE() << "no level at " << t;
  return 1;
}

// Starts from -1 in every field, so a display that writes nothing shows up as a mismatch and not
// as a zero rectangle.
KivoRect ViewRect() {
  KivoRect r{-1, -1, -1, -1};
  GetDisplay()->GetViewRect(&r);
  return r;
}

// Field-by-field equality, so the tests can compare whole view rectangles with a single check.
bool operator==(const KivoRect& a, const KivoRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

}  // namespace

// Effect-job tests that show pages the way the interpreter does, then step frames and read the
// recorded sound calls, job states and view.
class AdvEffectJobs : public EffectsTest {
 protected:
  // Runs the page's effect lines, then ends the page as the interpreter does.
  void ShowPage() {
    scene_->RunEffectLines(s_->GetPageNode());
    EndPage();
  }
};

// 130 frames of 10 ms span the 1000 ms fade-in. The level at half-way, -2267, is consistent with
// -3000 + 2500 × (1 − cos 45°) truncated toward zero. The same curve gives -1232 for the fade-out.
TEST_F(AdvEffectJobs, SoundEnvelopeOverThreePages) {
  RecordingSound sound;
  sound.Install();
  AddLine(s_->GetPageNode(), "se_loop", {{"file", "rain.wav"}, {"id", "rain"}, {"fadein", "1000"}, {"vol", "-500"}});
  ShowPage();
  auto* job = dynamic_cast<SeEffectJob*>(scene_->FindEffectJob("rain"));
  ASSERT_TRUE(job);
  EXPECT_TRUE(job->Looping());
  // The recorded levels are read only after the whole fade-in has run, so the front is the start
  // of the envelope and the back is its held level.
  Frames(130, kStep);
  const std::uint32_t start = TimeOf(sound, "se.Play se/rain.wav 1");
  std::vector<Level> levels = Levels(sound);
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front().at, start);
  EXPECT_EQ(levels.front().level, -3000);
  EXPECT_EQ(LevelAt(levels, start + 500), -2267);
  EXPECT_EQ(levels.back().level, -500);
  // The last level may land up to one frame after the nominal end of the fade, but not later.
  EXPECT_LE(levels.back().at, start + 1000 + kStep);
  EXPECT_EQ(job->State(), SeEffectJob::kHold);

  // The next page refreshes the running effect: nothing new plays.
  AddLine(s_->GetPageNode(), "continue", {{"id", "rain"}});
  // The continuing page must neither play again nor add levels while the job is in its hold state;
  // both counts are compared with those before the page.
  ShowPage();
  Frames(10, kStep);
  EXPECT_EQ(scene_->FindEffectJob("rain"), job);
  EXPECT_EQ(sound.Texts("se.Play").size(), 1u);
  EXPECT_EQ(Levels(sound).size(), levels.size());

  // "se_stop" gives the fade-out time and ends the effect on the same page.
  AddLine(s_->GetPageNode(), "se_stop", {{"id", "rain"}, {"fadeout", "2000"}});
  // A counted reference keeps the job alive after the page removes it from the scene, so its
  // fade-out can still be watched.
  const ref_ptr<SeEffectJob> held(job);
  ShowPage();
  EXPECT_EQ(scene_->FindEffectJob("rain"), nullptr);
  EXPECT_EQ(held->FadeOut(), 2000);
  sound.Clear();
  Frames(2, kStep);  // the stop is seen, then a frame for the stop to settle
  EXPECT_EQ(held->State(), SeEffectJob::kFadeOut);
  // Fade times below are measured from here, after the frame in which the stop settled.
  const std::uint32_t fadeStart = plat::TimeMs();
  Frames(210, kStep);
  levels = Levels(sound);
  // 210 frames of 10 ms cover the 2000 ms fade-out, so the level reaches -3000 and the stop
  // follows.
  EXPECT_EQ(LevelAt(levels, fadeStart + 1000), -1232);  // sine ease-in from -500 half-way to -3000
  EXPECT_EQ(levels.back().level, -3000);
  const std::uint32_t stop = TimeOf(sound, "se.Stop 1");
  // The handle is stopped one frame after the last level call, and only then does the job leave
  // its parent.
  EXPECT_EQ(stop, levels.back().at + kStep);
  EXPECT_FALSE(held->HasParent());
}

// With no fade-in, the floor level and the target level are set within the first frames. With
// fadeout 0, nothing is called for two frames, the floor level comes on the third and the stop on
// the fourth.
TEST_F(AdvEffectJobs, NoFadeInReachesTheTargetAtOnceAndNoFadeOutEndsInAFrame) {
  RecordingSound sound;
  sound.Install();
  AddLine(s_->GetPageNode(), "se", {{"file", "door.wav"}, {"id", "d"}, {"vol", "-700"}});
  ShowPage();
  Frames(3, kStep);
  // The trailing digit of the play call is 0 for "se" here and 1 for "se_loop" in the loop tests;
  // the handle is 1 because this is the first play.
  EXPECT_EQ(sound.Texts("se."), (std::vector<std::string>{"se.Play se/door.wav 0", "se.SetSoundLevel 1 -3000",
                                                          "se.SetSoundLevel 1 -700"}));
  sound.Clear();
  AddLine(s_->GetPageNode(), "se_stop", {{"id", "d"}, {"fadeout", "0"}});
  ShowPage();
  Frames(2, kStep);
  EXPECT_TRUE(sound.Calls().empty());
  Frame(kStep);
  EXPECT_EQ(sound.Texts("se."), std::vector<std::string>{"se.SetSoundLevel 1 -3000"});
  Frame(kStep);
  EXPECT_EQ(sound.Texts("se."), (std::vector<std::string>{"se.SetSoundLevel 1 -3000", "se.Stop 1"}));
}

// The same id on the next page makes a new job rather than refreshing the old one. The old job
// runs its 100 ms fade-out on its own, within the 200 ms stepped here.
TEST_F(AdvEffectJobs, SoundWithAnIdOnTwoPagesInARowRestarts) {
  RecordingSound sound;
  sound.Install();
  AddLine(s_->GetPageNode(), "se", {{"file", "door.wav"}, {"id", "d"}, {"fadeout", "100"}});
  ShowPage();
  Frames(3, kStep);
  const ref_ptr<AdvEffectJob> first(scene_->FindEffectJob("d"));
  ASSERT_TRUE(first);
  AddLine(s_->GetPageNode(), "se", {{"file", "door.wav"}, {"id", "d"}});
  ShowPage();
  AdvEffectJob* second = scene_->FindEffectJob("d");
  ASSERT_TRUE(second);
  EXPECT_NE(second, first.Get());
  Frames(20, kStep);
  EXPECT_EQ(sound.Texts("se.Play"), (std::vector<std::string>{"se.Play se/door.wav 0", "se.Play se/door.wav 0"}));
  // The first fades out on its own and lets its sound go; the second plays on.
  EXPECT_FALSE(first->HasParent());
  EXPECT_EQ(sound.Texts("se.Stop"), std::vector<std::string>{"se.Stop 1"});
  EXPECT_TRUE(second->HasParent());
}

// A loop without an id is found under "env_se". A second such loop replaces the first, and the
// first one's handle is stopped within 800 ms.
TEST_F(AdvEffectJobs, LoopWithoutIdIsTheEnvironmentSoundAndASecondReplacesIt) {
  RecordingSound sound;
  sound.Install();
  AddLine(s_->GetPageNode(), "se_loop", {{"file", "rain.wav"}});
  ShowPage();
  Frames(3, kStep);
  const ref_ptr<AdvEffectJob> first(scene_->FindEffectJob("env_se"));
  ASSERT_TRUE(first);
  AddLine(s_->GetPageNode(), "se_loop", {{"file", "door.wav"}});
  ShowPage();
  Frames(80, kStep);
  EXPECT_NE(scene_->FindEffectJob("env_se"), first.Get());
  EXPECT_EQ(sound.Texts("se.Play"), (std::vector<std::string>{"se.Play se/rain.wav 1", "se.Play se/door.wav 1"}));
  EXPECT_EQ(sound.Texts("se.Stop"), std::vector<std::string>{"se.Stop 1"});
}

// The first job is replaced before any frame has updated it; it must still run its fadeout 0 stop,
// or its loop would play on with no job left to end it.
TEST_F(AdvEffectJobs, AStopBeforeTheFirstFrameIsKept) {
  RecordingSound sound;
  sound.Install();
  // Two starts of one id without a frame between: the first job must not loop on unseen.
  AddLine(s_->GetPageNode(), "se_loop", {{"file", "rain.wav"}, {"id", "r"}, {"fadeout", "0"}});
  ShowPage();
  const ref_ptr<AdvEffectJob> first(scene_->FindEffectJob("r"));
  AddLine(s_->GetPageNode(), "se_loop", {{"file", "rain.wav"}, {"id", "r"}});
  ShowPage();
  Frames(10, kStep);
  EXPECT_FALSE(first->HasParent());
  EXPECT_EQ(sound.Texts("se.Stop"), std::vector<std::string>{"se.Stop 1"});
}

// No sound stub is installed here. A failed play leaves handle -1, and a stop must still detach
// the job within the RunUntil limit.
TEST_F(AdvEffectJobs, MissingSoundFileLeavesNoHandleAndTheJobStillEnds) {
  // The real sound module: the file is not there.
  AddLine(s_->GetPageNode(), "se", {{"file", "missing.wav"}, {"id", "m"}});
  ShowPage();
  Frames(3, kStep);
  const ref_ptr<SeEffectJob> job(dynamic_cast<SeEffectJob*>(scene_->FindEffectJob("m")));
  ASSERT_TRUE(job);
  EXPECT_EQ(job->Handle(), -1);
  AddLine(s_->GetPageNode(), "stop", {{"id", "m"}});
  ShowPage();
  EXPECT_TRUE(RunUntil([&] { return !job->HasParent(); }, 200));
}

// Shake offsets from the static function, for an axis of {amplitude, period, phase} and an edge
// number. Edge 0 is a sine: a peak reads 9 for amplitude 10, so a value just under a whole number
// truncates down. Edge 1 traces a triangle: t 12 gives 10 × 12/25 = 4.8, which becomes 4. At t 37,
// 10 × 13/25 = 5.2 gives 5. A period of 3 has an integer quarter of 0, so the offset is 0.
TEST(AdvEffectShake, OffsetsTruncateTowardZero) {
  struct Row {
    const char* what;
    ShakeEffectJob::Axis axis;
    std::int32_t edge;
    std::int64_t t;
    std::int32_t offset;
  };
  const Row rows[] = {
      {"sine, a quarter", {10, 100, 0}, 0, 25, 9},
      {"sine, three quarters", {10, 100, 0}, 0, 75, -9},
      {"sine, the phase adds", {10, 100, 25}, 0, 0, 9},
      {"sine, no period", {10, 0, 0}, 0, 25, 0},
      {"edged 1, rising", {10, 100, 0}, 1, 12, 4},
      {"edged 1, falling", {10, 100, 0}, 1, 37, 5},
      {"edged 1, negative half", {10, 100, 0}, 1, 62, -4},
      {"edged, a quarter of 0", {10, 3, 0}, 1, 12, 0},
      {"edged, a negative time", {10, 100, -150}, 2, 12, -5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(ShakeEffectJob::Offset(r.axis, r.edge, r.t, 1.0), r.offset);
  }
  // The amplitude factor scales before the truncation.
  EXPECT_EQ(ShakeEffectJob::Offset({10, 100, 0}, 0, 25, 0.5), 4);
}

// Without an id and without a valid time, the length is 1000 ms. With an id and no time it is 0,
// meaning the shake runs until stopped. With a time and a decay the shorter one wins: "500,200"
// gives 200. A zero time falls back to 1000, and the target defaults to "sc".
TEST_F(AdvEffectJobs, ShakeSetupReadsItsLengthAndMarksALayerShakeOnEachPage) {
  struct Row {
    const char* what;
    Params params;
    std::int32_t duration;
  };
  const Row rows[] = {
      {"no id and no time", {}, 1000},
      {"an id and no time: until stopped", {{"id", "q"}}, 0},
      {"time and decay: the shorter", {{"time", "500,200"}}, 200},
      {"time alone", {{"time", "500"}}, 500},
      {"no time but a decay, no id", {{"time", "0,300,2"}}, 1000},
      {"a time that does not read", {{"time", "x,5"}}, 1000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const ref_ptr<ShakeEffectJob> job(new ShakeEffectJob());
    job->Setup(Line("shake", r.params).Get(), nullptr);
    EXPECT_EQ(job->Duration(), r.duration);
    EXPECT_EQ(job->Target(), "sc");
  }
  const ref_ptr<ShakeEffectJob> job(new ShakeEffectJob());
  const ref_ptr<IKCDBNode> first = CreateCDBNode();
  const ref_ptr<IKCDBNode> later = CreateCDBNode();
  // The "x" list is parsed with a leading space, so " 6, 80,5" gives amplitude 6, period 80 and
  // phase 5.
  job->Setup(Line("shake", {{"id", "q"}, {"target", "st0"}, {"x", " 6, 80,5"}, {"y", "4,90"}, {"edge", "2"}}).Get(),
             first.Get());
  EXPECT_EQ(job->X().amplitude, 6);
  EXPECT_EQ(job->X().period, 80);
  EXPECT_EQ(job->X().phase, 5);
  EXPECT_EQ(job->Y().period, 90);
  EXPECT_EQ(job->Edge(), 2);
  // Setup on a later page keeps the first page's target, but still marks that later page dynamic,
  // as the next checks show.
  job->Setup(Line("shake", {{"target", "bg"}}, 3).Get(), later.Get());
  EXPECT_EQ(job->Target(), "st0");  // a later page's line changes nothing
  EXPECT_EQ(CdbLong(first.Get(), "page_setting/scene_fade/dynamic"), 1);
  EXPECT_EQ(CdbLong(later.Get(), "page_setting/scene_fade/dynamic"), 1);
  const ref_ptr<IKCDBNode> screen = CreateCDBNode();
  const ref_ptr<ShakeEffectJob> screenJob(new ShakeEffectJob());
  // A screen shake with no target writes no dynamic flag at all, not even a 0.
  screenJob->Setup(Line("shake", {}).Get(), screen.Get());
  EXPECT_EQ(screen->GetData("page_setting/scene_fade/dynamic"), nullptr);
}

// The first frame after attaching starts the shake's clock, so the four later 25 ms frames sample
// x at quarter periods: 9, 0, -9, 0 for amplitude 10 and period 100. The view keeps the screen's
// 800 × 600 size throughout.
TEST_F(AdvEffectJobs, ScreenShakeMovesTheViewAndGivesItBack) {
  AddLine(s_->GetPageNode(), "shake", {{"id", "q"}, {"x", "10,100"}, {"y", "4,100,50"}});
  ShowPage();
  Frame(25);  // attached: the first update starts the clock
  std::vector<std::pair<std::int32_t, std::int32_t>> seen;
  for (int i = 0; i < 4; ++i) {
    Frame(25);
    const KivoRect r = ViewRect();
    EXPECT_EQ(r.x1 - r.x0, 800);
    EXPECT_EQ(r.y1 - r.y0, 600);
    seen.emplace_back(r.x0, r.y0);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{9, -3}, {0, -3}, {-9, 3}, {0, 3}}));
  AddLine(s_->GetPageNode(), "stop", {{"id", "q"}});
  ShowPage();
  Frames(2);
  EXPECT_EQ(scene_->FindEffectJob("q"), nullptr);
  EXPECT_TRUE(ViewRect() == (KivoRect{0, 0, 800, 600}));
}

// A shake without an id blocks inside ExecPageSetting for its whole length, give or take 100 ms.
// It leaves the view whole, and it reports no script error.
TEST_F(AdvEffectJobs, ShakeWithoutIdBlocksForItsLength) {
  struct Row {
    const char* what;
    Params params;
    std::uint32_t ms;
  };
  const Row rows[] = {
      {"no time: a second", {{"x", "10,100"}}, 1000},
      {"no motion still lasts", {{"x", "10,0"}, {"time", "200"}}, 200},
      {"the decay shortens it", {{"x", "10,50"}, {"time", "500,200"}}, 200},
  };
  const ref_ptr<IKCDBNode> page = CreateCDBNode();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::uint32_t before = plat::TimeMs();
    EXPECT_EQ(scene_->ExecPageSetting(Line("shake", r.params).Get(), page.Get(), false), S_OK);
    const std::uint32_t took = plat::TimeMs() - before;
    EXPECT_GE(took, r.ms);
    EXPECT_LE(took, r.ms + 100);
    EXPECT_TRUE(ViewRect() == (KivoRect{0, 0, 800, 600}));
  }
  EXPECT_TRUE(TakeMessages().empty());
}

// The dynamic flag is already written when the effect lines run, before the page ends.
TEST_F(AdvEffectJobs, LayerShakeMovesTheLayerAndPutsItBack) {
  AddLine(s_->GetPageNode(), "shake", {{"id", "q"}, {"target", "st0"}, {"x", "6,80"}});
  scene_->RunEffectLines(s_->GetPageNode());
  EXPECT_EQ(CdbLong(s_->GetPageNode(), "page_setting/scene_fade/dynamic"), 1);
  EndPage();
  CrossFadeLayerSprite* layer = scene_->FindLayer("st0");
  ASSERT_TRUE(layer);
  Frames(2, 20);
  // Two 20 ms frames reach a quarter of the 80 ms period, so the layer moves 6 × sin 90°,
  // truncated to 5.
  EXPECT_EQ(layer->GetPosition()[0], 5.0f);  // 6 sin(2 pi 20 / 80), truncated
  AddLine(s_->GetPageNode(), "stop", {{"id", "q"}});
  ShowPage();
  Frames(2);
  EXPECT_EQ(layer->GetPosition()[0], 0.0f);
  EXPECT_TRUE(ViewRect() == (KivoRect{0, 0, 800, 600}));
  // A layer that does not exist moves nothing, and the page still takes the layer path.
  AddLine(s_->GetPageNode(), "shake", {{"id", "n"}, {"target", "nowhere"}, {"x", "6,80"}});
  scene_->RunEffectLines(s_->GetPageNode());
  EXPECT_EQ(CdbLong(s_->GetPageNode(), "page_setting/scene_fade/dynamic"), 1);
  Frames(3);
  EXPECT_TRUE(ViewRect() == (KivoRect{0, 0, 800, 600}));
}
