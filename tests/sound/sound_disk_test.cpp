// The built module end to end: loaded the way the program loads it, files through the stream
// manager's aliases, and SDL's disk driver recording what was really played. The audio clock is
// read from the recording's length (the driver writes each buffer as it plays it), so the test
// moves on audio time without sleeping; the assertions read levels and lengths in the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/interfaces/ids.h"
#include "engine/interfaces/sound.h"
#include "engine/runtime/object/accessors.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"
#include "tests/support/wav_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;
constexpr std::size_t kWindow = kRate / 100;  // 10 ms

double Db(double a, double b) { return 20.0 * std::log10(a / b); }

class SoundDiskTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    old_ = fs::current_path();
    fs::current_path(dir_.path());
    WriteWholeFile("data/voice/tone.wav", ToneWav(1000, 2000));
    WriteWholeFile("data/se/loop.wav", ToneWav(1000, 200));
    WriteWholeFile("data/music/bgm.wav", ToneWav(1000, 1000, 44100));
    ASSERT_EQ(GetInterfaceMng()->LoadModule((std::string(KIVO_MODULE_DIR) + "/sound.dll").c_str()), S_OK);
    IKStreamMng* streams = GetStreamMng();
    std::string root = "data/";
    if (FromArchive()) {
      // The same files packed by the project's archive tool, read through archive members.
      ASSERT_EQ(GetInterfaceMng()->LoadModule((std::string(KIVO_MODULE_DIR) + "/secure.dll").c_str()), S_OK);
      int code = -1;
      RunCommand("'" KIVO_ARC_TOOL "' pack data sound.arc 2>&1", &code);
      ASSERT_EQ(code, 0);
      fs::remove_all("data");
      root = "sound.arc/";
    }
    streams->SetAlias("se", (root + "se").c_str());
    streams->SetAlias("music", (root + "music").c_str());
    streams->SetAlias("voice", (root + "voice").c_str());
    device_ = KivoCreate<IKPcmDevice>(kivo_id::CLSID_PcmDevice);
    music_ = KivoCreate<IKMusicMng>(kivo_id::CLSID_MusicMng);
    se_ = KivoCreate<IKSeMng>(kivo_id::CLSID_SeMng);
    ASSERT_TRUE(device_ && music_ && se_);
    ASSERT_EQ(device_->Initialize(nullptr), S_OK);
    ASSERT_EQ(music_->Initialize(device_.Get()), S_OK);
    ASSERT_EQ(se_->Initialize(device_.Get()), S_OK);
    base_ = RecordedFrames();
  }
  virtual bool FromArchive() const { return false; }
  void TearDown() override {
    se_.Release();
    music_.Release();
    device_.Release();
    fs::current_path(old_);
    EngineTest::TearDown();
  }
  std::size_t RecordedFrames() {
    std::error_code ec;
    const auto size = fs::file_size(RecordingPath(), ec);
    return ec ? 0 : static_cast<std::size_t>(size) / (sizeof(float) * 2);
  }
  static fs::path RecordingPath() { return fs::path(KIVO_DISK_AUDIO_FILE); }
  // Runs frames (both managers' Update) until the recording reaches ms of audio time.
  void RunUntil(int ms) {
    const std::size_t target = base_ + static_cast<std::size_t>(ms) * kRate / 1000;
    while (RecordedFrames() < target) {
      se_->Update();
      music_->Update();
      std::this_thread::yield();
    }
  }
  // The same, counting from the audio time of the call (reading files may take a while).
  void RunFor(int ms) { RunUntil(static_cast<int>((RecordedFrames() - base_) * 1000 / kRate) + ms); }
  // Plays path, then holds the main loop (no Update) for 6 s of audio time, longer than the
  // music's ring: the recording must keep the music all through it, with no underrun reported.
  void ExpectMusicThroughBlockedMainLoop(const char* path) {
    const double tone = 0.5 / std::sqrt(2.0);
    ASSERT_EQ(music_->Play(path, 1, 0, 0, 0), S_OK);
    music_->Update();
    RunFor(300);
    const std::size_t blockFrom = RecordedFrames();
    while (RecordedFrames() < blockFrom + 6 * kRate) std::this_thread::yield();
    const std::size_t blockTo = RecordedFrames();
    RunFor(200);  // the main loop is back: underruns counted while it was away are reported now
    const std::vector<float> out = CloseAndReadRecording();
    WriteFloatWav(fs::path(KIVO_DISK_AUDIO_FILE).replace_extension(".wav"), out, kRate);
    const std::vector<double> w = Windows(out);
    const std::size_t from = (blockFrom - base_) / kWindow, to = (blockTo - base_) / kWindow;
    ASSERT_LE(to, w.size());
    std::size_t quiet = 0, firstQuiet = to;
    for (std::size_t i = from; i < to; ++i) {
      if (std::abs(Db(w[i], tone)) > 0.3) {
        ++quiet;
        firstQuiet = std::min(firstQuiet, i);
      }
    }
    EXPECT_EQ(quiet, 0u) << "first at " << (firstQuiet - from) * 10 << " ms into the block";
    EXPECT_EQ(debug_.find("underrun"), std::string::npos) << debug_;
  }
  // Closes the output (the recording is then complete) and reads the samples recorded since SetUp.
  std::vector<float> CloseAndReadRecording() {
    se_.Release();
    music_.Release();
    device_.Release();
    std::ifstream in(RecordingPath(), std::ios::binary);
    std::vector<float> out((fs::file_size(RecordingPath())) / sizeof(float));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(float)));
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(out.size(), base_ * 2)));
    return out;
  }
  std::vector<double> Windows(const std::vector<float>& out) {
    std::vector<double> rms;
    for (std::size_t at = 0; at + kWindow <= out.size() / 2; at += kWindow) rms.push_back(WindowRms(out, at, kWindow));
    return rms;
  }

  TempDir dir_;
  fs::path old_;
  ref_ptr<IKPcmDevice> device_;
  ref_ptr<IKMusicMng> music_;
  ref_ptr<IKSeMng> se_;
  std::size_t base_ = 0;
};

