// The configuration screen run whole on a copy of the sample game: sliders frame by frame, runs
// from the title (restore, cancel, OK, the pop-up's Escape, the display mode, the fades, golden
// frames) and a quit in the middle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/data/cdb_values.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "game/screens/config_tables.h"
#include "game/shell/frame_helpers.h"
#include "platform/clock.h"
#include "platform/event_injection.h"
#include "tests/screens/config_run.h"

namespace {

// The keys the tests read directly: the drags on SliderRow(0) are checked against kMusic and those
// on SliderRow(1) against kEffects, while kVoice is the voice setting the lumiko case resets.
constexpr char kMusic[] = "/config/volume/bgm";
constexpr char kEffects[] = "/config/volume/se";
constexpr char kVoice[] = "/config/volume/voice";
constexpr int kEscape = 27, kEnter = 13, kRight = 39;

// A missing node reads as 12345, which no test sets, so an absent key fails a comparison instead
// of passing for a stored value.
std::int32_t Long(IKCDBNode* global, const std::string& key) {
  IKCDBDataLong* v = GetLongData(global, key.c_str());
  return v ? v->Get() : 12345;
}
// A missing node or a null text reads as "(none)", so an absent string can never equal a real
// setting.
std::string Text(IKCDBNode* global, const char* key) {
  IKCDBDataString* v = GetStringData(global, key);
  return v && v->Get() ? v->Get() : "(none)";
}

// Every setting of both pages, read from the global data.
struct Settings {
  // Texts follow ConfigOptionTable's order and volumes follow ConfigVolumeTable's, so equality
  // holds only when every setting matches position by position.
  std::vector<std::string> texts;
  std::vector<std::int32_t> volumes;
  bool operator==(const Settings& o) const { return texts == o.texts && volumes == o.volumes; }
};
// Read and Defaults walk the same two tables in the same order, so Read(global) == Defaults()
// exactly when every setting holds its table default.
Settings Read(IKCDBNode* global) {
  Settings s;
  for (const ConfigOptionEntry& e : ConfigOptionTable()) s.texts.push_back(Text(global, e.key));
  for (const ConfigVolumeEntry& e : ConfigVolumeTable()) s.volumes.push_back(Long(global, e.key));
  return s;
}
Settings Defaults() {
  Settings s;
  for (const ConfigOptionEntry& e : ConfigOptionTable()) s.texts.push_back(e.defaultValue);
  for (const ConfigVolumeEntry& e : ConfigVolumeTable()) s.volumes.push_back(e.defaultValue);
  return s;
}
// This lets gtest print both sides of a failed Settings comparison: all texts, then all volumes,
// each followed by a space.
std::ostream& operator<<(std::ostream& os, const Settings& s) {
  for (const std::string& t : s.texts) os << t << " ";
  for (std::int32_t v : s.volumes) os << v << " ";
  return os;
}

class MenuConfigSliderTest : public ConfigRunTest {
 public:
  // Drags a slider row with the pointer from one value to another, a step every few frames.
  std::vector<Step> DragSteps(std::size_t row, std::int32_t from, std::int32_t to) {
    // The row is looked up when the step runs, not when the list is built, because the screen's
    // rows exist only after ScreenUp has run.
    auto move = [this, row](std::int32_t v) {
      return Do([this, row, v] {
        const KivoPoint p = SliderPoint(SliderRow(row), v);
        plat::InjectMouseMove(p.x, p.y);
      });
    };
    // The screen opens and settles for 5 frames. The pointer then rests on the start value and the
    // left button is pressed. After that comes one whole value every 3 frames, and the release
    // ends the list.
    std::vector<Step> steps = {ScreenUp(), Wait(5), move(from), Wait(3), Button(0, true), Wait(3)};
    // Each value is stepped before it is pushed, so the start value is not visited again and the
    // loop stops on to. From -10 to -3 this gives the seven moves -9 to -3, and from == to gives
    // none.
    for (std::int32_t v = from; v != to;) {
      v += to > from ? 1 : -1;
      steps.push_back(move(v));
      steps.push_back(Wait(3));
    }
    steps.push_back(Button(0, false));
    return steps;
  }
};

TEST_F(MenuConfigSliderTest, DraggingMusicWritesEachWholeValueOnceAndTheFillEndsAtTheKnob) {
  // The stored value starts at the drag's start value, and last matches it, so only real changes
  // are recorded.
  Global()->GetOrCreateLong(kMusic)->Set(-10);
  std::vector<std::int32_t> writes, writesAtRelease;
  std::int32_t last = -10;
  int checked = 0, checkedHeld = 0;
  float knobBefore = -1;
  std::uint32_t statusBefore = 0;
  auto perFrame = [&] {
    // A value is recorded only when it differs from the previous frame's. A value written on
    // several frames appears once, while a change followed by a return appears twice.
    if (Long(Global(), kMusic) != last) writes.push_back(last = Long(Global(), kMusic));
    ConfigSlider* row = SliderRow(0);
    // Before ScreenUp and after the screen leaves there is no row, so the fill check is skipped.
    if (!row) return;
    // The row drew its fill from the knob and status of the frame before: compare once the knob
    // has rested for a frame.
    const float knob = row->Slider()->GetKnobPosition()[0];
    KivoRect r{};
    // The check runs only after the knob has stayed still for a frame, and only when the fill has
    // a source rectangle (a negative result means none).
    if (knob == knobBefore && row->Fill()->GetSourceRect(&r) >= 0) {
      // The previous frame's kDragging bit decides which cell of the picture the fill must have
      // been cut from.
      const bool held = statusBefore & KivoBasicSlider::kDragging;
      const KivoRect& cell = held ? row->DraggingRect() : row->NormalRect();
      EXPECT_EQ(r.x0, cell.x0);
      EXPECT_EQ(r.y0, cell.y0);
      // The fill's width is the knob position truncated toward zero, so a knob at 123.7 gives x1 =
      // x0 + 123.
      EXPECT_EQ(r.x1, r.x0 + static_cast<std::int32_t>(std::trunc(knob)));
      ++checked;
      checkedHeld += held;
    }
    knobBefore = knob;
    // The knob and status are stored after the check, so the next frame compares against this
    // frame.
    statusBefore = row->Slider()->GetStatus();
  };
  std::vector<Step> steps = DragSteps(0, -10, -3);
  steps.push_back(Wait(10));
  // The writes are copied before Escape, because Escape's return to -10 adds one more write.
  steps.push_back(Do([&] { writesAtRelease = writes; }));
  steps.push_back(Key(kEscape));
  const ScreenRun run = RunPage("volume", steps, perFrame);
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(StepsDone());
  EXPECT_EQ(writesAtRelease, (std::vector<std::int32_t>{-9, -8, -7, -6, -5, -4, -3}));
  EXPECT_GT(checkedHeld, 5) << "the fill was checked while the knob was held";
  // The total count must exceed the held count, so at least one check also ran after the release.
  EXPECT_GT(checked, checkedHeld);
  EXPECT_TRUE(sound_.Texts("se.Play").empty()) << "the music row has no test sound";
  EXPECT_TRUE(sound_.Texts("voice.Open").empty());
  EXPECT_EQ(Long(Global(), kMusic), -10) << "Escape put the value from before back";
}

TEST_F(MenuConfigSliderTest, LettingGoOfARowPlaysItsTestSoundOnce) {
  // Each case gives the volume page row to drag, its key, the drag range, and the se. and voice.
  // log lines expected after the release.
  const struct {
    const char* what;
    std::size_t row;
    const char* key;
    std::int32_t from, to;
    std::vector<std::string> effects;
    std::vector<std::string> voices;
  } cases[] = {
      {"se", 1, kEffects, -5, -4, {"se.Play se/collision.wav 0"}, {}},
      // The voice at -10 and the speaker at 0: -5000.
      {"lumiko", 4, "/config/volume/name/ルミコ", -1, 0, {},
       {"voice.Open voice/02lmk002_006.wav 0", "voice.SetLevel -5000", "voice.Play 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The voice setting and the row's value are reset and the sound log is cleared for each case,
    // so each case sees only its own sounds.
    Global()->GetOrCreateLong(kVoice)->Set(-10);
    Global()->GetOrCreateLong(c.key)->Set(c.from);
    sound_.Clear();
    std::vector<std::string> effects, voices;
    std::int32_t stored = 0;
    std::vector<Step> steps = DragSteps(c.row, c.from, c.to);
    // The 20 frames after the release give the test sound time to start. The snapshot is taken
    // before Escape puts the old value back.
    steps.push_back(Wait(20));
    steps.push_back(Do([&] {
      effects = sound_.Texts("se.Play");
      voices = sound_.Texts("voice.");
      stored = Long(Global(), c.key);
    }));
    steps.push_back(Key(kEscape));
    const ScreenRun run = RunPage("volume", steps);
    EXPECT_EQ(run.error, "");
    EXPECT_TRUE(StepsDone());
    EXPECT_EQ(stored, c.to);
    EXPECT_EQ(effects, c.effects);
    EXPECT_EQ(voices, c.voices);
  }
}

TEST_F(MenuConfigSliderTest, ACancelledDragPlaysNothingAndPutsTheValueBack) {
  // A keyboard adjustment (decide, arrows) that the middle button cancels.
  Global()->GetOrCreateLong(kEffects)->Set(-6);
  std::vector<std::int32_t> writes, before;
  std::int32_t last = -6;
  auto perFrame = [&] {
    if (Long(Global(), kEffects) != last) writes.push_back(last = Long(Global(), kEffects));
  };
  const std::vector<Step> steps = {
      ScreenUp(), Wait(5), Do([this] {
        const KivoPoint p = SliderPoint(SliderRow(1), -6);
        plat::InjectMouseMove(p.x, p.y);
      }),
      Wait(3), Key(kEnter), Wait(3), Key(kRight), Wait(3), Key(kRight), Wait(3),
      Do([&] { before = writes; }), Button(2, true), Wait(2), Button(2, false), Wait(10),
      Do([&] { EXPECT_TRUE(sound_.Texts("se.Play").empty()) << "nothing plays on a cancel"; }), Key(kEscape)};
  const ScreenRun run = RunPage("volume", steps, perFrame);
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(StepsDone());
  EXPECT_EQ(before, (std::vector<std::int32_t>{-5, -4})) << "the arrows moved it";
  ASSERT_FALSE(writes.empty());
  // The two Right presses wrote -5 and -4, and the cancel wrote -6 back. There was no fourth
  // change, so nothing else was written.
  EXPECT_EQ(writes, (std::vector<std::int32_t>{-5, -4, -6}));
  EXPECT_TRUE(sound_.Texts("se.Play").empty());
}

// A row that reports what it is told.
class FakeRow final : public ConfigRow {
 public:
  // The fake returns exactly the test sound name and busy flag it was built with.
  FakeRow(const char* test, bool busy) : test_(test), busy_(busy) {}
  std::string GetTestSound() override { return test_; }
  bool IsBusy() override { return busy_; }

 private:
  std::string test_;
  bool busy_;
};

TEST_F(MenuConfigSliderTest, TwoCommitsInOneFramePlayOnlyTheFirstRowsSound) {
  ConfigScreen screen;
  screen.AddRow(new FakeRow("", false), -1);
  screen.AddRow(new FakeRow("se", false), -1);
  screen.AddRow(new FakeRow("lumiko", true), -1);
  bool busy = false;
  // Rows with an empty test sound are passed over, and the first non-empty one ("se", not the
  // later "lumiko") is returned. Busy is gathered from every row.
  const std::string test = screen.ScanRows(&busy);
  EXPECT_EQ(test, "se");
  EXPECT_TRUE(busy) << "a later row's busy still counts";
  screen.PlayTestSound(test);
  EXPECT_EQ(sound_.Texts("se.Play"), std::vector<std::string>{"se.Play se/collision.wav 0"});
  EXPECT_TRUE(sound_.Texts("voice.").empty());
  sound_.Clear();
  // Neither "bgm" nor an empty name adds any se. entry to the log.
  screen.PlayTestSound("bgm");
  screen.PlayTestSound("");
  EXPECT_TRUE(sound_.Texts("se.").empty());
}

using MenuConfigScreenTest = ConfigRunTest;

// Restore and yes write every default of the page's table; the screen then leaves by cancel (the
// settings from before the screen come back) or OK (the defaults stay and the global data file is
// written). The other page's settings are not the restore's.
TEST_F(MenuConfigScreenTest, RestoreWritesThePagesDefaultsAndCancelOrOkDecideWhetherTheyStay) {
  // The file is removed before each case, so whether it exists reflects only that case's run.
  const std::filesystem::path file = GameFolder() / "save" / "data0000.sav";
  const struct {
    int item;  // 0 options, 1 volume
    bool ok;
  } cases[] = {{0, false}, {0, true}, {1, false}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item == 0 ? "options" : "volume") + (c.ok ? ", OK" : ", cancel"));
    // Something other than the default everywhere (the display mode is what the display has).
    for (const ConfigOptionEntry& e : ConfigOptionTable()) {
      const char* other = e.choices[0].value;
      // The first choice is used unless it is the default, in which case the second is used. This
      // needs every option row to have at least two choices.
      if (std::string(other) == e.defaultValue) other = e.choices[1].value;
      Global()->GetOrCreateString(e.key)->Set(other);
    }
    Global()->GetOrCreateString("/config/screen/screen")->Set("window");
    for (const ConfigVolumeEntry& e : ConfigVolumeTable()) Global()->GetOrCreateLong(e.key.c_str())->Set(-8);
    const Settings before = Read(Global());
    Settings restored = before;
    // Only the restored page's half becomes defaults, and the other half must stay as it was
    // before.
    if (c.item == 0) restored.texts = Defaults().texts;
    else restored.volumes = Defaults().volumes;
    std::filesystem::remove(file);
    Settings afterRestore;
    // The steps are: window button 0 (restore), the dialog's Yes, waiting until the dialog leaves
    // the tree, 3 more frames, a snapshot, and then button 1 for OK or button 2 for cancel.
    const std::vector<Step> steps = {
        Click([this] { return WindowButton(0); }), Click([this] { return Dialog() ? Dialog()->YesButton() : nullptr; }, 20),
        WaitFor([this] { return !DialogInTree(); }), Wait(3), Do([&] { afterRestore = Read(Global()); }),
        Click([this, ok = c.ok] { return WindowButton(ok ? 1 : 2); })};
    const ScreenRun run = RunFromTitle(c.item, steps);
    EXPECT_EQ(run.error, "");
    EXPECT_TRUE(StepsDone()) << "stopped at step " << StepReached();
    EXPECT_EQ(afterRestore, restored);
    EXPECT_EQ(Read(Global()), c.ok ? restored : before);
    EXPECT_EQ(std::filesystem::exists(file), c.ok) << "only OK writes the global data";
  }
  // What OK wrote last reads back: the music at -5.
  Global()->GetOrCreateLong(kMusic)->Set(-1);
  ASSERT_EQ(scenario_->LoadGlobalData(), S_OK);
  EXPECT_EQ(Long(Global(), kMusic), -5);
}

TEST_F(MenuConfigScreenTest, EscapeWithThePopupOpenClosesOnlyThePopup) {
  constexpr char kKey[] = "/config/screen/text_speed";
  Global()->GetOrCreateString(kKey)->Set("high");
  // popupClosedAt is -1 until the pop-up opens, -2 while it is open, and then the frame it closed
  // on. screenGoneAt counts only after that close, so a window that has not been built yet does
  // not count.
  int popupClosedAt = -1, screenGoneAt = -1, frame = 0;
  bool windowAfterPopup = false;
  auto perFrame = [&] {
    ++frame;
    ConfigChoiceRow* row = ChoiceRow(1);
    // The open check runs first on every frame, so the value stays -2 while the pop-up is up and
    // is replaced by a frame number only on the first frame without it.
    if (row && row->Popup()) popupClosedAt = -2;
    if (popupClosedAt == -2 && row && !row->Popup()) popupClosedAt = frame;
    if (popupClosedAt > 0 && screenGoneAt < 0 && !ConfigWindow()) screenGoneAt = frame;
  };
  const std::vector<Step> steps = {
      ScreenUp(), Wait(3), Click([this] { return ChoiceRow(1) ? ChoiceRow(1)->RowButton() : nullptr; }),
      WaitFor([this] { return ChoiceRow(1) && ChoiceRow(1)->PopupStateNow() == ConfigChoiceRow::kOpen; }), Wait(5),
      Key(kEscape), WaitFor([this] { return ChoiceRow(1) && !ChoiceRow(1)->IsBusy(); }), Wait(20),
      Do([&] { windowAfterPopup = ConfigWindow() != nullptr; }), Key(kEscape)};
  const ScreenRun run = RunFromTitle(0, steps, perFrame);
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(StepsDone()) << "stopped at step " << StepReached();
  EXPECT_GT(popupClosedAt, 0) << "the pop-up opened and closed";
  EXPECT_TRUE(windowAfterPopup) << "the first Escape left the screen open";
  // The second Escape comes after Wait(20), which starts only once the row is no longer busy, so
  // the window must vanish more than 20 frames after the close.
  EXPECT_GT(screenGoneAt, popupClosedAt + 20) << "the second Escape closed it";
  EXPECT_EQ(Text(Global(), kKey), "high") << "the cancelled pop-up wrote nothing";
}

TEST_F(MenuConfigScreenTest, AfterASixteenBitRequestTheDisplayRowShowsIt) {
  // The 16-bit mode is requested before the screen opens, and 3 frames pass so that the request
  // applies.
  Display()->RequestMode(800, 600, 16, 1);
  Frames(3);
  std::string shown;
  const std::vector<Step> steps = {ScreenUp(), Wait(3), Do([&] {
                                     ConfigChoiceRow* row = ChoiceRow(0);
                                     shown = row && row->Shown() ? row->Shown()->Text() : "(nothing)";
                                   }),
                                   Key(kEscape)};
  const ScreenRun run = RunFromTitle(0, steps);
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(shown, "フルスクリーンモード(16bit)");
  // Opening the screen also stored "full16" under the display key.
  EXPECT_EQ(Text(Global(), "/config/screen/screen"), "full16");
}

// The two 700 ms fades, measured in frames of the fake clock the way the title's are.
TEST_F(MenuConfigScreenTest, OpensAndClosesWithSevenHundredMsFades) {
  struct Span {
    std::uint32_t from, to;
  };
  std::vector<Span> fades;
  bool running = false;
  auto perFrame = [&] {
    IKSceneFader* fader = Display()->GetSceneFader();
    const bool now = fader->IsBusy() && !fader->IsActive();
    const std::uint32_t t = plat::TimeMs();
    // A span opens on the frame a fade starts running and closes on the frame it stops, both
    // stamped with the fake clock.
    if (now && !running) fades.push_back(Span{t, t});
    if (!now && running) fades.back().to = t;
    running = now;
  };
  const ScreenRun run = RunPage("", {ScreenUp(), Wait(3), Key(kEscape)}, perFrame);
  EXPECT_EQ(run.error, "");
  // The third run reports its frames through onFrame. The hook is cleared afterwards so later runs
  // do not call into this test's captures.
  onFrame = [&](int) { perFrame(); };
  RunScreen([] {
    BeginSceneFade();
    RunCrossFade(160);
    StepFrame();
  }, "");
  onFrame = nullptr;
  ASSERT_EQ(fades.size(), 3u);
  // The cross-fade's known 160 ms gives the measuring overhead. If it spans 176 ms, the overhead
  // is 16, and an opening fade measured at 716 ms counts as 700.
  const std::int32_t overhead = static_cast<std::int32_t>(fades[2].to - fades[2].from) - 160;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::int32_t length = static_cast<std::int32_t>(fades[i].to - fades[i].from) - overhead;
    // Each fade may differ from kConfigFadeMs by at most 16 ms.
    EXPECT_LE(std::abs(length - kConfigFadeMs), 16) << "fade " << i << " lasts " << length << " ms";
  }
}

