#pragma once
// Levels (hundredths of a decibel) and the device's fixed output form.
#include <cmath>
#include <cstdint>

namespace sound {

inline constexpr int kRate = 48000;           // output frames per second
inline constexpr int kChannels = 2;           // the output and every decoded sound are stereo
inline constexpr int kBufferFrames = 1024;    // frames per audio callback
inline constexpr int kSilentLevel = -10000;
inline constexpr int kGlideFrames = kRate * 5 / 1000;  // level changes glide over 5 ms

constexpr std::int32_t ClampLevel(std::int64_t level) {
  return level < kSilentLevel ? kSilentLevel : level > 0 ? 0 : static_cast<std::int32_t>(level);
}

// 10^(level / 2000) of the clamped level; -10000 is exact silence.
inline float LevelGain(std::int64_t level) {
  const std::int32_t l = ClampLevel(level);
  if (l <= kSilentLevel) return 0.0f;
  return static_cast<float>(std::pow(10.0, l / 2000.0));
}

// Milliseconds as output frames, negative counted as 0; long enough for any int argument.
constexpr std::int64_t MsToFrames(std::int64_t ms) { return ms <= 0 ? 0 : ms * kRate / 1000; }

}  // namespace sound
