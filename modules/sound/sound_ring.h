#pragma once
// A single-producer, single-consumer ring of 16-bit stereo frames: the main thread writes the
// converted music ahead, the audio thread reads it. The two counters only grow; each side writes
// its own and reads the other's, so no lock is needed and nothing allocates after construction.
#include <atomic>
#include <cstdint>
#include <vector>

namespace sound {

class SoundRing final {
 public:
  explicit SoundRing(std::uint32_t frames) : data_(static_cast<std::size_t>(frames) * 2), frames_(frames) {}
  SoundRing(const SoundRing&) = delete;
  SoundRing& operator=(const SoundRing&) = delete;

  std::uint32_t Capacity() const { return frames_; }
  // Main thread.
  std::uint32_t FreeFrames() const {
    return frames_ - static_cast<std::uint32_t>(written_.load(std::memory_order_relaxed) -
                                                 read_.load(std::memory_order_acquire));
  }
  // Copies at most FreeFrames() frames in; answers the count written.
  std::uint32_t Write(const std::int16_t* frames, std::uint32_t count);
  // No more frames will come: once the reader drains the ring, the sound has ended.
  void MarkEnded() { ended_.store(true, std::memory_order_release); }
  std::uint32_t TakeUnderruns() { return underruns_.exchange(0, std::memory_order_relaxed); }

  // Audio thread: copies up to count frames out; answers the count read. A short read of a
  // ring that has not ended counts as one underrun (the reader plays silence for the rest).
  std::uint32_t Read(std::int16_t* out, std::uint32_t count);
  bool Drained() const {
    return ended_.load(std::memory_order_acquire) &&
           read_.load(std::memory_order_relaxed) == written_.load(std::memory_order_acquire);
  }

 private:
  std::vector<std::int16_t> data_;
  std::uint32_t frames_;
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> read_{0};
  std::atomic<bool> ended_{false};
  std::atomic<std::uint32_t> underruns_{0};
};

}  // namespace sound
