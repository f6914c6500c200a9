/*
 * Copies frames in and out of the ring in at most two runs around the wrap point, taking positions
 * as the ever-growing counters modulo the frame count. Write publishes written_ with release only
 * after the data is copied, and Read loads it with acquire, so the reader never sees frames before
 * they land. read_ is published the same way for FreeFrames.
 */
#include "modules/sound/sound_ring.h"

#include <algorithm>
#include <cstring>

namespace sound {

std::uint32_t SoundRing::Write(const std::int16_t* frames, std::uint32_t count) {
  count = std::min(count, FreeFrames());
  const std::uint64_t w = written_.load(std::memory_order_relaxed);
  // Example: 1000 frames, written 2900, count 300: copies 100 at position 900, then 200 at 0.
  std::uint32_t at = static_cast<std::uint32_t>(w % frames_);
  std::uint32_t done = 0;
  while (done < count) {
    const std::uint32_t n = std::min(count - done, frames_ - at);
    std::memcpy(&data_[static_cast<std::size_t>(at) * 2], frames + static_cast<std::size_t>(done) * 2,
                static_cast<std::size_t>(n) * 2 * sizeof(std::int16_t));
    done += n;
    at = (at + n) % frames_;
  }
  written_.store(w + count, std::memory_order_release);
  return count;
}

std::uint32_t SoundRing::Read(std::int16_t* out, std::uint32_t count) {
  const std::uint64_t r = read_.load(std::memory_order_relaxed);
  const std::uint64_t available = written_.load(std::memory_order_acquire) - r;
  const std::uint32_t take = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, available));
  std::uint32_t at = static_cast<std::uint32_t>(r % frames_);
  std::uint32_t done = 0;
  while (done < take) {
    const std::uint32_t n = std::min(take - done, frames_ - at);
    std::memcpy(out + static_cast<std::size_t>(done) * 2, &data_[static_cast<std::size_t>(at) * 2],
                static_cast<std::size_t>(n) * 2 * sizeof(std::int16_t));
    done += n;
    at = (at + n) % frames_;
  }
  read_.store(r + take, std::memory_order_release);
  // A short read after MarkEnded is the drain, not an underrun.
  if (take < count && !ended_.load(std::memory_order_acquire)) underruns_.fetch_add(1, std::memory_order_relaxed);
  return take;
}

}  // namespace sound