// Index of the first window at or after from whose RMS is below limit (or size()).
std::size_t FirstBelow(const std::vector<double>& w, std::size_t from, double limit) {
  while (from < w.size() && w[from] >= limit) ++from;
  return from;
}
std::size_t FirstAbove(const std::vector<double>& w, std::size_t from, double limit) {
  while (from < w.size() && w[from] <= limit) ++from;
  return from;
}

TEST_F(SoundDiskTest, VoiceEffectAndMusicSoundAtTheirLevelsAndFadeOnTime) {
  const double tone = 0.5 / std::sqrt(2.0);  // RMS of the fixtures' sine
  // 0 ms: a voice at -600, stopped over 300 ms at 400 ms, then closed and released.
  IKPcmSound* voice = nullptr;
  ASSERT_EQ(device_->CreateSound(&voice), S_OK);
  ASSERT_EQ(voice->Open("voice/tone.wav", 0), S_OK);
  voice->SetLevel(-600);
  voice->Play(0);
  RunFor(400);
  voice->Stop(300);
  const int voiceStopped = static_cast<int>((RecordedFrames() - base_) * 1000 / kRate);
  voice->Close();
  voice->Release();
  // 1000 ms: a 200 ms effect looping for 1 s. Where the recording stood around each call: on a
  // busy machine the call may come well after the recording reached the time asked for.
  // The effect waits for the voice's fade and 100 ms of silence after it to be recorded, and the
  // device's buffer: a stop that came late must not run into it.
  RunUntil(std::max(1000, voiceStopped + 450));
  std::int32_t loop = -1;
  const std::size_t playFrom = RecordedFrames();
  ASSERT_EQ(se_->Play("se/loop.wav", 1, &loop), S_OK);
  const std::size_t playTo = RecordedFrames();
  RunUntil(2000);
  const std::size_t stopFrom = RecordedFrames();
  se_->Stop(loop);
  const std::size_t stopTo = RecordedFrames();
  // 2300 ms: music faded in over 300 ms, ducked by 10 dB at 3000 ms, stopped over 500 ms at 3600.
  RunUntil(2300);
  const std::size_t musicFrom = RecordedFrames();
  ASSERT_EQ(music_->Play("music/bgm.wav", 1, 300, 0, 0), S_OK);
  RunUntil(3000);
  music_->SetLevel(-1000);
  RunUntil(3600);
  music_->Stop(500);
  RunUntil(4400);
  EXPECT_FALSE(music_->IsPlaying());
  const std::vector<float> out = CloseAndReadRecording();
  WriteFloatWav(fs::path(KIVO_DISK_AUDIO_FILE).replace_extension(".wav"), out, kRate);
  const std::vector<double> w = Windows(out);
  ASSERT_GT(w.size(), 420u);

  // Voice: steady at -6 dB, then a 300 ms fade, silent 50 ms after it.
  const std::size_t vStart = FirstAbove(w, 0, 1e-3) + 1;
  const double voiceLevel = tone * std::pow(10.0, -600 / 2000.0);
  const std::size_t vFade = FirstBelow(w, vStart, voiceLevel * 0.97);
  for (std::size_t i = vStart; i < vFade; ++i) EXPECT_NEAR(Db(w[i], voiceLevel), 0.0, 0.3) << "voice window " << i;
  const std::size_t vEnd = FirstBelow(w, vFade, 1e-4);
  EXPECT_NEAR(static_cast<double>(vEnd - vFade) * 10, 300, 15);
  // Silence until the effect was played (a late stop on a busy machine leaves less of it).
  const std::size_t effectPlayed = (playFrom - base_) / kWindow;
  for (std::size_t i = vEnd + 5; i < std::min(vEnd + 10, effectPlayed); ++i) EXPECT_LT(w[i], 1e-4);

  // Effect: full level across every loop seam from the play to the stop (about 1 s), then cut.
  const std::size_t eStart = FirstAbove(w, vEnd, 1e-3) + 1;
  const std::size_t eEnd = FirstBelow(w, eStart, tone * 0.97);
  const auto ms = [](std::size_t frames) { return static_cast<double>(frames) * 1000.0 / kRate; };
  const double between = ms(stopFrom + stopTo) / 2 - ms(playFrom + playTo) / 2;
  EXPECT_NEAR(static_cast<double>(eEnd - eStart) * 10, between, 40 + ms(stopTo - stopFrom + playTo - playFrom) / 2);
  for (std::size_t i = eStart; i < eEnd; ++i) EXPECT_NEAR(Db(w[i], tone), 0.0, 0.3) << "effect window " << i;
  for (std::size_t i = eEnd + 5; i < std::min(eEnd + 10, (musicFrom - base_) / kWindow); ++i) EXPECT_LT(w[i], 1e-4);

  // Music: 300 ms fade-in, then full, ducked 10 dB, and a 500 ms fade-out to silence.
  const std::size_t mStart = FirstAbove(w, FirstBelow(w, eEnd, 1e-4), 1e-4);
  const std::size_t mFull = FirstAbove(w, mStart, tone * 0.97);
  EXPECT_NEAR(static_cast<double>(mFull - mStart) * 10, 300, 15);
  const std::size_t mDuck = FirstBelow(w, mFull, tone * 0.97);
  for (std::size_t i = mFull; i < mDuck; ++i) EXPECT_NEAR(Db(w[i], tone), 0.0, 0.3) << "music window " << i;
  const std::size_t mDucked = mDuck + 2;  // past the 5 ms glide
  const std::size_t mFade = FirstBelow(w, mDucked, w[mDucked] * 0.97);
  ASSERT_GT(mFade, mDucked + 10);
  for (std::size_t i = mDucked; i < mFade; ++i) EXPECT_NEAR(Db(tone, w[i]), 10.0, 0.3) << "ducked window " << i;
  const std::size_t mEnd = FirstBelow(w, mFade, 1e-4);
  EXPECT_NEAR(static_cast<double>(mEnd - mFade) * 10, 500, 15);
  for (std::size_t i = mEnd + 5; i < std::min(w.size(), mEnd + 10); ++i) EXPECT_LT(w[i], 1e-4);
}

