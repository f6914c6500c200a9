#pragma once
// WAV files for tests: writing fixtures of any header (damaged ones too), tones, and reading and
// writing float stereo output so that a person can listen to what a test heard.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct WavHeader {
  std::uint16_t tag = 1;
  std::uint16_t channels = 2;
  std::uint32_t rate = 48000;
  std::uint16_t bits = 16;
  std::uint16_t blockAlign = 0;  // 0: channels * bits / 8
};

// "RIFF" + "WAVE" + "fmt " + "data" around data, sizes as the header says.
std::string MakeWav(const WavHeader& h, const std::string& data);
// A 16-bit sine of freq Hz, ms long, at amplitude (0..1) on every channel.
std::string ToneWav(double freq, int ms, std::uint32_t rate = 48000, std::uint16_t channels = 2,
                    double amplitude = 0.5);
// 32-bit float stereo WAV of interleaved samples.
void WriteFloatWav(const std::filesystem::path& path, const std::vector<float>& stereo, std::uint32_t rate);
// Float stereo samples of a 32-bit float WAV written by WriteFloatWav (false when it is not one).
bool ReadFloatWav(const std::filesystem::path& path, std::vector<float>* stereo, std::uint32_t* rate);

// RMS of the left channel over frames [from, from + count).
double WindowRms(const std::vector<float>& stereo, std::size_t from, std::size_t count);
