// The "planes" label with the real sound module under SDL's disk driver: what the reader hears.
// The disk driver plays in real time, so each frame waits (yielding, never sleeping) until the
// recording has caught up with the frame clock; frame times then map to places in the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include <time.h>

#include "platform/clock.h"
#include "tests/scene/adv_run.h"
#include "tests/support/audio_clock.h"
#include "tests/support/wav_file.h"

namespace fs = std::filesystem;

namespace {

using disk_audio::AudioClockJob;
using disk_audio::kMs;
using disk_audio::kRate;
using disk_audio::RecordedFrames;

// Left channel samples [from, to) of the recording.
double Rms(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
  to = std::min(to, stereo.size() / 2);
  return from < to ? WindowRms(stereo, from, to - from) : 0.0;
}

// The first frame in [from, to) whose sample reaches a twentieth of the span's peak: the voice's
// onset, at the same point of its waveform whatever its level.
std::size_t Onset(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
  to = std::min(to, stereo.size() / 2);
  float peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(stereo[2 * i]));
  for (std::size_t i = from; i < to; ++i)
    if (std::fabs(stereo[2 * i]) >= peak / 20) return i;
  return to;
}

}  // namespace

class AdvSoundDisk : public AdvRunTest {};

TEST_F(AdvSoundDisk, JorinSpeaksEightDecibelsBelowRavelaAndEachStopFadesToSilence) {
  IKCDBNode* config = scenario_->GetGlobalCDB();
  ASSERT_TRUE(config);
  config->GetOrCreateLong("config/volume/voice")->Set(0);
  config->GetOrCreateLong("config/volume/name/jorin")->Set(-4);
  config->GetOrCreateLong("config/volume/name/ravela")->Set(0);
  ref_ptr<AudioClockJob> clock(new AudioClockJob(KIVO_DISK_AUDIO_FILE));
  Root()->AddChild(clock.Get(), 0x7FFFFFFE);
  // The voiced pages (9: jorin, 11: ravela, 13: both) end 400 ms in, well before their voices
  // do; the quiet pages after the first two are read for 800 ms.
  std::string script;
  for (int n = 1; n <= 13; ++n) {
    const bool voiced = n == 9 || n == 11 || n == 13;
    const bool quiet = n == 10 || n == 12;
    script += "at-page " + std::to_string(n) + "\n" +
              (voiced ? "wait 400\n" : quiet ? "wait 800\n" : "when-idle\nwait 500\n") + "click 400 300\n";
  }
  ASSERT_EQ(Run("planes", script), "");
  // Time for the last stop's fade to be recorded.
  Frames(70);
  clock->Detach();
  ASSERT_FALSE(clock->Stalled()) << "the recording kept up";

  std::ifstream in(KIVO_DISK_AUDIO_FILE, std::ios::binary);
  std::vector<float> out(RecordedFrames(KIVO_DISK_AUDIO_FILE) * 2);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(float)));
  WriteFloatWav(fs::path(KIVO_DISK_AUDIO_FILE).replace_extension(".wav"),
                std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(clock->StartFrame() * 2), out.end()),
                kRate);
  ASSERT_EQ(scene_->voiced.size(), 3u);

  // The same voice file at jorin's level and at ravela's: 150 ms from each onset.
  std::vector<std::size_t> onsets;
  for (const PlanesScene::Voiced& v : scene_->voiced)
    onsets.push_back(Onset(out, clock->AtOrBefore(v.startMs), clock->AtOrBefore(v.stopMs)));
  const double jorin = Rms(out, onsets[0], onsets[0] + 150 * kMs);
  const double ravela = Rms(out, onsets[1], onsets[1] + 150 * kMs);
  ASSERT_GT(jorin, 1e-3) << "jorin's line was heard";
  EXPECT_NEAR(20 * std::log10(ravela / jorin), 8.0, 0.3);

  for (std::size_t i = 0; i < scene_->voiced.size(); ++i) {
    SCOPED_TRACE(i);
    const std::size_t before = clock->AtOrBefore(scene_->voiced[i].stopMs);
    EXPECT_GT(Rms(out, before - 100 * kMs, before), 1e-3) << "still speaking when the page ended";
    const std::size_t stop = clock->After(scene_->voiced[i].stopMs);
    // The 300 ms fade, 50 ms more, and up to 25 ms of the device's buffer: then silence, long
    // before the voice itself would end.
    for (std::size_t at = stop + 375 * kMs; at < stop + 700 * kMs; at += 10 * kMs)
      EXPECT_LT(Rms(out, at, at + 10 * kMs), 1e-4) << (at - stop) / kMs << " ms after the stop";
  }
}
