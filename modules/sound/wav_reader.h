#pragma once
// The WAV reader. Files are outside input: the RIFF chunks are walked with every size checked
// against what is really there before SDL sees a byte, and what the decoded sound would cost is
// known (and capped) before anything is decoded. Failures answer a short reason for the debug
// line "[sound] path: reason"; nothing is kept of a refused file.
#include <cstdint>
#include <vector>

namespace sound {

// Random access to the bytes of one file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint32_t Size() = 0;
  // Reads exactly count bytes at offset; false on a short read.
  virtual bool ReadAt(std::uint32_t offset, void* dst, std::uint32_t count) = 0;
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size);
  std::uint32_t Size() override { return size_; }
  bool ReadAt(std::uint32_t offset, void* dst, std::uint32_t count) override;

 private:
  const std::uint8_t* data_;
  std::uint32_t size_;
};

enum WavTag : std::uint16_t {
  kWavPcm = 1,
  kWavMsAdpcm = 2,
  kWavFloat = 3,
  kWavALaw = 6,
  kWavMuLaw = 7,
  kWavImaAdpcm = 0x11,
  kWavExtensible = 0xFFFE,
};

struct WavFormat {
  std::uint16_t tag = 0;  // the real format (an extensible header's sub-format)
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bits = 0;
  std::uint32_t dataOffset = 0;
  std::uint32_t dataSize = 0;   // whole blocks only
  std::uint64_t frames = 0;     // source frames in the data
};

inline constexpr std::uint32_t kMaxChannels = 8;
// Below this rate every source frame becomes dozens of output frames and SDL's resampler keeps
// hundreds of source frames back: a tiny file would cost seconds and hundreds of MB.
inline constexpr std::uint32_t kMinRate = 1000;
inline constexpr std::uint32_t kMaxRate = 384000;
// Effects and voices are decoded whole: at most 32 MiB of output and 3 minutes.
inline constexpr std::uint64_t kMaxDecodedBytes = 32ull << 20;
inline constexpr std::uint64_t kMaxDecodedSeconds = 180;
// Files read whole (effects and voices) are refused above this size before they are read.
inline constexpr std::uint32_t kMaxWholeFileBytes = 64u << 20;

// Walks the chunks; nullptr on success with *out filled, else the reason.
const char* WalkWav(ByteSource& src, WavFormat* out);

// Output frames (at the device rate) of a source of that many frames at rate.
std::uint64_t OutputFrames(std::uint64_t frames, std::uint32_t rate);

// A whole decoded sound: 16-bit stereo at the device rate.
struct PcmClip {
  std::vector<std::int16_t> samples;
  std::uint32_t Frames() const { return static_cast<std::uint32_t>(samples.size() / 2); }
};

// Walks, checks the caps, decodes with SDL and converts to the device form.
const char* DecodeWav(const std::uint8_t* data, std::size_t size, PcmClip* out);

}  // namespace sound
