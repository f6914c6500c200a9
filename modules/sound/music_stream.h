#pragma once
// One piece of music streamed from its file: the WAV header is walked once, then at every Refill
// the ring's one writer (the feeder thread, or the main thread for a source it shares) reads and
// converts ahead into a ring of about 4 s that the mixer drains. A
// loop rewinds the source without flushing the converter, so the seam is continuous. Memory
// stays under 1 MB per piece whatever the piece's length.
#include <cstdint>
#include <memory>
#include <vector>

#include "modules/sound/sound_ring.h"
#include "modules/sound/wav_reader.h"

struct _SDL_AudioStream;

namespace sound {

class MusicStream final {
 public:
  static constexpr std::uint32_t kRingFrames = 4 * 48000;

  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // A stream over src starting at startMs (past the end: nothing plays); nullptr on success,
  // else the reason. Fills the ring before answering.
  static const char* Open(std::unique_ptr<ByteSource> src, bool loop, std::int64_t startMs,
                          std::shared_ptr<MusicStream>* out);

  SoundRing* Ring() { return &ring_; }
  // The ring's writer: converts ahead until the ring is full or the piece has ended.
  void Refill();
  bool Ended() const { return ended_; }

 private:
  MusicStream(std::unique_ptr<ByteSource> src, const WavFormat& f, bool loop);
  bool ReadChunk();  // false at the end of the source (after a failed read too)

  std::unique_ptr<ByteSource> src_;
  WavFormat format_;
  bool loop_;
  _SDL_AudioStream* conv_ = nullptr;
  SoundRing ring_;
  std::vector<std::int16_t> pending_;  // converted frames not yet in the ring
  std::size_t pendingAt_ = 0;          // samples of pending_ already written
  std::vector<std::uint8_t> raw_;
  std::vector<std::int32_t> wide_;
  std::uint32_t pos_ = 0;  // byte offset inside the data chunk
  bool flushed_ = false;
  bool ended_ = false;
};

}  // namespace sound
