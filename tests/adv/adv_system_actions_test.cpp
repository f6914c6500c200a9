// The scene's system actions and its input job: the window hide, mute, automatic reading,
// skipping to the menu, the keys' requests and the music lowered under voices.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/runtime/object/accessors.h"
#include "tests/adv/adv_fixture.h"
#include "tests/support/recording_sound.h"

namespace {

// The values of consecutive runs of equal values.
std::vector<int> Runs(const std::vector<int>& v) {
  std::vector<int> out;
  for (int x : v)
    if (out.empty() || out.back() != x) out.push_back(x);
  return out;
}

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

using AdvSystemActions = AdvPageTest;

TEST_F(AdvSystemActions, WinHideFadesOutWaitsForAPressAndComesBackAsItWas) {
  GiveWindows();
  scene_->BeginRun(scenario_.Get());
  SetStepMs(50);
  menu_->SetVisible(0);  // the menu is not shown: it must stay hidden
  std::vector<int> opacity;
  std::vector<std::uint32_t> times;
  ref_ptr<FrameProbe> probe(new FrameProbe([&] {
    opacity.push_back(window_->GetOpacity());
    times.push_back(plat::TimeMs());
  }));
  Root()->AddChild(probe.Get(), -50);
  scenario_->Request("win_hide", nullptr);
  const std::uint32_t start = plat::TimeMs();
  KeyAt(2500, 13);
  EXPECT_EQ(scene_->WinHide("win_hide", "", scenario_.Get()), 1);
  probe->Detach();

  const std::vector<int> runs = Runs(opacity);
  // Out: 255 (1 - c) with c the cosine ease: 217 at 250 ms, 127 at 500 ms; in: 127 at 500 ms.
  const auto zero = std::find(runs.begin(), runs.end(), 0);
  ASSERT_NE(zero, runs.end());
  const std::vector<int> out(runs.begin(), zero), in(zero, runs.end());
  EXPECT_TRUE(Contains(out, 217));
  EXPECT_TRUE(Contains(out, 127));
  EXPECT_TRUE(Contains(in, 127));
  EXPECT_TRUE(std::is_sorted(in.begin(), in.end()));
  // The window came back only after the press.
  std::uint32_t back = 0;
  for (std::size_t i = 1; i < opacity.size(); ++i)
    if (opacity[i - 1] == 0 && opacity[i] != 0) back = times[i];
  EXPECT_GE(back - start, 2500u);
  EXPECT_EQ(window_->IsVisible(), 1);
  EXPECT_EQ(menu_->IsVisible(), 0);
  EXPECT_EQ(window_->GetOpacity(), 255);
  EXPECT_EQ(scenario_->GetPendingRequest(), nullptr);
}

TEST_F(AdvSystemActions, MuteTogglesAnyValueToZeroAndZeroToOne) {
  scene_->BeginRun(scenario_.Get());
  IKCDBNode* config = scenario_->GetGlobalCDB();
  config->GetOrCreateLong("/config/volume/mute")->Set(5);
  EXPECT_EQ(scene_->Mute("mute", "", scenario_.Get()), 1);
  EXPECT_EQ(CdbLong(config, "/config/volume/mute", -1), 0);
  scene_->Mute("mute", "", scenario_.Get());
  EXPECT_EQ(CdbLong(config, "/config/volume/mute", -1), 1);
}

TEST_F(AdvSystemActions, AutoplayTwiceOnAWaitPageSetsThenClearsTheTextLengthWait) {
  scene_->BeginRun(scenario_.Get());
  IKCDBNode* page = scenario_->GetPageNode();
  page->GetOrCreateString("page_setting/page_skip/pageflag")->Set("w");
  page->GetOrCreateString("text/text")->Set("待つ頁");
  scene_->SetPageEndMode(page);
  ASSERT_EQ(scene_->EndMode().automaticWait, 700);
  system_->GetOrCreateLong("avg/auto_play/enable")->Set(1);
  EXPECT_EQ(scene_->AutoPlay("autoplay", "", scenario_.Get()), 1);
  EXPECT_EQ(CdbLong(system_.Get(), "avg/auto_play/state"), 1);
  EXPECT_EQ(scene_->EndMode().automaticWait, scene_->GetAutoPlayWait("待つ頁"));
  scene_->AutoPlay("autoplay", "", scenario_.Get());
  EXPECT_EQ(CdbLong(system_.Get(), "avg/auto_play/state"), 0);
  // The page's own 700 ms are lost.
  EXPECT_EQ(scene_->EndMode().automaticWait, 0);
  // Not enabled: nothing starts.
  system_->GetOrCreateLong("avg/auto_play/enable")->Set(0);
  scene_->AutoPlay("autoplay", "", scenario_.Get());
  EXPECT_EQ(CdbLong(system_.Get(), "avg/auto_play/state"), 0);
}

TEST_F(AdvSystemActions, QuitStopsAndSkipToMenuStartsOnlyWhenEnabled) {
  scene_->BeginRun(scenario_.Get());
  EXPECT_EQ(scene_->Quit("quit", "", scenario_.Get()), 2);
  system_->GetOrCreateLong("avg/skip_to_menu/enable")->Set(0);
  scene_->SkipToMenu("skip_to_menu", "", scenario_.Get());
  EXPECT_EQ(CdbLong(system_.Get(), "avg/skip_to_menu/state"), 0);
  system_->GetOrCreateLong("avg/skip_to_menu/enable")->Set(1);
  EXPECT_EQ(scene_->SkipToMenu("skip_to_menu", "", scenario_.Get()), 1);
  EXPECT_EQ(CdbLong(system_.Get(), "avg/skip_to_menu/state"), 1);
}

TEST_F(AdvSystemActions, KeysPostTheirRequestsFirstInListOrder) {
  scene_->BeginRun(scenario_.Get());
  struct Case {
    int vk;
    const char* request;
  };
  // Space hides the window, P reads automatically, Page Down opens the history; Esc and the
  // numpad minus are the system menu's (the game registers it); S and L are the developer's
  // save and load, posted although no scene registers them.
  const Case cases[] = {{32, "win_hide"}, {80, "autoplay"}, {34, "history"}, {27, "system"},
                        {109, "system"},  {0x53, "savetest"}, {0x4C, "loadtest"}};
  for (const Case& c : cases) {
    scenario_->ClearPendingRequest();
    KeyAt(0, c.vk);
    Frames(4);
    const char* pending = scenario_->GetPendingRequest();
    EXPECT_STREQ(pending ? pending : "(none)", c.request) << c.vk;
  }
  // Numpad plus is both the system menu and the window hide: the system menu comes first.
  scenario_->ClearPendingRequest();
  KeyAt(0, 107);
  Frames(4);
  EXPECT_STREQ(scenario_->GetPendingRequest(), "system");
}

TEST_F(AdvSystemActions, DeveloperSaveAndLoadAreBuiltButNeverRegistered) {
  scene_->BeginRun(scenario_.Get());
  // The S key's request finds no handler while a run takes requests: nothing is written.
  scenario_->Request("savetest", nullptr);
  EXPECT_EQ(scenario_->ProcessRequest(), 1);  // outside a run nothing is taken
  EXPECT_FALSE(std::filesystem::exists("savetest.dat"));
  // Called directly they work; with no file to load the load goes on.
  EXPECT_EQ(scene_->LoadTest("loadtest", "", scenario_.Get()), 1);
  EXPECT_FALSE(scenario_->HasPendingLoad());
}

TEST_F(AdvSystemActions, AnyKeyCancelsSkippingToTheMenuAndTabDoesNotRestartIt) {
  scene_->BeginRun(scenario_.Get());
  system_->GetOrCreateLong("avg/skip_to_menu/enable")->Set(1);
  system_->GetOrCreateLong("avg/skip_to_menu/state")->Set(1);
  KeyAt(0, 9);  // Tab
  Frames(4);
  EXPECT_EQ(CdbLong(system_.Get(), "avg/skip_to_menu/state", -1), 0);
  const char* pending = scenario_->GetPendingRequest();
  EXPECT_TRUE(!pending || std::string(pending) != "skip_to_menu");
  // Not skipping: Tab asks for it.
  KeyAt(0, 9);
  Frames(4);
  pending = scenario_->GetPendingRequest();
  EXPECT_STREQ(pending ? pending : "(none)", "skip_to_menu");
}

TEST_F(AdvSystemActions, MusicIsLoweredTenDecibelsUnderAVoiceAndRisesAfterIt) {
  RecordingSound sound;
  sound.Install();
  scene_->BeginRun(scenario_.Get());
  SetStepMs(50);
  IKCDBNode* config = scenario_->GetGlobalCDB();
  config->GetOrCreateString("config/avg/music_over_voice")->Set("down");
  config->GetOrCreateLong("/config/volume/bgm")->Set(-2);  // the system job's level: -200
  Frames(2, 50);
  sound.Clear();
  scene_->Voices()->Play("planes_v01.wav", "", 0);
  scene_->Voices()->Start();
  std::vector<int> states;
  ref_ptr<FrameProbe> probe(new FrameProbe([&] { states.push_back(scene_->InputJob()->DuckState()); }));
  Root()->AddChild(probe.Get(), 50);
  Frames(20, 50);
  // Each frame the system job sets -200 and the input job then its own level; the second wins.
  std::vector<std::string> levels = sound.Texts("music.SetLevel");
  std::vector<int> ducked;
  for (const std::string& l : levels)
    if (l != "music.SetLevel -200") ducked.push_back(std::stoi(l.substr(15)));
  // t = 350 ms into the lowering: saved - 500.
  EXPECT_TRUE(Contains(ducked, -700));
  EXPECT_EQ(ducked.back(), -1200);
  EXPECT_EQ(states.back(), AdvInputJob::kMusicLow);
  scene_->Voices()->StopAll(0);
  sound.Clear();
  Frames(20, 50);
  EXPECT_EQ(sound.Texts("music.SetLevel").back(), "music.SetLevel -200");
  EXPECT_EQ(scene_->InputJob()->DuckState(), AdvInputJob::kMusicFull);

  // "disable" never lowers.
  config->GetOrCreateString("config/avg/music_over_voice")->Set("disable");
  scene_->Voices()->Play("planes_v01.wav", "", 0);
  scene_->Voices()->Start();
  sound.Clear();
  Frames(10, 50);
  for (const std::string& l : sound.Texts("music.SetLevel")) EXPECT_EQ(l, "music.SetLevel -200");
  probe->Detach();
}
