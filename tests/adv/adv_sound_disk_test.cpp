// The music under a voice and the mute key, through the built sound module under SDL's disk
// driver: what the reader hears. The driver plays in real time, so each frame waits (yielding,
// never sleeping) until the recording has caught up with the frame clock, and the frame clock
// follows the recording when frames are slow. Each frame notes where the recording stood and the
// levels it set, so what the recording holds is checked against what the code asked for, however
// far apart a loaded machine puts the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "adv/scene/adv_input_job.h"
#include "engine/interfaces/sound.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "platform/clock.h"
#include "platform/event_injection.h"
#include "tests/adv/adv_fixture.h"
#include "tests/support/audio_clock.h"
#include "tests/support/wav_file.h"

namespace fs = std::filesystem;

namespace {

using disk_audio::AudioClockJob;
using disk_audio::kMs;
using disk_audio::kRate;
using disk_audio::RecordedFrames;
constexpr auto Rms = disk_audio::StereoRms;

// A level change reaches the recording once the next frame's manager update has committed it:
// after the frame's own place in the recording, and before the next frame's place plus the
// device's buffer (1024 frames) and the module's 5 ms glide.
constexpr std::size_t kLag = 40 * kMs;
// The lowering under a voice, in hundredths of a decibel.
constexpr std::int32_t kTenDecibels = 1000;

// What a frame set, seen after the scene's jobs and before the next frame commits it.
struct FrameRecord {
  std::uint32_t ms;     // frame clock
  std::size_t at;       // where the recording stood
  int pass;             // 0 no music, 1 with the voice, 2 without
  std::int32_t music;   // the music manager's level
  std::int32_t master;  // the device's master level
  std::int32_t duck;    // the ducking state
  bool voice;           // a voice plays
};

// The first frame in [from, to) where the recording leaves silence: the music's first sample, the
// same one on each pass since both start at the same level.
std::size_t Onset(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
  to = std::min(to, stereo.size() / 2);
  for (std::size_t i = from; i < to; ++i)
    if (std::max(std::fabs(stereo[2 * i]), std::fabs(stereo[2 * i + 1])) >= 1e-3f) return i;
  return to;
}

// Where in the recording a run of frames [first, last] that set the same levels is heard at
// those levels alone; empty when the run is too short to be heard steady.
struct Span {
  std::size_t from, to;
  std::size_t first;  // the run's first frame
};
std::vector<Span> SteadySpans(const std::vector<FrameRecord>& rec, int pass) {
  std::vector<Span> spans;
  for (std::size_t i = 0; i + 1 < rec.size();) {
    std::size_t j = i;
    while (j + 2 < rec.size() && rec[j + 1].pass == rec[i].pass && rec[j + 1].music == rec[i].music &&
           rec[j + 1].master == rec[i].master)
      ++j;
    if (rec[i].pass == pass && rec[i + 1].at + kLag < rec[j + 1].at) spans.push_back({rec[i + 1].at + kLag, rec[j + 1].at, i});
    i = j + 1;
  }
  return spans;
}

}  // namespace

using AdvPageSoundDisk = AdvPageTest;

