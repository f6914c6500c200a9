// The managers and voice objects over a device without output: latching, handles, fades that
// outlive their owners, music replacement and streaming, and refused files.
#include <gtest/gtest.h>

#include "modules/sound/sound_level.h"
#include "modules/sound/wav_reader.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/wav_file.h"

namespace {

// A Dc source without a value renders at this level at full gain, as the tests below read it.
constexpr float kHalf = 0.5f;

// Output is interleaved stereo, two floats per frame, so frame n's left sample is at index 2n.
float Left(const std::vector<float>& out, std::size_t frame) { return out[frame * 2]; }

}  // namespace

// The first handle is 1. Play and SetSoundLevel reach the mixer only at Update, yet IsPlaying is
// already true; once started, the very first sample carries the -3000 level, with no ramp.
TEST_F(SoundTest, EffectStartAndLevelOfOneFrameSoundTogetherFromTheFirstSample) {
  Put("se/a.wav", Dc(4800));
  std::int32_t h = 0;
  ASSERT_EQ(se_->Play("se/a.wav", 0, &h), S_OK);
  EXPECT_EQ(h, 1);
  se_->SetSoundLevel(h, -3000);
  EXPECT_TRUE(se_->IsPlaying(h));  // before anything rendered
  EXPECT_EQ(Left(Render(100), 0), 0.0f);  // latched: nothing until Update
  Update();
  std::vector<float> out = Render(100);
  EXPECT_NEAR(Left(out, 0), kHalf * sound::LevelGain(-3000), 1e-6);
}

// Both -10000 writes are replaced before any Update, so the output never dips. After Update the
// -600 level is reached by a glide: below full but above the target at frame 120, and settled by
// frame 500.
TEST_F(SoundTest, LevelsLatchUntilUpdateAndTheLastWriteWins) {
  Put("se/a.wav", Dc(48000));
  std::int32_t h = 0;
  se_->Play("se/a.wav", 1, &h);
  Update();
  Render(10);
  se_->SetLevel(-10000);  // never heard: a later write of the same frame replaces it
  se_->SetSoundLevel(h, -10000);
  EXPECT_FLOAT_EQ(Left(Render(10), 9), kHalf);
  se_->SetLevel(-600);
  se_->SetSoundLevel(h, 0);
  EXPECT_EQ(se_->GetLevel(), -600);
  EXPECT_FLOAT_EQ(Left(Render(10), 9), kHalf);
  Update();
  std::vector<float> out = Render(1000);
  EXPECT_FLOAT_EQ(Left(out, 0), kHalf);  // glides from the level last heard, never through silence
  EXPECT_LT(Left(out, 120), kHalf);
  EXPECT_GT(Left(out, 120), kHalf * sound::LevelGain(-600));
  EXPECT_NEAR(Left(out, 500), kHalf * sound::LevelGain(-600), 1e-5);
}

// The write is clamped to -10000, as the read-back shows, but nothing changes in the output until
// the next Update.
TEST_F(SoundTest, MasterLevelCommitsAtTheNextManagerUpdate) {
  Put("se/a.wav", Dc(48000));
  se_->Play("se/a.wav", 1, nullptr);
  Update();
  device_->SetMasterLevel(-12000);
  EXPECT_EQ(device_->GetMasterLevel(), -10000);
  EXPECT_FLOAT_EQ(Left(Render(10), 5), kHalf);
  Update();
  EXPECT_EQ(Left(Render(1000), 500), 0.0f);
}

