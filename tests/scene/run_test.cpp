// The real interpreter plays the sample label "planes" through PlanesScene, driven by the probe's
// input script: the change masks and the page transcript, a golden frame of every page and one
// 300 ms into a cross-fade, the voice levels, and under SDL's disk driver the voices as played.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/shell/frame_helpers.h"
#include "tests/scene/adv_run.h"
#include "tests/support/engine_test.h"
#include "tests/support/recording_sound.h"

namespace {

// Pages of the label after its redraw: rows 2 to 14 of planes.csv.
constexpr int kPages = 13;

void SetSpeakerVolumes(IKScenario* scenario) {
  IKCDBNode* config = scenario->GetGlobalCDB();
  ASSERT_TRUE(config);
  config->GetOrCreateLong("config/volume/voice")->Set(0);
  config->GetOrCreateLong("config/volume/name/jorin")->Set(-4);
  config->GetOrCreateLong("config/volume/name/ravela")->Set(0);
}

std::string PageName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d", n);
  return name;
}

}  // namespace

using AdvRun = AdvRunTest;

TEST_F(AdvRun, PlanesLabelShowsEveryPlaneChangeAndSpeaksAtEachSpeakersLevel) {
  RecordingSound sound;
  sound.Install();
  SetSpeakerVolumes(scenario_.Get());
  TempDir shots;
  ASSERT_EQ(Run("planes", EveryPage(kPages, true), shots.str()), "");
  // The run's redraw (nothing changes); bg (after the redraw's empty stand slots); jorin; ravela
  // beside her; slot 5 only; the CG; bg after the CG; sepia twice; the voices, each single one
  // followed by a quiet page.
  EXPECT_EQ(scene_->masks,
            (std::vector<std::int32_t>{0x0, 0x6, 0x4, 0x4, 0x4, 0x1, 0x3, 0x10, 0x0, 0x14, 0x0, 0x4, 0x0, 0x4}));
  const std::vector<std::string> transcript = probe_->Transcript();
  ASSERT_EQ(transcript.size(), static_cast<std::size_t>(kPages));
  EXPECT_EQ(transcript.front(), "01 planes:2 mask 0x6");
  EXPECT_EQ(transcript[5], "06 planes:7 mask 0x3");
  EXPECT_EQ(transcript.back(), "13 planes:14 mask 0x4");
  IKCDBDataLong* seen = GetLongData(scenario_->GetGlobalCDB(), "/cg/1");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->Get(), 1);
  // Pages without a voice leave the device at 0; the voiced pages give jorin 4 steps less: jorin,
  // a quiet page, ravela, a quiet page, both.
  std::vector<std::string> levels = sound.Texts("voice.SetLevel");
  ASSERT_GE(levels.size(), 6u);
  const std::vector<std::string> voiced(levels.end() - 6, levels.end());
  EXPECT_EQ(voiced, (std::vector<std::string>{"voice.SetLevel -800", "voice.SetLevel 0", "voice.SetLevel 0",
                                              "voice.SetLevel 0", "voice.SetLevel -800", "voice.SetLevel 0"}));
  levels.resize(levels.size() - 6);
  for (const std::string& level : levels) EXPECT_EQ(level, "voice.SetLevel 0");
  EXPECT_EQ(sound.Texts("voice.Stop").front(), "voice.Stop 300");
  // Each page as the reader sees it once its pictures are still.
  for (int n = 1; n <= kPages; ++n) {
    SCOPED_TRACE(n);
    ExpectPng((shots.path() / (PageName(n) + ".png")).string(), "adv/planes/" + PageName(n));
  }
}

TEST_F(AdvRun, ACrossFadeDuringTheRunBlendsTheOldAndTheNewPicture) {
  RecordingSound sound;
  sound.Install();
  scene_->fadeMs = 1000;
  TempDir shots;
  // The CG comes over the background on page 5: a shot 300 ms into it.
  std::string script;
  for (int n = 1; n <= kPages; ++n) {
    script += "at-page " + std::to_string(n) + "\n";
    if (n == 5) script += "wait 300\nshot fade\n";
    script += "when-idle\nclick 400 300\n";
  }
  ASSERT_EQ(Run("planes", script, shots.str()), "");
  EXPECT_EQ(scene_->masks[5], 0x1);
  ExpectPng((shots.path() / "fade.png").string(), "adv/planes/cg_fade_300ms");
}
