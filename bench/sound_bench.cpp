// The sound module's main costs: the mixer with 8 voices against SDL_MixAudioFormat mixing the
// same voices, and streaming a 44.1 kHz piece (read, convert, ring refill) as the main thread
// does it at every frame. Times are per second of audio (48000 frames).
#include <benchmark/benchmark.h>
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "modules/sound/music_stream.h"
#include "modules/sound/sound_level.h"
#include "modules/sound/sound_mixer.h"
#include "modules/sound/wav_reader.h"

namespace {

constexpr int kVoices = 8;
constexpr std::uint32_t kSecond = 48000;

std::vector<std::int16_t> Tone(std::uint32_t frames, double freq, std::uint32_t rate) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(frames) * 2);
  for (std::uint32_t i = 0; i < frames; ++i)
    s[i * 2] = s[i * 2 + 1] = static_cast<std::int16_t>(std::lround(std::sin(6.2831853 * freq * i / rate) * 8000.0));
  return s;
}

void BM_Mixer8Voices(benchmark::State& state) {
  sound::SoundMixer mixer;
  std::vector<std::shared_ptr<std::vector<std::int16_t>>> clips;
  for (int v = 0; v < kVoices; ++v) {
    clips.push_back(std::make_shared<std::vector<std::int16_t>>(Tone(kSecond, 220.0 * (v + 1), kSecond)));
    sound::VoiceStart s;
    s.frames = clips.back()->data();
    s.count = kSecond;
    s.loop = true;
    s.gain = sound::LevelGain(-300 * v);
    s.keep = clips.back();
    mixer.Start(s);
  }
  std::vector<float> out(sound::kBufferFrames * 2);
  for (auto _ : state) {
    for (std::uint32_t done = 0; done < kSecond; done += sound::kBufferFrames)
      mixer.Render(out.data(), sound::kBufferFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mixer8Voices)->Unit(benchmark::kMicrosecond);

// SDL's own mixing of the same 8 voices (16-bit, its volume scale), one buffer at a time.
void BM_SdlMixAudioFormat8Voices(benchmark::State& state) {
  std::vector<std::vector<std::int16_t>> clips;
  for (int v = 0; v < kVoices; ++v) clips.push_back(Tone(kSecond, 220.0 * (v + 1), kSecond));
  std::vector<std::int16_t> out(sound::kBufferFrames * 2);
  const Uint32 bytes = sound::kBufferFrames * 2 * sizeof(std::int16_t);
  for (auto _ : state) {
    for (std::uint32_t done = 0; done + sound::kBufferFrames <= kSecond; done += sound::kBufferFrames) {
      std::fill(out.begin(), out.end(), 0);
      for (int v = 0; v < kVoices; ++v)
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(&clips[v][done * 2]),
                           AUDIO_S16SYS, bytes, SDL_MIX_MAXVOLUME - 8 * v);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SdlMixAudioFormat8Voices)->Unit(benchmark::kMicrosecond);

// One second of a looping 44.1 kHz stereo piece: the audio side drains, the main side refills
// after every 20 ms, as frames do.
void BM_MusicStreaming44k(benchmark::State& state) {
  const std::vector<std::int16_t> pcm = Tone(44100 * 10, 440.0, 44100);
  std::vector<std::uint8_t> file(44);
  const std::uint32_t data = static_cast<std::uint32_t>(pcm.size() * 2);
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  std::memcpy(file.data(), "RIFF\0\0\0\0WAVEfmt \x10\0\0\0", 20);
  put(4, 36 + data, 4);
  put(20, 1, 2), put(22, 2, 2), put(24, 44100, 4), put(28, 44100 * 4, 4), put(32, 4, 2), put(34, 16, 2);
  std::memcpy(&file[36], "data", 4);
  put(40, data, 4);
  file.insert(file.end(), reinterpret_cast<const std::uint8_t*>(pcm.data()),
              reinterpret_cast<const std::uint8_t*>(pcm.data()) + data);
  std::shared_ptr<sound::MusicStream> music;
  if (sound::MusicStream::Open(std::make_unique<sound::MemorySource>(file.data(), file.size()), true, 0, &music)) {
    state.SkipWithError("the piece did not open");
    return;
  }
  std::vector<std::int16_t> out(960 * 2);
  for (auto _ : state) {
    for (std::uint32_t done = 0; done < kSecond; done += 960) {
      music->Ring()->Read(out.data(), 960);
      music->Refill();
    }
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // What one piece keeps: its ring (the converter's own buffers and the 16 KiB read chunk besides).
  state.counters["ring_bytes_per_piece"] = static_cast<double>(sound::MusicStream::kRingFrames * 4);
}
BENCHMARK(BM_MusicStreaming44k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
