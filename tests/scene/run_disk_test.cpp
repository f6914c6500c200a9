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
#include "tests/support/wav_file.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRate = 48000;
constexpr std::size_t kMs = kRate / 1000;

std::size_t RecordedFrames() {
  std::error_code ec;
  const auto size = fs::file_size(KIVO_DISK_AUDIO_FILE, ec);
  return ec ? 0 : static_cast<std::size_t>(size) / (sizeof(float) * 2);
}

double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Holds each frame until the recording has reached the frame's time, and notes where the
// recording stood at each frame (on a loaded machine it may run ahead of the frames).
class AudioClockJob final : public KivoJob {
 public:
  AudioClockJob() : startMs_(plat::TimeMs()), startFrame_(RecordedFrames()) {}
  HRESULT Update() override {
    const std::size_t target = At(plat::TimeMs());
    // The frame clock is fake: the wall clock bounds the wait.
    const double limit = WallSeconds() + 5;
    while (RecordedFrames() < target && !stalled_) {
      std::this_thread::yield();
      stalled_ = WallSeconds() > limit;
    }
    seen_.push_back({plat::TimeMs(), RecordedFrames()});
    return S_OK;
  }
  // Where the recording stood at the last frame at or before ms (what plays at ms is not earlier),
  // and at the first frame after it (not later).
  std::size_t AtOrBefore(std::uint32_t ms) const {
    std::size_t at = startFrame_;
    for (const auto& [t, frames] : seen_)
      if (static_cast<std::int32_t>(t - ms) <= 0) at = frames;
    return at;
  }
  std::size_t After(std::uint32_t ms) const {
    for (const auto& [t, frames] : seen_)
      if (static_cast<std::int32_t>(t - ms) > 0) return frames;
    return seen_.empty() ? startFrame_ : seen_.back().second;
  }
  std::size_t At(std::uint32_t ms) const { return startFrame_ + static_cast<std::size_t>(ms - startMs_) * kMs; }
  std::size_t StartFrame() const { return startFrame_; }
  bool Stalled() const { return stalled_; }

 private:
  std::uint32_t startMs_;
  std::size_t startFrame_;
  bool stalled_ = false;
  std::vector<std::pair<std::uint32_t, std::size_t>> seen_;
};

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
  ref_ptr<AudioClockJob> clock(new AudioClockJob());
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
  std::vector<float> out(RecordedFrames() * 2);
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
