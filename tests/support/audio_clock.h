#pragma once
// Frames against a real-time recording: SDL's disk driver plays in real time while the frame clock
// is fake, so a job holds each frame (yielding, never sleeping) until the recording has reached the
// frame's time, moves the frame clock on to the recording when that has run ahead (a loaded
// machine), and notes where the recording stood, so frame times map to places in it and what
// runs on the frame clock keeps to the audio's time.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/runtime/jobs/job.h"
#include "platform/clock.h"

namespace disk_audio {

// The disk driver's format: 48 kHz stereo floats.
constexpr std::size_t kRate = 48000;
constexpr std::size_t kMs = kRate / 1000;

inline std::size_t RecordedFrames(const std::string& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  return ec ? 0 : static_cast<std::size_t>(size) / (sizeof(float) * 2);
}

// Both channels of frames [from, to) of a recording.
inline double StereoRms(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
  to = std::min(to, stereo.size() / 2);
  if (from >= to) return 0.0;
  double sum = 0;
  for (std::size_t i = 2 * from; i < 2 * to; ++i) sum += static_cast<double>(stereo[i]) * stereo[i];
  return std::sqrt(sum / static_cast<double>(2 * (to - from)));
}

inline double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Holds each frame until the recording has reached the frame's time, moves the frame clock to the
// recording's time when the recording is ahead, and notes where the recording stood at each frame.
class AudioClockJob final : public KivoJob {
 public:
  static constexpr double kStallSeconds = 30;
  explicit AudioClockJob(std::string file)
      : file_(std::move(file)), startMs_(plat::TimeMs()), startFrame_(RecordedFrames(file_)) {}
  HRESULT Update() override {
    const std::size_t target = At(plat::TimeMs());
    // The frame clock is fake: the wall clock bounds the wait, loosely enough that a machine under
    // heavy load still records up to the frame; only a driver that stopped recording runs out.
    const double limit = WallSeconds() + kStallSeconds;
    while (RecordedFrames(file_) < target && !stalled_) {
      std::this_thread::yield();
      stalled_ = WallSeconds() > limit;
    }
    // Frames slower than the audio: the frame clock catches up, as on a slow machine, so that
    // fades, waits and the ducking run on the audio's time (a frame later at most).
    const std::size_t now = RecordedFrames(file_);
    if (now >= target + kMs) plat::AdvanceFakeTimeMs(static_cast<std::uint32_t>((now - target) / kMs));
    seen_.push_back({plat::TimeMs(), now});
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
  std::string file_;
  std::uint32_t startMs_;
  std::size_t startFrame_;
  bool stalled_ = false;
  std::vector<std::pair<std::uint32_t, std::size_t>> seen_;
};

}  // namespace disk_audio
