/*
 * Streams a PCM or float WAV into the ring. Open walks the header, sets up an SDL converter to
 * 16-bit samples at the mixer's channels and rate, seeks to the start position and fills the ring
 * once. Each Refill first moves converted samples left in pending_ into the ring, then feeds the
 * converter another chunk, repeating until the ring is full. At the end of the source it pads with
 * silence and flushes once, and it marks the ring ended when the converter is empty.
 */
#include "modules/sound/music_stream.h"

#include <SDL.h>

#include <algorithm>

#include "modules/sound/sound_level.h"

namespace sound {

namespace {
// Bytes read per chunk, rounded down in ReadChunk to whole sample blocks.
constexpr std::uint32_t kChunkBytes = 16384;
// Frames of silence pushed after the last data so that the converter releases its tail.
constexpr std::uint32_t kPadFrames = 1024;

SDL_AudioFormat StreamFormat(const WavFormat& f) {
  // A float tag is read as 32-bit little-endian float, whatever the bit count says.
  if (f.tag == kWavFloat) return AUDIO_F32LSB;
  switch (f.bits) {
    case 8: return AUDIO_U8;
    case 16: return AUDIO_S16LSB;
    default: return AUDIO_S32LSB;  // 24-bit samples are widened to 32 before conversion
  }
}
}  // namespace

MusicStream::MusicStream(std::unique_ptr<ByteSource> src, const WavFormat& f, bool loop)
    : src_(std::move(src)), format_(f), loop_(loop), ring_(kRingFrames) {}

MusicStream::~MusicStream() {
  if (conv_) SDL_FreeAudioStream(conv_);
}

const char* MusicStream::Open(std::unique_ptr<ByteSource> src, bool loop, std::int64_t startMs,
                              std::shared_ptr<MusicStream>* out) {
  if (!src) return "cannot open";
  WavFormat f;
  if (const char* why = WalkWav(*src, &f)) return why;
  if (f.tag != kWavPcm && f.tag != kWavFloat) return "compressed music is not streamed";
  std::shared_ptr<MusicStream> m(new MusicStream(std::move(src), f, loop));
  m->conv_ = SDL_NewAudioStream(StreamFormat(f), f.channels, static_cast<int>(f.rate), AUDIO_S16SYS, kChannels, kRate);
  // On failure the new stream is dropped here and out is left untouched.
  if (!m->conv_) return "unsupported channel layout";
  // startMs 1500 at 44100 Hz gives frame 66150, and a blockAlign of 4 makes that byte 264600. The
  // result is clamped to dataSize, so a start past the end plays nothing and the stream ends on
  // its first Refill.
  const std::uint64_t startFrame = startMs <= 0 ? 0 : static_cast<std::uint64_t>(startMs) * f.rate / 1000;
  m->pos_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(startFrame * f.blockAlign, f.dataSize));
  m->Refill();
  *out = std::move(m);
  return nullptr;
}

bool MusicStream::ReadChunk() {
  // At the end of the data a looping piece rewinds without touching the converter; a non-looping
  // one reports the end.
  if (pos_ >= format_.dataSize) {
    if (!loop_) return false;
    pos_ = 0;
  }
  const std::uint32_t block = format_.blockAlign;
  // With blockAlign 6, 16384 / 6 * 6 = 16380 bytes, so a chunk never splits a frame. A block wider
  // than 16384 bytes reads one whole block, and every read is capped by the bytes left.
  const std::uint32_t n = std::min(format_.dataSize - pos_, kChunkBytes / block * block + (kChunkBytes < block ? block : 0));
  raw_.resize(n);
  // A failed read is handled like the end of the source: Refill then pads and flushes.
  if (!src_->ReadAt(format_.dataOffset + pos_, raw_.data(), n)) return false;
  pos_ += n;
  const void* feed = raw_.data();
  int feedBytes = static_cast<int>(n);
  if (format_.tag == kWavPcm && format_.bits == 24) {
    wide_.resize(n / 3);
    for (std::size_t i = 0; i < wide_.size(); ++i) {
      const std::uint8_t* p = &raw_[i * 3];
      // Each 3-byte little-endian sample goes into the top 24 bits of an int32, so its third byte
      // carries the sign and the value is scaled by 256, matching the S32 format given to the
      // converter.
      wide_[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                                           static_cast<std::uint32_t>(p[2]) << 24);
    }
    feed = wide_.data();
    feedBytes = static_cast<int>(wide_.size() * sizeof(std::int32_t));
  }
  return SDL_AudioStreamPut(conv_, feed, feedBytes) == 0;
}

void MusicStream::Refill() {
  while (!ended_) {
    if (pendingAt_ < pending_.size()) {
      const std::uint32_t frames = static_cast<std::uint32_t>((pending_.size() - pendingAt_) / kChannels);
      // Write returns the frames taken: with two channels, 1000 pending frames and room for 600
      // leave pendingAt_ at 1200 samples.
      pendingAt_ += static_cast<std::size_t>(ring_.Write(pending_.data() + pendingAt_, frames)) * kChannels;
      if (pendingAt_ < pending_.size()) return;  // the ring is full
    }
    pending_.clear();
    pendingAt_ = 0;
    // The piece ends only once the flush has happened and the converter holds nothing more.
    if (flushed_ && SDL_AudioStreamAvailable(conv_) <= 0) {
      ring_.MarkEnded();
      ended_ = true;
      return;
    }
    if (ring_.FreeFrames() == 0) return;
    if (!flushed_ && !ReadChunk()) {
      // The converter holds back part of a block even when flushed: silence pushes the end out.
      std::vector<std::uint8_t> pad(static_cast<std::size_t>(kPadFrames) * format_.channels *
                                        (SDL_AUDIO_BITSIZE(StreamFormat(format_)) / 8),
                                    format_.tag == kWavPcm && format_.bits == 8 ? 0x80 : 0);
      SDL_AudioStreamPut(conv_, pad.data(), static_cast<int>(pad.size()));
      SDL_AudioStreamFlush(conv_);
      flushed_ = true;
    }
    const int avail = SDL_AudioStreamAvailable(conv_);
    if (avail > 0) {
      // Rounded down to whole output frames: 4098 available bytes give 2049 samples, then 2048
      // with two channels.
      pending_.resize(static_cast<std::size_t>(avail) / sizeof(std::int16_t) / kChannels * kChannels);
      const int got = SDL_AudioStreamGet(conv_, pending_.data(), static_cast<int>(pending_.size() * sizeof(std::int16_t)));
      // A failed get leaves pending_ empty, and the loop goes on to read more.
      pending_.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(std::int16_t) / kChannels * kChannels : 0);
    }
  }
}

}  // namespace sound
