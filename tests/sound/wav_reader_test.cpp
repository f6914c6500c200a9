// The WAV reader: good files in every plain form decode to the device form; damaged ones are
// refused with their reason before SDL decodes anything.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "modules/sound/sound_level.h"
#include "modules/sound/wav_reader.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/wav_file.h"

namespace {

std::string Bytes(std::size_t n, char v = 0) { return std::string(n, v); }

const char* Decode(const std::string& file, sound::PcmClip* clip) {
  return sound::DecodeWav(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), clip);
}

void SetU32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

TEST(WavReaderTest, PlainFormsDecodeToStereoAtTheDeviceRate) {
  struct Case {
    WavHeader h;
    std::size_t frames;
  };
  const Case cases[] = {
      {{1, 2, 48000, 16, 0}, 4800}, {{1, 1, 22050, 8, 0}, 2205}, {{1, 2, 44100, 24, 0}, 4410},
      {{1, 1, 48000, 32, 0}, 4800}, {{3, 2, 32000, 32, 0}, 3200},
  };
  for (const Case& c : cases) {
    const std::string file = MakeWav(c.h, Bytes(c.frames * c.h.channels * c.h.bits / 8, 0x10));
    sound::PcmClip clip;
    ASSERT_EQ(Decode(file, &clip), nullptr) << c.h.bits << " " << c.h.rate;
    const double expected = static_cast<double>(c.frames) * sound::kRate / c.h.rate;  // 100 ms
    EXPECT_NEAR(clip.Frames(), expected, 64) << c.h.bits << " " << c.h.rate;
  }
  // A tone keeps its level through resampling.
  sound::PcmClip clip;
  ASSERT_EQ(Decode(ToneWav(1000, 200, 44100, 1, 0.5), &clip), nullptr);
  double sum = 0;
  for (std::uint32_t i = 1000; i < 8000; ++i) sum += std::pow(clip.samples[i * 2] / 32768.0, 2);
  EXPECT_NEAR(std::sqrt(sum / 7000), 0.5 / std::sqrt(2.0), 0.01);
}

// A low rate once made the end padding minutes long at the device rate, and the cut-back clip
// kept all of that allocated.
TEST(WavReaderTest, LowRatesDecodeToTheirLengthHoldingNoSpareMemory) {
  struct Case {
    std::uint32_t rate;
    int ms;
  };
  const Case cases[] = {{1000, 1000}, {1000, 250}, {8000, 500}, {22050, 200}, {96000, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.ms << " ms");
    sound::PcmClip clip;
    ASSERT_EQ(Decode(ToneWav(100, c.ms, c.rate, 1, 0.5), &clip), nullptr);
    const std::size_t frames = static_cast<std::size_t>(c.ms) * sound::kRate / 1000;
    ASSERT_NEAR(clip.Frames(), frames, 64);
    EXPECT_LE(clip.samples.capacity(), clip.samples.size() * 2);
    // The tone runs to the end: nothing of it is held back in the converter.
    double sum = 0;
    const std::size_t from = frames - 2400;  // the last 50 ms but the final 10
    for (std::size_t i = from; i < from + 1920; ++i) sum += std::pow(clip.samples[i * 2] / 32768.0, 2);
    EXPECT_NEAR(std::sqrt(sum / 1920), 0.5 / std::sqrt(2.0), 0.02);
  }
}

// Less end padding than SDL's resampler holds back left the whole of some short sounds inside
// it: every length up to a few hundred frames comes out, at its length.
TEST(WavReaderTest, ShortSoundsAtLowRatesComeOutWhole) {
  for (std::uint32_t rate : {1000u, 8000u, 11025u, 22050u}) {
    for (int n = 1; n <= 600; ++n) {
      std::string data;
      for (int i = 0; i < n; ++i) data += std::string("\x00\x20", 2);  // 8192 on a 16-bit mono track
      sound::PcmClip clip;
      ASSERT_EQ(Decode(MakeWav({1, 1, rate, 16, 0}, data), &clip), nullptr) << rate << " Hz, " << n;
      ASSERT_NEAR(clip.Frames(), static_cast<double>(n) * sound::kRate / rate, 2) << rate << " Hz, " << n;
      const std::size_t mid = clip.Frames() / 2;
      EXPECT_GT(clip.samples[mid * 2], 2000) << rate << " Hz, " << n;
    }
  }
}