TEST_F(SoundDiskTest, MusicPlaysOnWhileTheMainLoopIsBlocked) { ExpectMusicThroughBlockedMainLoop("music/bgm.wav"); }

class SoundArchiveDiskTest : public SoundDiskTest {
 protected:
  bool FromArchive() const override { return true; }
};

TEST_F(SoundArchiveDiskTest, VoiceAndStreamedMusicPlayFromArchiveMembers) {
  const double tone = 0.5 / std::sqrt(2.0);
  IKPcmSound* voice = nullptr;
  ASSERT_EQ(device_->CreateSound(&voice), S_OK);
  ASSERT_EQ(voice->Open("voice/tone.wav", 0), S_OK);
  voice->SetLevel(-600);
  voice->Play(0);
  RunFor(300);
  voice->Stop(0);
  voice->Release();
  RunFor(200);
  ASSERT_EQ(music_->Play("music//bgm.wav", 1, 0, 0, 0), S_OK);  // "//" as the game writes it
  music_->Update();
  RunFor(1500);  // past the piece's length: the loop rewinds the member stream
  const std::vector<float> out = CloseAndReadRecording();
  const std::vector<double> w = Windows(out);
  const std::size_t vStart = FirstAbove(w, 0, 1e-3) + 1;
  const std::size_t vEnd = FirstBelow(w, vStart, 1e-4);
  ASSERT_GT(vEnd, vStart + 20);
  for (std::size_t i = vStart; i + 1 < vEnd; ++i) EXPECT_NEAR(Db(w[i], tone * std::pow(10.0, -0.3)), 0.0, 0.3) << i;
  const std::size_t mStart = FirstAbove(w, vEnd, 1e-3) + 1;
  ASSERT_LT(mStart + 130, w.size());
  for (std::size_t i = mStart; i < mStart + 130; ++i) EXPECT_NEAR(Db(w[i], tone), 0.0, 0.3) << "music window " << i;
  EXPECT_EQ(debug_.find("underrun"), std::string::npos);
}

// The game's own form: an alias naming the archive file, the member read through the archive.
TEST_F(SoundArchiveDiskTest, MusicFromAnArchivePlaysOnWhileTheMainLoopIsBlocked) {
  GetStreamMng()->SetAlias("arc", "sound.arc");
  ExpectMusicThroughBlockedMainLoop("arc/music/bgm.wav");
}

}  // namespace