// 1001 plays give handles 1 to 1001. Stops with the first handle, a used mid-range one, -1 and one
// never given must all leave the new long sound playing at full level.
TEST_F(SoundTest, HandlesAreNeverReusedSoAStaleStopSparesANewSound) {
  Put("se/short.wav", Dc(10));
  Put("se/long.wav", Dc(48000));
  std::int32_t first = 0;
  se_->Play("se/short.wav", 0, &first);
  Update();
  std::int32_t h = 0;
  for (int i = 0; i < 1000; ++i) {
    se_->Play("se/short.wav", 0, &h);
    Update();
    Render(20);
  }
  Update();
  EXPECT_EQ(h, 1001);
  EXPECT_FALSE(se_->IsPlaying(first));
  std::int32_t fresh = 0;
  se_->Play("se/long.wav", 0, &fresh);
  Update();
  for (std::int32_t stale : {first, 500, -1, 99999}) se_->Stop(stale);
  Update();
  EXPECT_TRUE(se_->IsPlaying(fresh));
  EXPECT_FLOAT_EQ(Left(Render(10), 5), kHalf);
}

// A 100-frame file: after 99 rendered frames both the effect and the voice still play; two more
// frames pass their end.
TEST_F(SoundTest, IsPlayingFromTheCallUntilTheDataEnds) {
  Put("se/a.wav", Dc(100));
  Put("voice/v.wav", Dc(100));
  std::int32_t h = 0;
  se_->Play("se/a.wav", 0, &h);
  IKPcmSound* raw = nullptr;
  ASSERT_EQ(device_->CreateSound(&raw), S_OK);
  ref_ptr<IKPcmSound> voice(raw);
  raw->Release();
  ASSERT_EQ(voice->Open("voice/v.wav", 0), S_OK);
  voice->Play(0);
  EXPECT_TRUE(se_->IsPlaying(h));
  EXPECT_TRUE(voice->IsPlaying());
  Update();
  Render(99);
  EXPECT_TRUE(se_->IsPlaying(h));
  EXPECT_TRUE(voice->IsPlaying());
  Render(2);
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_FALSE(se_->IsPlaying(h));
}

// Stop(300) followed by Close and Release: the fade still plays from the -600 level, is at half at
// n/2, is silent past n, and afterwards the mixer has no voice left.
TEST_F(SoundTest, VoiceFadeOutlivesCloseAndRelease) {
  Put("voice/v.wav", Dc(48000));
  IKPcmSound* voice = nullptr;
  ASSERT_EQ(device_->CreateSound(&voice), S_OK);
  voice->Open("voice/v.wav", 0);
  voice->SetLevel(-600);
  voice->Play(0);
  Update();
  voice->Stop(300);
  voice->Close();
  voice->Release();
  Update();  // reaping must not take the fading voice
  // At 48 frames per ms, as the 10 ms to frame 480 start below shows, n is 14400.
  const std::size_t n = static_cast<std::size_t>(sound::MsToFrames(300));
  std::vector<float> out = Render(n + 10);
  const float start = kHalf * sound::LevelGain(-600);
  EXPECT_NEAR(Left(out, 0), start, 1e-5);
  EXPECT_NEAR(Left(out, n / 2), start * 0.5f, 1e-4);
  EXPECT_EQ(Left(out, n + 5), 0.0f);
  EXPECT_EQ(device_->Mixer().ActiveVoices(), 0);
}

// StopAll empties the cache at once, but the effect fades over 50 ms (2400 frames, half level at
// 1200). It still counts as playing until the first Update after the fade.
TEST_F(SoundTest, StopAllFadesEffectsOutInFiftyMsAndEmptiesTheCache) {
  Put("se/a.wav", Dc(48000));
  std::int32_t h = 0;
  se_->Play("se/a.wav", 1, &h);
  Update();
  EXPECT_GT(se_->CachedBytes(), 0u);
  se_->StopAll();
  EXPECT_EQ(se_->CachedBytes(), 0u);
  Update();
  EXPECT_TRUE(se_->IsPlaying(h));
  std::vector<float> out = Render(2400 + 10);
  EXPECT_NEAR(Left(out, 1200), kHalf * 0.5f, 1e-4);
  EXPECT_EQ(Left(out, 2405), 0.0f);
  Update();
  EXPECT_FALSE(se_->IsPlaying(h));
}