// The same piece twice from its start, once with a voice over it 1 s in and once without: at the
// same places of the piece, the first pass is 10 dB lower while the voice speaks and level again
// after it. Then the mute key, bound to the middle button, silences everything. The recording is
// compared against the levels the frames set, so a slow frame moves where a level is heard but
// not what is checked.
TEST_F(AdvPageSoundDisk, MusicDropsTenDecibelsUnderAVoiceAndTheMuteKeySilencesAll) {
  IKCDBNode* config = scenario_->GetGlobalCDB();
  ASSERT_TRUE(config);
  config->GetOrCreateString("config/avg/music_over_voice")->Set("down");
  // The voice itself at its quietest (-50 dB), so that what is measured is the music.
  config->GetOrCreateLong("config/volume/voice")->Set(-10);
  config->GetOrCreateString("config/key_config/middle_button")->Set("mute_switch");
  ASSERT_EQ(s_->ApplyKeyConfig(), S_OK);
  GiveWindows();
  SetStepMs(10);
  ref_ptr<AudioClockJob> clock(new AudioClockJob(KIVO_DISK_AUDIO_FILE));
  Root()->AddChild(clock.Get(), 0x7FFFFFFE);

  std::vector<FrameRecord> rec;
  int pass = 0;
  bool played = true, secondDue = false;
  std::size_t playA = 0, playB = 0, voiceFrame = 0, stopFrame = 0, keyFrame = 0, mutedFrame = 0;
  // After the scene's jobs, before the clock job: the levels this frame leaves for the next
  // commit. The second pass starts once the first one's stop is surely heard, so that its start
  // is found in silence; the run ends once the mute has been heard for a while.
  ref_ptr<FrameProbe> probe(new FrameProbe([&] {
    IKMusicMng* music = GetMusicMng();
    IKPcmDevice* device = GetPcmDevice();
    if (!music || !device) return;
    const std::size_t at = RecordedFrames(KIVO_DISK_AUDIO_FILE);
    if (secondDue && stopFrame + 1 < rec.size() && at >= rec[stopFrame + 1].at + kLag + 20 * kMs) {
      secondDue = false;
      playB = rec.size();
      pass = 2;
      played = played && music->Play("music/bgm01.wav", 1, 0, 0, 0) >= 0;
    }
    rec.push_back({plat::TimeMs(), at, pass, music->GetLevel(), device->GetMasterLevel(),
                   scene_->InputJob()->DuckState(), scene_->Voices() && scene_->Voices()->IsPlaying()});
    if (keyFrame && !mutedFrame && rec.back().master <= -10000) mutedFrame = rec.size() - 1;
    if (mutedFrame && mutedFrame + 1 < rec.size() && at >= rec[mutedFrame + 1].at + kLag + 400 * kMs)
      if (IKApp* app = KivoAppManager::GetCurrentApp()) app->Quit(0);
  }));
  Root()->AddChild(probe.Get(), 0x7FFFFFFD);
  At(200, [&] {
    playA = rec.size();
    pass = 1;
    played = played && GetMusicMng()->Play("music/bgm01.wav", 1, 0, 0, 0) >= 0;
  });
  At(1200, [&] {
    voiceFrame = rec.size();
    played = played && scene_->Voices()->Play("planes_v01.wav", "", 0) >= 0 && scene_->Voices()->Start() >= 0;
  });
  At(5800, [&] {
    stopFrame = rec.size();
    pass = 0;
    GetMusicMng()->Stop(0);
  });
  At(6200, [&] { secondDue = true; });
  At(12200, [&] {
    keyFrame = rec.size();
    plat::InjectButton(2, true);
  });
  At(12240, [] { plat::InjectButton(2, false); });
  At(15000, [] {  // the mute never came
    if (IKApp* app = KivoAppManager::GetCurrentApp()) app->Quit(0);
  });
  // The first page waits for a click: the page's own loop takes the mute key's request.
  EXPECT_FALSE(Play("planes"));
  probe->Detach();
  clock->Detach();
  ASSERT_TRUE(played);
  ASSERT_FALSE(clock->Stalled()) << "the recording kept up";
  EXPECT_EQ(CdbLong(config, "/config/volume/mute", -1), 1);
  ASSERT_GT(playB, stopFrame);
  ASSERT_GT(mutedFrame, keyFrame);
  ASSERT_LT(mutedFrame + 1, rec.size());

  // The ducking on the frame clock: lowering from the first frame that sees the voice, low 700 ms
  // later; rising from the first frame that sees it end, full again 700 ms later, and full from
  // then on.
  using J = AdvInputJob;
  const auto firstFrom = [&](std::size_t from, auto&& pred) {
    while (from < rec.size() && !pred(rec[from])) ++from;
    return from;
  };
  ASSERT_TRUE(rec[voiceFrame].voice);
  const std::int32_t base = rec[playA].music;  // the configured music level
  EXPECT_EQ(firstFrom(playA, [](const FrameRecord& f) { return f.duck != J::kMusicFull; }), voiceFrame);
  EXPECT_EQ(rec[voiceFrame].duck, J::kMusicLowering);
  const std::size_t low = firstFrom(voiceFrame, [](const FrameRecord& f) { return f.duck != J::kMusicLowering; });
  ASSERT_LT(low, stopFrame);
  EXPECT_EQ(rec[low].duck, J::kMusicLow);
  EXPECT_EQ(rec[low].music, base - kTenDecibels);
  EXPECT_GE(rec[low].ms - rec[voiceFrame].ms, 700u);
  EXPECT_LT(rec[low - 1].ms - rec[voiceFrame].ms, 700u);
  for (std::size_t i = voiceFrame + 1; i < low; ++i) {
    EXPECT_LT(rec[i].music, base) << "frame " << i;
    EXPECT_GT(rec[i].music, base - kTenDecibels) << "frame " << i;
  }
  const std::size_t rising = firstFrom(low, [](const FrameRecord& f) { return f.duck != J::kMusicLow; });
  ASSERT_LT(rising, stopFrame);
  EXPECT_EQ(rec[rising].duck, J::kMusicRising);
  // The voice may end between the ducking's look and this record: a frame early at most.
  const std::size_t ended = firstFrom(voiceFrame, [](const FrameRecord& f) { return !f.voice; });
  EXPECT_TRUE(ended == rising || ended + 1 == rising) << ended << " " << rising;
  const std::size_t full = firstFrom(rising, [](const FrameRecord& f) { return f.duck != J::kMusicRising; });
  ASSERT_LT(full, stopFrame);
  EXPECT_GE(rec[full].ms - rec[rising].ms, 700u);
  EXPECT_LT(rec[full - 1].ms - rec[rising].ms, 700u);
  for (std::size_t i = rising; i < full; ++i) EXPECT_LT(rec[i].music, base) << "frame " << i;
  for (std::size_t i = full; i < stopFrame; ++i) {
    EXPECT_EQ(rec[i].duck, J::kMusicFull) << "frame " << i;
    EXPECT_EQ(rec[i].music, base) << "frame " << i;
  }

  std::ifstream in(KIVO_DISK_AUDIO_FILE, std::ios::binary);
  std::vector<float> out(RecordedFrames(KIVO_DISK_AUDIO_FILE) * 2);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(float)));
  WriteFloatWav(fs::path(KIVO_DISK_AUDIO_FILE).replace_extension(".wav"),
                std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(clock->StartFrame() * 2), out.end()),
                kRate);

  // Each piece starts after its play frame, by the next frame's place and the device's buffer.
  const std::size_t a = Onset(out, rec[playA].at, rec[playA + 1].at + kLag + 200 * kMs);
  const std::size_t b = Onset(out, rec[playB].at, rec[playB + 1].at + kLag + 200 * kMs);
  ASSERT_LT(a, rec[playA + 1].at + kLag + 200 * kMs) << "the first pass was heard";
  ASSERT_LT(b, rec[playB + 1].at + kLag + 200 * kMs) << "the second pass was heard";

  // Where both passes were heard at steady levels, at the same places of the piece, the first is
  // as much louder or softer as the levels set say. The spans under the voice and after it must
  // be long enough to measure.
  std::size_t lowMs = 0, afterMs = 0;
  for (const Span& sa : SteadySpans(rec, 1))
    for (const Span& sb : SteadySpans(rec, 2)) {
      const auto inPiece = [](std::size_t at, std::size_t onset) { return at > onset ? at - onset : 0; };
      const std::size_t from = std::max(inPiece(sa.from, a), inPiece(sb.from, b));
      const std::size_t to = std::min(inPiece(sa.to, a), inPiece(sb.to, b));
      if (to < from + 100 * kMs) continue;
      const FrameRecord& fa = rec[sa.first];
      const FrameRecord& fb = rec[sb.first];
      const double want = (fa.music + fa.master - fb.music - fb.master) / 100.0;
      const double under = Rms(out, a + from, a + to);
      const double alone = Rms(out, b + from, b + to);
      EXPECT_NEAR(20 * std::log10(under / alone), want, 0.3)
          << "piece " << from / kMs << ".." << to / kMs << " ms, first pass from frame " << sa.first;
      if (sa.first >= low && sa.first < rising) lowMs += (to - from) / kMs;
      if (sa.first >= full) afterMs += (to - from) / kMs;
    }
  EXPECT_GE(lowMs, 150u) << "heard under the voice";
  EXPECT_GE(afterMs, 150u) << "heard after the voice";

  const std::size_t key = rec[keyFrame].at;
  EXPECT_GT(Rms(out, key - 200 * kMs, key - 50 * kMs), 1e-3) << "playing before the key";
  EXPECT_LE(mutedFrame - keyFrame, 8u) << "the request is taken within a few frames of the key (held for four)";
  const std::size_t muted = rec[mutedFrame + 1].at + kLag;
  ASSERT_GE(out.size() / 2, muted + 400 * kMs);
  for (std::size_t at = muted; at < out.size() / 2 - 10 * kMs; at += 10 * kMs)
    EXPECT_LT(Rms(out, at, at + 10 * kMs), 1e-4) << (at - key) / kMs << " ms after the key";
}
