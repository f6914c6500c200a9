/*
 * Builds minimal RIFF WAVE files, a 16-byte fmt chunk and one data chunk, byte by byte in
 * little-endian order. It reads float files back by the fixed 44-byte layout that MakeWav
 * produces.
 */
#include "tests/support/wav_file.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

void Put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
std::uint32_t Get32(const std::string& s, std::size_t at) {
  return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
         static_cast<std::uint8_t>(s[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

}  // namespace

std::string MakeWav(const WavHeader& h, const std::string& data) {
  // A zero blockAlign is derived from the format: 2 channels of 16 bits give 2 * 16 / 8 = 4 bytes
  // per frame, and the byte rate is rate times that.
  const std::uint16_t align = h.blockAlign ? h.blockAlign : static_cast<std::uint16_t>(h.channels * h.bits / 8);
  std::string s = "RIFF";
  // The RIFF size counts everything after its own 8 bytes: "WAVE", the fmt chunk header and body,
  // the data chunk header, the data, and a pad byte when the data length is odd.
  Put32(s, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size() + (data.size() & 1)));
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, h.tag);
  Put16(s, h.channels);
  Put32(s, h.rate);
  Put32(s, h.rate * align);
  Put16(s, align);
  Put16(s, h.bits);
  s += "data";
  Put32(s, static_cast<std::uint32_t>(data.size()));
  s += data;
  if (data.size() & 1) s += '\0';
  return s;
}

std::string ToneWav(double freq, int ms, std::uint32_t rate, std::uint16_t channels, double amplitude) {
  // Truncates to whole frames: 44100 Hz for 10 ms gives 441 frames, each written once per channel.
  const std::size_t frames = static_cast<std::size_t>(rate) * static_cast<std::size_t>(ms) / 1000;
  std::string data;
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = std::sin(2.0 * M_PI * freq * static_cast<double>(i) / rate) * amplitude;
    const auto sample = static_cast<std::int16_t>(std::lround(v * 32767.0));
    for (int c = 0; c < channels; ++c) Put16(data, static_cast<std::uint16_t>(sample));
  }
  WavHeader h;
  h.channels = channels;
  h.rate = rate;
  return MakeWav(h, data);
}

void WriteFloatWav(const std::filesystem::path& path, const std::vector<float>& stereo, std::uint32_t rate) {
  std::string data(stereo.size() * sizeof(float), '\0');
  std::memcpy(data.data(), stereo.data(), data.size());
  WavHeader h;
  h.tag = 3;
  h.bits = 32;
  h.rate = rate;
  std::ofstream(path, std::ios::binary) << MakeWav(h, data);
}

bool ReadFloatWav(const std::filesystem::path& path, std::vector<float>* stereo, std::uint32_t* rate) {
  std::ifstream in(path, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (s.size() < 44 || s.compare(0, 4, "RIFF") != 0 || s.compare(36, 4, "data") != 0) return false;
  // Byte 20 is the low byte of the format tag, which must be 3, and byte 22 is the low byte of the
  // channel count, which must be 2.
  if (s[20] != 3 || s[22] != 2) return false;
  // The data length is capped at what the file holds after the 44-byte header, and trailing bytes
  // short of a whole float are dropped.
  const std::size_t bytes = std::min<std::size_t>(Get32(s, 40), s.size() - 44);
  stereo->resize(bytes / sizeof(float));
  std::memcpy(stereo->data(), s.data() + 44, stereo->size() * sizeof(float));
  *rate = Get32(s, 24);
  return true;
}

double WindowRms(const std::vector<float>& stereo, std::size_t from, std::size_t count) {
  double sum = 0;
  std::size_t n = 0;
  // Squares every second sample from index 0, the first channel of each frame, for count frames
  // from frame "from", stopping at the end of the data. An empty window gives 0.
  for (std::size_t i = from; i < from + count && i * 2 < stereo.size(); ++i, ++n) sum += stereo[i * 2] * stereo[i * 2];
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}