// The preload in slot 0 stays resident through StopAll. Slot 7 holds nothing, so its play fails
// and sets the handle to -1.
TEST_F(SoundTest, PreloadedEffectsPlayById) {
  Put("se/a.wav", Dc(1000));
  ASSERT_EQ(se_->Preload(0, "se/a.wav", 1), S_OK);
  se_->StopAll();  // a resident preload survives the cache's emptying
  std::int32_t h = 0;
  ASSERT_EQ(se_->PlayPreloaded(0, 0, &h), S_OK);
  Update();
  EXPECT_FLOAT_EQ(Left(Render(10), 5), kHalf);
  EXPECT_EQ(se_->PlayPreloaded(7, 0, &h), E_FAIL);
  EXPECT_EQ(h, -1);
}

// The replacing Play fades a out over 200 ms, and b comes in from silence over 100 ms. b plays at
// piece level 0, so it ends at its own 0.25, and after the next Update only one piece is left.
TEST_F(SoundTest, MusicReplacementIsSequentialAndResetsThePieceLevel) {
  Put("music/a.wav", Dc(96000, 16384));
  Put("music/b.wav", Dc(96000, 8192));
  ASSERT_EQ(music_->Play("music/a.wav", 1, 0, 0, 0), S_OK);
  music_->SetPieceLevel(-600);
  EXPECT_TRUE(music_->IsPlaying());  // a pending start counts
  Update();
  EXPECT_NEAR(Left(Render(10), 5), kHalf * sound::LevelGain(-600), 1e-5);
  ASSERT_EQ(music_->Play("music/b.wav", 1, 100, 200, 0), S_OK);
  Update();
  const std::size_t out200 = static_cast<std::size_t>(sound::MsToFrames(200));
  const std::size_t in100 = static_cast<std::size_t>(sound::MsToFrames(100));
  std::vector<float> out = Render(out200 + in100 + 100);
  EXPECT_NEAR(Left(out, out200 / 2), kHalf * sound::LevelGain(-600) * 0.5f, 1e-4);
  EXPECT_EQ(Left(out, out200), 0.0f);  // b begins silent, exactly where a fell silent
  EXPECT_NEAR(Left(out, out200 + in100 / 2), 0.25f * 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(Left(out, out200 + in100 + 50), 0.25f);  // b at piece level 0
  Update();
  EXPECT_EQ(music_->LivePieces(), 1u);
}

TEST_F(SoundTest, MusicSamePiecePlaysOnAndStopEndsIt) {
  Put("music/a.wav", Ramp(48000, 480));
  music_->Play("music/a.wav", 1, 0, 0, 0);
  Update();
  Render(100);
  music_->Play("music/a.wav", 1, 0, 0, 0);
  Update();
  // A Ramp's sample i holds (i % period) * 8. After 100 rendered frames, 100 * 8 / 32768 shows the
  // same-name Play did not restart the piece.
  EXPECT_FLOAT_EQ(Left(Render(1), 0), 100 * 8 / 32768.0f);  // not restarted
  // Stop reaches the player only at Update, the same as Play.
  music_->Stop(0);
  EXPECT_TRUE(music_->IsPlaying());  // the stop is latched
  Update();
  EXPECT_FALSE(music_->IsPlaying());
  EXPECT_EQ(Left(Render(10), 0), 0.0f);
}

TEST_F(SoundTest, MusicLoopSeamIsContinuousAndStartIsInMs) {
  // 1000 frames of a ramp repeating every 250: looped, the output repeats it without a dip.
  Put("music/a.wav", Ramp(1000, 250));
  music_->Play("music/a.wav", 1, 0, 0, 10);  // 10 ms in: frame 480
  Update();
  std::vector<float> out = Render(5000);
  for (int i = 0; i < 5000; ++i) {
    // Start frame is 10 ms * 48 = 480, and output frame i reads source frame (480 + i) % 1000
    // across each loop seam.
    const int src = (480 + i) % 1000;
    ASSERT_FLOAT_EQ(Left(out, static_cast<std::size_t>(i)), static_cast<float>((src % 250) * 8) / 32768.0f) << i;
  }
}

TEST_F(SoundTest, MusicStreamsThroughUpdatesAndEndsWithoutLoop) {
  // Longer than the ring: only refills at Update can play it through.
  const int frames = 48000 * 6;
  Put("music/long.wav", Dc(frames));
  music_->Play("music/long.wav", 0, 0, 0, 0);
  Update();
  std::vector<float> all;
  for (int frame = 0; frame < 400; ++frame) {
    std::vector<float> out = Render(960);  // 20 ms frames
    all.insert(all.end(), out.begin(), out.end());
    Update();
  }
  for (int i = 0; i < frames; i += 997) ASSERT_FLOAT_EQ(Left(all, static_cast<std::size_t>(i)), kHalf) << i;
  EXPECT_EQ(Left(all, static_cast<std::size_t>(frames) + 1), 0.0f);
  EXPECT_FALSE(music_->IsPlaying());
  EXPECT_EQ(debug_.find("underrun"), std::string::npos);
}

// A path with no file name, a malformed RIFF and a missing file each fail with one debug line. The
// failed effect sets its handle to -1, and the music already playing keeps going unchanged.
TEST_F(SoundTest, BadFilesAreRefusedWithOneLineAndChangeNothing) {
  Put("music/a.wav", Dc(48000));
  Put("se/bad.wav", "RIFF....WAVEjunk");
  music_->Play("music/a.wav", 1, 0, 0, 0);
  Update();
  debug_.clear();
  std::int32_t h = 5;
  EXPECT_EQ(music_->Play("music//", 1, 0, 0, 0), E_FAIL);
  EXPECT_EQ(se_->Play("se/bad.wav", 0, &h), E_FAIL);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(se_->Play("se/none.wav", 0, nullptr), E_FAIL);
  EXPECT_NE(debug_.find("[sound] music//: cannot open\n"), std::string::npos) << debug_;
  EXPECT_NE(debug_.find("[sound] se/bad.wav: "), std::string::npos);
  EXPECT_NE(debug_.find("[sound] se/none.wav: cannot open\n"), std::string::npos);
  Update();
  EXPECT_TRUE(music_->IsPlaying());
  EXPECT_FLOAT_EQ(Left(Render(10), 5), kHalf);
}

// Objects never initialised, or given an uninitialised device, fail their plays and clear
// out-values to -1 or null. Stop and Update return S_OK and change nothing.
TEST_F(SoundTest, UninitialisedObjectsAreNoOps) {
  ref_ptr<KivoPcmDevice> device(new KivoPcmDevice());
  ref_ptr<KivoSeMng> se(new KivoSeMng());
  ref_ptr<KivoMusicMng> music(new KivoMusicMng());
  EXPECT_EQ(se->Initialize(device.Get()), E_FAIL);  // the device was never initialised
  std::int32_t h = 3;
  Put("se/a.wav", Dc(100));
  EXPECT_EQ(se->Play("se/a.wav", 0, &h), E_FAIL);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(se->PlayPreloaded(0, 0, &h), E_FAIL);
  EXPECT_EQ(se->Stop(h), S_OK);
  EXPECT_FALSE(se->IsPlaying(1));
  EXPECT_EQ(se->Update(), S_OK);
  EXPECT_EQ(music->Play("music/a.wav", 1, 0, 0, 0), E_FAIL);
  EXPECT_FALSE(music->IsPlaying());
  EXPECT_EQ(music->Update(), S_OK);
  // Seeded with a non-null value so the check shows that the failed CreateSound writes null
  // itself.
  IKPcmSound* sound = reinterpret_cast<IKPcmSound*>(1);
  EXPECT_EQ(device->CreateSound(&sound), E_FAIL);
  EXPECT_EQ(sound, nullptr);
}