TEST_F(SoundTest, DamagedWavsAreRefusedEachWithItsLine) {
  const std::string good = MakeWav(WavHeader{}, Bytes(4000));
  std::string pastEnd = good;
  SetU32(pastEnd, 40, 8000);  // data size beyond the file
  std::string riffHuge = good;
  SetU32(riffHuge, 4, 0xFFFFFFF0u);
  std::string dataHuge = good;
  SetU32(dataHuge, 40, 0xFFFFFFF0u);
  WavHeader long8k{1, 1, 8000, 8, 0};  // 4 minutes at 8 kHz: small file, too long decoded
  // 45 bytes: one 8-bit sample at 1 Hz (no pad byte after the odd data). Accepted, its padding
  // alone became 1024 s of output.
  std::string oneHertz = MakeWav({1, 1, 1, 8, 0}, "\x80");
  oneHertz.pop_back();
  SetU32(oneHertz, 4, static_cast<std::uint32_t>(oneHertz.size() - 8));
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  };
  const Case cases[] = {
      {"empty.wav", "", "too short for a WAV file"},
      {"text.wav", "hello, this is not a sound file at all", "not a WAV file"},
      {"truncated.wav", good.substr(0, 30), "RIFF size past the end"},
      {"past_end.wav", pastEnd, "data past the end"},
      {"riff_huge.wav", riffHuge, "RIFF size past the end"},
      {"data_huge.wav", dataHuge, "data past the end"},
      {"no_channels.wav", MakeWav({1, 0, 48000, 16, 4}, Bytes(400)), "no channels"},
      {"zero_hz.wav", MakeWav({1, 2, 0, 16, 0}, Bytes(400)), "sample rate 0"},
      {"fast.wav", MakeWav({1, 2, 400000, 16, 0}, Bytes(400)), "sample rate too high"},
      {"one_hertz.wav", oneHertz, "sample rate too low"},
      {"slow.wav", MakeWav({1, 1, 999, 16, 0}, Bytes(2000)), "sample rate too low"},
      {"align.wav", MakeWav({1, 2, 48000, 16, 3}, Bytes(400)), "bad block alignment"},
      {"ima_align.wav", MakeWav({0x11, 1, 22050, 4, 3}, Bytes(400)), "bad ADPCM block alignment"},
      {"ima_odd.wav", MakeWav({0x11, 2, 22050, 4, 20}, Bytes(400)), "bad ADPCM block alignment"},
      {"ms_align.wav", MakeWav({2, 2, 22050, 4, 10}, Bytes(400)), "bad ADPCM block alignment"},
      {"gsm.wav", MakeWav({0x31, 1, 8000, 0, 65}, Bytes(650)), "unsupported encoding"},
      {"empty_data.wav", MakeWav(WavHeader{}, ""), "no sound data"},
      {"long.wav", MakeWav(long8k, Bytes(8000 * 240)), "longer than 3 minutes"},
  };
  for (const Case& c : cases) {
    Put(std::string("se/") + c.name, c.file);
    debug_.clear();
    std::int32_t h = 0;
    EXPECT_EQ(se_->Play((std::string("se/") + c.name).c_str(), 0, &h), E_FAIL) << c.name;
    EXPECT_EQ(h, -1);
    EXPECT_EQ(debug_, std::string("[sound] se/") + c.name + ": " + c.reason + "\n") << c.name;
  }
  Update();
  EXPECT_EQ(device_->Mixer().ActiveVoices(), 0);
}

TEST_F(SoundTest, MusicRefusesWhatItCannotStream) {
  Put("music/ima.wav", MakeWav({0x11, 1, 22050, 4, 36}, Bytes(360)));
  Put("music/trunc.wav", MakeWav(WavHeader{}, Bytes(4000)).substr(0, 100));
  debug_.clear();
  EXPECT_EQ(music_->Play("music/ima.wav", 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(music_->Play("music/trunc.wav", 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(debug_,
            "[sound] music/ima.wav: compressed music is not streamed\n"
            "[sound] music/trunc.wav: RIFF size past the end\n");
  EXPECT_FALSE(music_->IsPlaying());
}
