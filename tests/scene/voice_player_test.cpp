// The voice player: levels from the voice, speaker and page volumes (64-bit, clamped), the split
// at "＠", and the calls it makes on the sound module's voices.
#include <gtest/gtest.h>

#include "adv/scene/voice_player.h"
#include "tests/scene/scene_fixture.h"
#include "tests/support/recording_sound.h"

// Each row gives the inputs and the expected level; the offsets of 300000 and -300000 check the
// clamp, which keeps these results between 0 and -10000.
TEST(AdvVoiceLevel, LevelsFromVolumesAndTheClampedOffset) {
  const struct {
    std::int32_t voice;
    bool hasSpeaker;
    std::int32_t speaker;
    std::int32_t offset;
    std::int32_t level;
  } rows[] = {
      {0, true, 0, 0, 0},          {-10, true, 0, 0, -5000},    {-10, true, -10, 0, -7500},
      {0, true, 0, -10000, -10000}, {3, true, 0, 0, 0},          {-4, false, 0, 0, -800},
      {0, true, -4, -1000, -1720}, {0, false, 0, 300000, 0},    {0, true, 0, 5000, 0},
      {-10, true, -10, -300000, -10000}, {-20, true, -20, 0, -7500},
  };
  for (const auto& r : rows) {
    // Labels a failing row with its voice, speaker and offset so the loop's failures can be told
    // apart.
    SCOPED_TRACE(std::to_string(r.voice) + " " + std::to_string(r.speaker) + " " + std::to_string(r.offset));
    // A row without a speaker passes null rather than a volume of 0.
    EXPECT_EQ(VoicePlayer::Level(r.voice, r.hasSpeaker ? &r.speaker : nullptr, r.offset), r.level);
  }
}

TEST(AdvVoiceSplit, SplitsAtTheFullWidthAtWalkingDoubleByteCharacters) {
  using V = std::vector<std::string>;
  // Empty input still yields one empty piece, and two separators in a row yield an empty piece
  // between them.
  EXPECT_EQ(SplitAtFullWidthAt(""), V{""});
  EXPECT_EQ(SplitAtFullWidthAt("a.wav＠b.wav"), (V{"a.wav", "b.wav"}));
  EXPECT_EQ(SplitAtFullWidthAt("a＠＠b"), (V{"a", "", "b"}));
  // The trail byte 0x97 after another lead byte is not a separator.
  EXPECT_EQ(SplitAtFullWidthAt("\x82\x97\x81"), V{"\x82\x97\x81"});
}

class AdvVoice : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The recording sound is installed after the scene exists, so every voice call the test makes
    // is recorded.
    sound_.Install();
  }
  RecordingSound sound_;
};

TEST_F(AdvVoice, EachVoiceOpensWithItsSpeakersLevelAndStopsWithTheFade) {
  global_->GetOrCreateLong("config/volume/voice")->Set(0);
  global_->GetOrCreateLong("config/volume/name/jorin")->Set(-4);
  global_->GetOrCreateString("config/volume/name/ravela")->Set("loud");  // not a Long: the others' volume
  global_->GetOrCreateLong("config/volume/name/その他")->Set(-2);
  VoicePlayer* voices = scene_->Voices();
  ASSERT_TRUE(voices);
  // Three files but two names: j.wav takes jorin's -4 (level -800), r.wav takes the "その他" volume
  // -2 (level -200) because ravela's entry is a string, and x.wav with no name is opened at level
  // 0.
  voices->Play("j.wav＠r.wav＠x.wav", "jorin＠ravela", 0);
  EXPECT_EQ(voices->Count(), 3u);
  EXPECT_EQ(sound_.Texts("voice."), (std::vector<std::string>{
                                        "voice.Open voice/j.wav 0", "voice.SetLevel -800",
                                        "voice.Open voice/r.wav 0", "voice.SetLevel -200",
                                        "voice.Open voice/x.wav 0", "voice.SetLevel 0"}));
  // Play only opens and sets levels; nothing plays until Start.
  EXPECT_FALSE(voices->IsPlaying());
  voices->Start();
  EXPECT_TRUE(voices->IsPlaying());
  sound_.Clear();
  voices->StopAll(300);
  EXPECT_EQ(voices->Count(), 0u);
  EXPECT_EQ(sound_.Texts("voice."), (std::vector<std::string>{"voice.Stop 300", "voice.Close", "voice.Stop 300",
                                                               "voice.Close", "voice.Stop 300", "voice.Close"}));
  sound_.Clear();
  // With no voices left, a second StopAll makes no sound calls at all.
  voices->StopAll(0);
  EXPECT_TRUE(sound_.Texts().empty());
}

TEST_F(AdvVoice, MoreThanSixteenVoicesAreCutAndNoDeviceMeansSilence) {
  std::string many;
  // Builds "0.wav＠1.wav＠…＠19.wav", twenty files, four past the limit.
  for (int i = 0; i < 20; ++i) many += (i ? "＠" : "") + std::to_string(i) + ".wav";
  // The log is cleared so the search below sees only this Play's messages.
  debug_.clear();
  scene_->Voices()->Play(many.c_str(), "", 0);
  EXPECT_EQ(scene_->Voices()->Count(), 16u);
  EXPECT_NE(debug_.find("[voice] more than 16 voices"), std::string::npos);
  // With the device gone, Play opens nothing and Start cannot make anything play.
  sound_.Uninstall();
  scene_->Voices()->Play("a.wav", "", 0);
  EXPECT_EQ(scene_->Voices()->Count(), 0u);
  scene_->Voices()->Start();
  EXPECT_FALSE(scene_->Voices()->IsPlaying());
}
