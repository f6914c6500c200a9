// The RIFF walk runs before SDL_LoadWAV_RW so that a damaged header is refused with a reason
// and the decoded size is capped from the header's own numbers: SDL would otherwise allocate
// whatever the file claims. Only then does SDL decode (PCM, float, ADPCM, A-law, mu-law) from
// memory, and one SDL_AudioStream converts the result to 16-bit stereo at the device rate.
#include "modules/sound/wav_reader.h"

#include <SDL.h>

#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#include "modules/sound/sound_level.h"

namespace sound {

namespace {

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Checks the format record; nullptr when SDL can decode it.
const char* CheckFormat(WavFormat& f) {
  if (f.channels == 0) return "no channels";
  if (f.channels > kMaxChannels) return "too many channels";
  if (f.rate == 0) return "sample rate 0";
  if (f.rate < kMinRate) return "sample rate too low";
  if (f.rate > kMaxRate) return "sample rate too high";
  if (f.blockAlign == 0) return "block alignment 0";
  const std::uint32_t ch = f.channels;
  switch (f.tag) {
    case kWavPcm:
      if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) return "unsupported sample size";
      if (f.blockAlign != ch * f.bits / 8) return "bad block alignment";
      return nullptr;
    case kWavFloat:
      if (f.bits != 32) return "unsupported sample size";
      if (f.blockAlign != ch * 4) return "bad block alignment";
      return nullptr;
    case kWavALaw:
    case kWavMuLaw:
      if (f.bits != 8 || f.blockAlign != ch) return "bad block alignment";
      return nullptr;
    case kWavMsAdpcm:
      if (ch > 2 || f.bits != 4) return "unsupported ADPCM form";
      if (f.blockAlign < 7 * ch) return "bad ADPCM block alignment";
      return nullptr;
    case kWavImaAdpcm:
      if (ch > 2 || f.bits != 4) return "unsupported ADPCM form";
      if (f.blockAlign < 8 * ch || (f.blockAlign - 4 * ch) % (4 * ch) != 0) return "bad ADPCM block alignment";
      return nullptr;
    default:
      return "unsupported encoding";
  }
}

std::uint64_t FramesPerBlock(const WavFormat& f) {
  const std::uint32_t ch = f.channels;
  switch (f.tag) {
    case kWavMsAdpcm: return 2 + static_cast<std::uint64_t>(f.blockAlign - 7 * ch) * 2 / ch;
    case kWavImaAdpcm: return 1 + static_cast<std::uint64_t>(f.blockAlign - 4 * ch) * 2 / ch;
    default: return 1;
  }
}

}  // namespace

MemorySource::MemorySource(const std::uint8_t* data, std::size_t size)
    : data_(data), size_(size > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(size)) {}

bool MemorySource::ReadAt(std::uint32_t offset, void* dst, std::uint32_t count) {
  if (offset > size_ || count > size_ - offset) return false;
  std::memcpy(dst, data_ + offset, count);
  return true;
}

std::uint64_t OutputFrames(std::uint64_t frames, std::uint32_t rate) {
  if (rate == 0) return 0;
  return (frames * kRate + rate - 1) / rate;
}

const char* WalkWav(ByteSource& src, WavFormat* out) {
  const std::uint32_t size = src.Size();
  std::uint8_t head[12];
  if (size < 12 || !src.ReadAt(0, head, 12)) return "too short for a WAV file";
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return "not a WAV file";
  // The RIFF size may claim less than the file holds; never more.
  const std::uint32_t riff = U32(head + 4);
  if (riff < 4 || riff > size - 8) return "RIFF size past the end";
  const std::uint32_t end = riff + 8;

  WavFormat f;
  bool haveFormat = false;
  bool haveData = false;
  std::uint32_t at = 12;
  while (!haveData && end - at >= 8) {
    std::uint8_t ck[8];
    if (!src.ReadAt(at, ck, 8)) return "truncated chunk";
    const std::uint32_t len = U32(ck + 4);
    const std::uint32_t body = at + 8;
    if (len > end - body) return std::memcmp(ck, "data", 4) == 0 ? "data past the end" : "chunk past the end";
    if (std::memcmp(ck, "fmt ", 4) == 0) {
      if (haveFormat) return "two format chunks";
      if (len < 16) return "format chunk too short";
      std::uint8_t fm[40] = {};
      if (!src.ReadAt(body, fm, len < 40 ? len : 40)) return "truncated chunk";
      f.tag = U16(fm);
      f.channels = U16(fm + 2);
      f.rate = U32(fm + 4);
      f.blockAlign = U16(fm + 12);
      f.bits = U16(fm + 14);
      if (f.tag == kWavExtensible) {
        if (len < 40 || U16(fm + 16) < 22) return "extensible format chunk too short";
        f.tag = U16(fm + 24);  // the sub-format GUID begins with the plain tag
        if (f.tag == kWavExtensible) return "unsupported encoding";
      }
      if (const char* why = CheckFormat(f)) return why;
      haveFormat = true;
    } else if (std::memcmp(ck, "data", 4) == 0) {
      if (!haveFormat) return "data before the format chunk";
      f.dataOffset = body;
      f.dataSize = len;
      haveData = true;
    }
    const std::uint64_t next = static_cast<std::uint64_t>(body) + len + (len & 1);
    if (next > end) break;
    at = static_cast<std::uint32_t>(next);
  }
  if (!haveFormat) return "no format chunk";
  if (!haveData) return "no data chunk";
  const bool adpcm = f.tag == kWavMsAdpcm || f.tag == kWavImaAdpcm;
  // A short last ADPCM block still decodes; other forms end at their last whole frame.
  const std::uint64_t blocks = f.dataSize / f.blockAlign + (adpcm && f.dataSize % f.blockAlign != 0 ? 1 : 0);
  if (blocks == 0) return "no sound data";
  if (!adpcm) f.dataSize = static_cast<std::uint32_t>(blocks * f.blockAlign);
  f.frames = blocks * FramesPerBlock(f);
  *out = f;
  return nullptr;
}

