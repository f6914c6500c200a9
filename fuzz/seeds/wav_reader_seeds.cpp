// Seeds for the WAV reader: tones in the forms the game ships (8/16-bit PCM, mono and stereo,
// several rates) and a float file, made by the tests' own WAV writer.
#include <string>

#include "fuzz/fuzz_support.h"
#include "tests/support/wav_file.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  int n = 0;
  for (std::uint32_t rate : {22050u, 44100u, 48000u})
    for (std::uint16_t channels : {1, 2})
      fuzz::WriteFile(dir / ("tone_" + std::to_string(n++) + ".wav"), ToneWav(440.0, 30, rate, channels));
  WavHeader h8;
  h8.bits = 8;
  h8.channels = 1;
  fuzz::WriteFile(dir / "pcm8.wav", MakeWav(h8, std::string(480, '\x80')));
  WriteFloatWav(dir / "float.wav", std::vector<float>(960, 0.25f), 48000);
  return 0;
}
