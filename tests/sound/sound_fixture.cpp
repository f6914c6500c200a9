/*
 * Runs every sound test in a temporary folder with fixture WAVs reached through the "se", "music"
 * and "voice" aliases, and a device opened without output so samples come only from Render. SetUp
 * must run before anything else: it changes the working folder, sets the aliases, then initialises
 * the device before both managers. TearDown releases the managers before the device and restores
 * the folder.
 */
#include "tests/sound/sound_fixture.h"

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/accessors.h"
#include "tests/support/test_files.h"
#include "tests/support/wav_file.h"

namespace fs = std::filesystem;

// The folder change comes first so that the relative "data/..." folders and aliases land in the
// temporary folder.
void SoundTest::SetUp() {
  EngineTest::SetUp();
  old_ = fs::current_path();
  fs::current_path(dir_.path());
  fs::create_directories("data/se");
  fs::create_directories("data/music");
  fs::create_directories("data/voice");
  streams_.Assign(GetStreamMng());
  ASSERT_TRUE(streams_);
  streams_->SetAlias("se", "data/se");
  streams_->SetAlias("music", "data/music");
  streams_->SetAlias("voice", "data/voice");
  device_.Assign(new KivoPcmDevice());
  ASSERT_EQ(device_->InitializeWithoutOutput(), S_OK);
  se_.Assign(new KivoSeMng());
  music_.Assign(new KivoMusicMng());
  ASSERT_EQ(se_->Initialize(device_.Get()), S_OK);
  ASSERT_EQ(music_->Initialize(device_.Get()), S_OK);
}

// Both managers go before the device they were initialised on.
void SoundTest::TearDown() {
  se_.Release();
  music_.Release();
  device_.Release();
  streams_.Release();
  fs::current_path(old_);
  EngineTest::TearDown();
}

void SoundTest::Put(const std::string& path, const std::string& bytes) { WriteWholeFile(fs::path("data") / path, bytes); }

// Each sample is written low byte first; 16384 becomes 0x00 then 0x40, repeated for both channels
// of every frame.
std::string SoundTest::Dc(int frames, std::int16_t value) {
  std::string data;
  for (int i = 0; i < frames * 2; ++i) {
    data += static_cast<char>(value & 0xFF);
    data += static_cast<char>((value >> 8) & 0xFF);
  }
  return MakeWav(WavHeader{}, data);
}

// With period 4 the frames run 0, 8, 16, 24, 0, ...; the values stay inside 16 bits only while
// period is at most 4096.
std::string SoundTest::Ramp(int frames, int period) {
  std::string data;
  for (int i = 0; i < frames; ++i) {
    const int v = (i % period) * 8;
    for (int c = 0; c < 2; ++c) {
      data += static_cast<char>(v & 0xFF);
      data += static_cast<char>((v >> 8) & 0xFF);
    }
  }
  return MakeWav(WavHeader{}, data);
}

// Pulls samples straight from the device's mixer, so nothing plays between calls.
std::vector<float> SoundTest::Render(std::size_t frames) {
  std::vector<float> out(frames * 2);
  device_->Mixer().Render(out.data(), static_cast<std::uint32_t>(frames));
  return out;
}

void SoundTest::Update() {
  se_->Update();
  music_->Update();
}
