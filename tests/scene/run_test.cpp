// The real interpreter plays the sample label "planes" through PlanesScene.
#include <gtest/gtest.h>

#include "game/shell/frame_helpers.h"
#include "tests/scene/adv_run.h"
#include "tests/support/recording_sound.h"

using AdvRun = AdvRunTest;

TEST_F(AdvRun, PlanesLabelShowsEveryPlaneChangeAndSpeaksAtEachSpeakersLevel) {
  RecordingSound sound;
  sound.Install();
  IKCDBNode* config = scenario_->GetGlobalCDB();
  ASSERT_TRUE(config);
  config->GetOrCreateLong("config/volume/voice")->Set(0);
  config->GetOrCreateLong("config/volume/name/jorin")->Set(-4);
  config->GetOrCreateLong("config/volume/name/ravela")->Set(0);
  const HRESULT result = Run("planes");
  ASSERT_EQ(result, S_OK);
  // The run's redraw (nothing changes); bg (after the redraw's empty stand slots); jorin; ravela
  // beside her; slot 5 only; the CG; bg after the CG; sepia twice; the voices.
  EXPECT_EQ(scene_->masks, (std::vector<std::int32_t>{0x0, 0x6, 0x4, 0x4, 0x4, 0x1, 0x3, 0x10, 0x0, 0x14, 0x4, 0x4}));
  IKCDBDataLong* seen = GetLongData(scenario_->GetGlobalCDB(), "/cg/1");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->Get(), 1);
  // Pages without a voice leave the device at 0; the voiced pages give jorin 4 steps less.
  std::vector<std::string> levels = sound.Texts("voice.SetLevel");
  ASSERT_GE(levels.size(), 4u);
  const std::vector<std::string> voiced(levels.end() - 4, levels.end());
  EXPECT_EQ(voiced, (std::vector<std::string>{"voice.SetLevel -800", "voice.SetLevel 0", "voice.SetLevel -800",
                                              "voice.SetLevel 0"}));
  levels.resize(levels.size() - 4);
  for (const std::string& level : levels) EXPECT_EQ(level, "voice.SetLevel 0");
  EXPECT_EQ(sound.Texts("voice.Stop").front(), "voice.Stop 300");
}
