// The mixer and the level arithmetic, with no audio device: every sample is rendered by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/interfaces/sound.h"
#include "modules/sound/sound_level.h"
#include "modules/sound/sound_mixer.h"
#include "modules/sound/sound_ring.h"

using namespace sound;

namespace {

// A DC sample of 16384 at unit gain mixes to 16384 / 32768 = 0.5.
constexpr float kHalf = 16384.0f / 32768.0f;

// Interleaved stereo: frames * 2 samples, all equal to v.
std::shared_ptr<std::vector<std::int16_t>> DcClip(std::uint32_t frames, std::int16_t v = 16384) {
  return std::make_shared<std::vector<std::int16_t>>(static_cast<std::size_t>(frames) * 2, v);
}

// count is in frames (samples / 2); keep holds the clip so the mixer's pointer into it stays valid
// after the caller lets go.
VoiceStart ClipStart(const std::shared_ptr<std::vector<std::int16_t>>& clip, bool loop = false) {
  VoiceStart s;
  s.frames = clip->data();
  s.count = static_cast<std::uint32_t>(clip->size() / 2);
  s.loop = loop;
  s.keep = clip;
  return s;
}

// Output is interleaved left/right, so even indices are left samples.
std::vector<float> Render(SoundMixer& m, std::uint32_t frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  m.Render(out.data(), frames);
  return out;
}

}  // namespace

// Worked case: -600 gives 10^(-600/2000) = 10^-0.3 = 0.501187; levels above 0 give 1.0 and -10000
// or below give 0.
TEST(SoundLevelTest, GainOfLevelsIsTenToTheLevelOver2000AndClamped) {
  struct Case {
    int level;
    double gain;
  };
  const Case cases[] = {
      {0, 1.0},          {-600, 0.501187},  // a voice at -6 dB
      {-1000, 0.316228},                    // ducking: -10 dB
      {-3000, 0.031623},                    // the effects' fade floor
      {-10000, 0.0},     {-12000, 0.0},      // exact silence, also below the range
      {500, 1.0},                           // no boost above full
  };
  for (const Case& c : cases) EXPECT_NEAR(LevelGain(c.level), c.gain, 1e-6) << c.level;
  // Checked exactly, not near: the floor must be true silence.
  EXPECT_EQ(LevelGain(-10000), 0.0f);
}

// Positive steps give 0, and -12 gives the same -5000 as -10.
TEST(SoundLevelTest, ConfiguredVolumeStepsBecomeLevels) {
  const int cases[][2] = {{0, 0}, {-4, -800}, {-10, -5000}, {3, 0}, {-12, -5000}};
  for (const auto& c : cases) EXPECT_EQ(KivoVolumeStepLevel(c[0]), c[1]) << c[0];
}

TEST(SoundMixerTest, FadeIsLinearToTheSampleAndEndsTheVoice) {
  SoundMixer m;
  auto clip = DcClip(48000);
  const SoundMixer::VoiceId id = m.Start(ClipStart(clip));
  const std::int64_t n = MsToFrames(100);
  // Fades to 0 over n frames; the last argument makes the voice end when the fade finishes.
  m.Fade(id, 0.0f, n, true);
  // The 100 extra frames show what follows the fade's end.
  std::vector<float> out = Render(m, static_cast<std::uint32_t>(n + 100));
  EXPECT_FLOAT_EQ(out[0], kHalf);
  // Gain falls linearly as 1 - k / n, so frame n / 2 is at half and frame n - 1 at 1 / n of full.
  EXPECT_NEAR(out[static_cast<std::size_t>(n / 2) * 2], kHalf * 0.5f, 1e-5);
  EXPECT_NEAR(out[static_cast<std::size_t>(n - 1) * 2], kHalf / static_cast<float>(n), 1e-5);
  for (std::int64_t i = n; i < n + 100; ++i) ASSERT_EQ(out[static_cast<std::size_t>(i) * 2], 0.0f) << i;
  EXPECT_FALSE(m.Alive(id));
}