namespace {

// SDL's converter keeps input back even after a flush: silence after the data pushes the real
// end through. It is 1024 output frames' worth, so that a low source rate does not turn it into
// minutes of output, but never fewer source frames than the 512 the resampler keeps back while
// it raises the rate (fewer leave the end of a short sound inside it).
constexpr std::uint64_t kPadFrames = 1024;
constexpr std::uint64_t kResamplerHeldFrames = 512;

struct SdlWavBuffer {
  Uint8* data = nullptr;
  ~SdlWavBuffer() { SDL_FreeWAV(data); }
};

struct SdlStream {
  SDL_AudioStream* stream = nullptr;
  ~SdlStream() {
    if (stream) SDL_FreeAudioStream(stream);
  }
};

bool PadAndFlush(SDL_AudioStream* stream, SDL_AudioFormat format, int channels, std::uint32_t rate) {
  const std::uint64_t frames = std::max((kPadFrames * rate + kRate - 1) / kRate, kResamplerHeldFrames);
  std::vector<std::uint8_t> silence(static_cast<std::size_t>(frames) * channels * (SDL_AUDIO_BITSIZE(format) / 8),
                                    format == AUDIO_U8 ? 0x80 : 0);
  return SDL_AudioStreamPut(stream, silence.data(), static_cast<int>(silence.size())) == 0 &&
         SDL_AudioStreamFlush(stream) == 0;
}

std::uint64_t OutputFramesRounded(std::uint64_t frames, std::uint32_t rate) {
  return rate ? (frames * kRate + rate / 2) / rate : 0;
}

}  // namespace

const char* DecodeWav(const std::uint8_t* data, std::size_t size, PcmClip* out) {
  if (size > kMaxWholeFileBytes) return "file too large";
  MemorySource src(data, size);
  WavFormat f;
  if (const char* why = WalkWav(src, &f)) return why;
  const std::uint64_t frames = OutputFrames(f.frames, f.rate);
  if (frames > kMaxDecodedSeconds * kRate) return "longer than 3 minutes";
  if (frames * kChannels * sizeof(std::int16_t) > kMaxDecodedBytes) return "larger than 32 MiB decoded";

  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) return "out of memory";
  SDL_AudioSpec spec;
  SdlWavBuffer pcm;
  Uint32 pcmBytes = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &pcm.data, &pcmBytes)) return "damaged WAV data";
  SdlStream conv;
  conv.stream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kChannels, kRate);
  if (!conv.stream) return "unsupported channel layout";
  if (SDL_AudioStreamPut(conv.stream, pcm.data, static_cast<int>(pcmBytes)) != 0 ||
      !PadAndFlush(conv.stream, spec.format, spec.channels, static_cast<std::uint32_t>(spec.freq)))
    return "conversion failed";
  // The clip ends where the source ends: the padding's converted silence is never taken.
  const std::uint64_t pcmFrames = static_cast<std::uint64_t>(pcmBytes) / (SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
  const std::uint64_t want = OutputFramesRounded(pcmFrames, static_cast<std::uint32_t>(spec.freq));
  if (want > frames + 16) return "decoded size differs from the header";
  const std::size_t wantSamples = static_cast<std::size_t>(want) * kChannels;
  PcmClip clip;
  clip.samples.reserve(wantSamples);
  // After a flush the stream may hand its output over in several pieces.
  for (int avail; clip.samples.size() < wantSamples && (avail = SDL_AudioStreamAvailable(conv.stream)) > 0;) {
    const std::size_t at = clip.samples.size();
    const std::size_t more = std::min(static_cast<std::size_t>(avail) / (sizeof(std::int16_t) * kChannels) * kChannels,
                                      wantSamples - at);
    if (more == 0) break;
    clip.samples.resize(at + more);
    const int got = SDL_AudioStreamGet(conv.stream, clip.samples.data() + at, static_cast<int>(more * sizeof(std::int16_t)));
    if (got <= 0) return "conversion failed";
    clip.samples.resize(at + static_cast<std::size_t>(got) / (sizeof(std::int16_t) * kChannels) * kChannels);
  }
  if (clip.samples.empty()) return "no sound data";
  // A conversion that came out short gives its spare room back: the effect cache counts capacity.
  clip.samples.shrink_to_fit();
  *out = std::move(clip);
  return nullptr;
}

}  // namespace sound
