#pragma once
// Sound recipes of the sample game (UTF-8, one statement a line, "#" starts a comment). Times in
// seconds, frequencies in Hz, amplitudes 0..1; numbers as in picture descriptions.
//
//   length SECONDS                       the sound's length (required, up to 120 s)
//   envelope ATTACK DECAY SUSTAIN RELEASE   the shape of later tones (SUSTAIN a level 0..1)
//   lowpass HZ                           later tones pass a one-pole low-pass (0: off)
//   pan P                                later tones from -1 (left) to 1 (right); mono ignores it
//   tone WAVE START DURATION FREQ [FREQ_END] AMP   sine|square|saw|triangle|noise, gliding
//   notes WAVE START BEAT AMP "C4 E4 G4*2 - A4"    a sequence: a name and octave, "*N" beats,
//                                        "-" a rest of one beat
//   voice START PITCH AMP "aiueo"        vowel-formant blips, one a syllable of 0.09 s
//   loop                                 the sound loops: its end is cut at a zero crossing
// The mix must not clip (peak above 1 is an error); the result is lowered to -3 dBFS at most.
#include <cstdint>
#include <string>
#include <vector>

namespace sample_gen {

struct SoundFormat {
  int rate = 22050;
  int channels = 1;
};

// 16-bit PCM WAV file bytes; false with "FILE:LINE: reason" in *error.
bool MakeSound(const std::string& text, const std::string& fileName, SoundFormat format,
               std::vector<std::uint8_t>* wav, std::string* error);

}  // namespace sample_gen