TEST(SoundMixerTest, FadeInStartsSilentAndLevelsGlideOverFiveMs) {
  SoundMixer m;
  auto clip = DcClip(48000);
  VoiceStart s = ClipStart(clip);
  // Gain rises from 0 at frame 0 to half at frame 240 and full by frame 480.
  s.fadeInFrames = 480;
  const SoundMixer::VoiceId id = m.Start(s);
  std::vector<float> out = Render(m, 1000);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_NEAR(out[240 * 2], kHalf * 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(out[600 * 2], kHalf);
  // The change glides over kGlideFrames instead of jumping; this render continues from frame 1000.
  m.SetGain(id, 0.0f);
  out = Render(m, 1000);
  EXPECT_NEAR(out[kGlideFrames / 2 * 2], kHalf * 0.5f, 1e-4);  // half way down the glide
  EXPECT_EQ(out[kGlideFrames * 2], 0.0f);
}

TEST(SoundMixerTest, LoopSeamRepeatsTheClipExactly) {
  SoundMixer m;
  auto clip = std::make_shared<std::vector<std::int16_t>>();
  // Left channel of frame i is i * 100 (at most 29900), right is 0.
  for (int i = 0; i < 300; ++i) clip->insert(clip->end(), {static_cast<std::int16_t>(i * 100), 0});
  m.Start(ClipStart(clip, true));
  std::vector<float> out = Render(m, 1000);
  // Frame i must equal frame i % 300: frame 300 is 0 again and frame 299 is 29900 / 32768, with no
  // gap or repeated frame at the seam.
  for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[i * 2], static_cast<float>((i % 300) * 100) / 32768.0f) << i;
}

TEST(SoundMixerTest, IdsAreNeverReusedSoAStaleCutSparesANewVoice) {
  SoundMixer m;
  auto clip = DcClip(10);
  SoundMixer::VoiceId first = m.Start(ClipStart(clip));
  // Each 10-frame voice ends inside the 20-frame render and Reap drops it, so 1000 ids come and
  // go.
  for (int i = 0; i < 1000; ++i) {
    Render(m, 20);
    m.Reap();
    m.Start(ClipStart(clip));
  }
  auto longer = DcClip(1000);
  const SoundMixer::VoiceId fresh = m.Start(ClipStart(longer));
  // first is long gone; cutting it must leave the new voice playing.
  m.Cut(first);
  EXPECT_TRUE(m.Alive(fresh));
  EXPECT_NE(fresh, first);
}

TEST(SoundMixerTest, KeptDataLivesUntilReapAfterTheVoiceEnds) {
  SoundMixer m;
  std::weak_ptr<std::vector<std::int16_t>> watch;
  {
    auto clip = DcClip(100);
    watch = clip;
    m.Start(ClipStart(clip));
  }
  EXPECT_FALSE(watch.expired());  // the owner let go: the mixer still plays it
  // Only half of the 100 frames are played, so Reap keeps the voice.
  Render(m, 50);
  m.Reap();
  EXPECT_FALSE(watch.expired());
  // The voice has now ended, yet its clip is held until the next Reap.
  Render(m, 100);
  EXPECT_FALSE(watch.expired());  // the audio side never frees
  m.Reap();
  EXPECT_TRUE(watch.expired());
}

TEST(SoundMixerTest, AnEmptyRingPlaysSilenceAndCountsAnUnderrun) {
  SoundMixer m;
  auto ring = std::make_shared<SoundRing>(1000);
  std::vector<std::int16_t> frames(200, 16384);
  // Writes 100 stereo frames (200 samples).
  ring->Write(frames.data(), 100);
  VoiceStart s;
  s.ring = ring.get();
  s.keep = ring;
  const SoundMixer::VoiceId id = m.Start(s);
  std::vector<float> out = Render(m, 300);
  EXPECT_FLOAT_EQ(out[99 * 2], kHalf);
  for (int i = 100; i < 300; ++i) ASSERT_EQ(out[i * 2], 0.0f);
  // The 200 silent frames count as one underrun for the render.
  EXPECT_EQ(ring->TakeUnderruns(), 1u);
  EXPECT_TRUE(m.Alive(id));  // still waiting for data
  // Once the ring is marked ended, the next render ends the voice without counting another
  // underrun.
  ring->MarkEnded();
  Render(m, 10);
  EXPECT_FALSE(m.Alive(id));
  EXPECT_EQ(ring->TakeUnderruns(), 0u);
}

TEST(SoundMixerTest, DelayedStartIsSilentThenExact) {
  SoundMixer m;
  auto clip = DcClip(100);
  VoiceStart s = ClipStart(clip);
  // Frames 0 to 1499 are silent, the 100 clip frames fill 1500 to 1599, and silence follows since
  // the voice does not loop.
  s.delayFrames = 1500;
  const SoundMixer::VoiceId id = m.Start(s);
  EXPECT_TRUE(m.Alive(id));
  std::vector<float> out = Render(m, 2000);
  EXPECT_EQ(out[1499 * 2], 0.0f);
  EXPECT_FLOAT_EQ(out[1500 * 2], kHalf);
  EXPECT_FLOAT_EQ(out[1599 * 2], kHalf);
  EXPECT_EQ(out[1600 * 2], 0.0f);
}