TEST_F(MenuConfigScreenTest, GoldenFrames) {
  // The pointer moves to (5, 5) and waits 20 frames before each capture, so every golden frame is
  // taken with the pointer at the same spot.
  const std::vector<Step> options = {
      ScreenUp(), MoveTo(5, 5), Wait(20), Do([this] { ExpectFrame("screens/config_options"); }),
      Click([this] { return ChoiceRow(0) ? ChoiceRow(0)->RowButton() : nullptr; }),
      WaitFor([this] { return ChoiceRow(0) && ChoiceRow(0)->PopupStateNow() == ConfigChoiceRow::kOpen; }),
      Wait(20), Do([this] { ExpectFrame("screens/config_popup"); }), Key(kEscape), Wait(10), Key(kEscape)};
  ScreenRun run = RunFromTitle(0, options);
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(StepsDone()) << "stopped at step " << StepReached();
  const std::vector<Step> volume = {ScreenUp(), MoveTo(5, 5), Wait(20),
                                    Do([this] { ExpectFrame("screens/config_volume"); }), Key(kEscape)};
  run = RunFromTitle(1, volume);
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(StepsDone());
}

TEST_F(MenuConfigScreenTest, WithoutItsPicturesThePageStillLaysOutAndLeaves) {
  // With the config and common picture folders gone, both pages must still build, show a window,
  // and leave on Escape without quitting.
  std::filesystem::remove_all(DataFolder("archive/pic") / "parts" / "config");
  std::filesystem::remove_all(DataFolder("archive/pic") / "parts" / "common");
  for (const char* page : {"", "volume"}) {
    SCOPED_TRACE(page);
    bool shown = false;
    const ScreenRun run =
        RunPage(page, {ScreenUp(), Wait(3), Do([&] { shown = ConfigWindow() != nullptr; }), Key(kEscape)});
    EXPECT_EQ(run.error, "");
    EXPECT_FALSE(run.quit);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ConfigWindow(), nullptr);
  }
}

using MenuConfigQuitTest = MenuConfigSliderTest;

// The rows wrote the moved volume at once; the quit must not carry it into the saved global data.
TEST_F(MenuConfigQuitTest, AQuitAfterAMoveLeavesTheSettingsFromBeforeAndPassesOut) {
  Global()->GetOrCreateLong(kMusic)->Set(-10);
  std::int32_t moved = 0;
  std::vector<Step> steps = DragSteps(0, -10, -7);
  steps.push_back(Wait(5));
  steps.push_back(Do([&] { moved = Long(Global(), kMusic); }));
  // The close event stands for the quit. It comes after the moved value has been seen as -7, and
  // the value must still be -10 after the run.
  steps.push_back(Do([] { plat::InjectClose(); }));
  const ScreenRun run = RunPage("volume", steps);
  EXPECT_TRUE(run.quit) << "the quit passes out of the screen";
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(moved, -7);
  EXPECT_EQ(Long(Global(), kMusic), -10);
  // The tree is checked only after one more frame has run.
  Frame();
  EXPECT_EQ(ConfigWindow(), nullptr) << "nothing of the screen stays in the tree";
}

}  // namespace
