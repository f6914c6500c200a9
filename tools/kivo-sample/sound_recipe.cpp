/*
 * Turns a sound recipe into the bytes of a 16-bit PCM WAV file. MakeSound reads the text line by
 * line and keeps the current envelope, low-pass, pan and noise seed in a State. It hands each
 * tone, note sequence or voice to a Mixer, which sums them into a double buffer sized by the
 * length statement. After parsing, the mix is refused if it clips or is silent, lowered to the
 * peak limit if it is louder, optionally cut at a loop point, and written out behind a RIFF
 * header. The first error stops the run with a file and line reason.
 */
#include "tools/kivo-sample/sound_recipe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "tools/common/description_words.h"
#include "tools/kivo-sample/picture_description.h"

namespace sample_gen {

namespace {

// Upper bound for the length statement in seconds, the same figure its error message gives.
constexpr double kMaxLength = 120;
constexpr double kPeak = 0.70794578;  // -3 dBFS

// Attack, decay and release are in seconds and s is a level; the defaults give a 5 ms rise, a 50
// ms fall to 0.7 and a 50 ms fade at the end.
struct Env {
  double a = 0.005, d = 0.05, s = 0.7, r = 0.05;
  // Linear attack and decay, then a release ramp over the last r seconds that multiplies whatever
  // level applies. With the defaults and dur 1, t = 0.03 gives 1 - 0.3 * 0.025 / 0.05 = 0.85, and
  // t = 0.98 gives 0.7 * 0.4 = 0.28.
  double At(double t, double dur) const {
    double v;
    if (t < a) v = t / a;
    else if (t < a + d) v = 1 - (1 - s) * (t - a) / d;
    else v = s;
    if (t > dur - r) v *= std::max(0.0, (dur - t) / r);
    return v;
  }
};

// Settings that statements change and later tones read. noise carries over from tone to tone, so
// the noise wave continues its sequence instead of restarting, and the fixed seed renders a recipe
// the same way each time.
struct State {
  Env env;
  double lowpass = 0;
  double pan = 0;
  std::uint32_t noise = 0x12345678u;
};

// phase counts cycles, and only its fractional part picks the point in the wave. Any kind not
// named here falls through to noise; MakeSound passes only the five accepted names.
double Wave(const std::string& kind, double phase, std::uint32_t* noise) {
  const double f = phase - std::floor(phase);
  if (kind == "sine") return std::sin(2 * M_PI * f);
  if (kind == "square") return f < 0.5 ? 0.8 : -0.8;
  if (kind == "saw") return 2 * f - 1;
  // Triangle runs from -1 at f = 0 up to 1 at f = 0.5 and back, so f = 0.25 and f = 0.75 both give
  // 0.
  if (kind == "triangle") return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
  *noise ^= *noise << 13, *noise ^= *noise >> 17, *noise ^= *noise << 5;
  // The line above advances the shared seed by a xorshift step. The low 16 bits then map onto
  // -1..1, where 0 gives -1 and 65535 gives 1.
  return static_cast<double>(*noise & 0xFFFF) / 32767.5 - 1;
}

// A name is a letter A to G, an optional # or b, and one octave digit 0 to 8, with nothing after
// it. The MIDI number (octave + 1) * 12 + semitone is set against A4 = 69 = 440 Hz, so "C4" is 60
// (about 261.63 Hz) and "Cb4" is 59.
bool NoteFrequency(const std::string& name, double* hz) {
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return false;
  int semi = kSemis[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') ++semi, ++i;
  else if (name[i] == 'b') --semi, ++i;
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return false;
  const int midi = (name[i] - '0' + 1) * 12 + semi;
  *hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

// Sums every sound source into one interleaved sample buffer. The buffer stays empty, and
// HasLength false, until SetLength is called.
class Mixer {
 public:
  explicit Mixer(SoundFormat f) : f_(f) {}
  // Zeroes the buffer to seconds * rate frames of channels samples each; 2 s at 22050 Hz stereo is
  // 88200 values. A second length statement therefore discards everything mixed before it.
  void SetLength(double seconds) { mix_.assign(static_cast<std::size_t>(seconds * f_.rate) * f_.channels, 0.0); }
  bool HasLength() const { return !mix_.empty(); }

  void Tone(const State& st, const std::string& wave, double start, double dur, double f0, double f1, double amp,
            std::uint32_t* noise) {
    const std::size_t frames = mix_.size() / f_.channels;
    double phase = 0, lp = 0;
    // One-pole low-pass coefficient: 1000 Hz at 22050 Hz gives about 0.248, while 0 gives 1, which
    // makes lp follow v exactly.
    const double alpha = st.lowpass > 0 ? 1 - std::exp(-2 * M_PI * st.lowpass / f_.rate) : 1;
    // Frames past the buffer's end are dropped by the loop bound, so a tone may run past the
    // length.
    const auto first = static_cast<std::size_t>(std::max(0.0, start) * f_.rate);
    const auto count = static_cast<std::size_t>(dur * f_.rate);
    for (std::size_t k = 0; k < count && first + k < frames; ++k) {
      const double t = static_cast<double>(k) / f_.rate;
      // The frequency glides linearly from f0 to f1 over dur, and phase accumulates it so the
      // glide has no jumps.
      const double freq = f0 + (f1 - f0) * t / dur;
      phase += freq / f_.rate;
      double v = Wave(wave, phase, noise) * st.env.At(t, dur) * amp;
      lp += alpha * (v - lp);
      Add(first + k, lp, st.pan);
    }
  }

  // A pulse train through two vowel resonators.
  void Voice(const State& st, double start, double pitch, double amp, const std::string& vowels) {
    // A vowel's position in this string indexes kF. MakeSound admits only these five letters, so
    // strchr finds each one.
    static const char kVowels[] = "aiueo";
    // First and second formant in Hz for a, i, u, e and o in that order; u, for example, uses 350
    // and 1300.
    static const double kF[5][2] = {{800, 1200}, {300, 2300}, {350, 1300}, {500, 1900}, {450, 800}};
    const std::size_t frames = mix_.size() / f_.channels;
    const double syllable = 0.09;
    for (std::size_t n = 0; n < vowels.size(); ++n) {
      const char* at = std::strchr(kVowels, vowels[n]);
      const double* f = kF[at - kVowels];
      double y1[2] = {0, 0}, y2[2] = {0, 0}, phase = 0;
      // Syllable n starts n * 0.09 s after start, so "aiu" covers 0.27 s.
      const auto first = static_cast<std::size_t>((start + n * syllable) * f_.rate);
      const auto count = static_cast<std::size_t>(syllable * f_.rate);
      // The resonators' gain depends on pitch and vowel, so each syllable is scaled to amp.
      std::vector<double> syl;
      for (std::size_t k = 0; k < count && first + k < frames; ++k) {
        const double t = static_cast<double>(k) / f_.rate;
        // Pitch falls a little over each syllable, as speech does.
        phase += pitch * (1.05 - 0.1 * t / syllable) / f_.rate;
        // The excitation is 1 for the first tenth of each pitch period and 0 for the rest.
        const double src = phase - std::floor(phase) < 0.1 ? 1.0 : 0.0;
        double out = 0;
        for (int j = 0; j < 2; ++j) {
          // A two-pole resonator with pole radius r, giving a bandwidth of about 90 Hz around
          // f[j]. The second formant is mixed at 0.6 of the first.
          const double r = std::exp(-M_PI * 90 / f_.rate);
          const double c = 2 * r * std::cos(2 * M_PI * f[j] / f_.rate);
          const double y = (1 - r) * src + c * y1[j] - r * r * y2[j];
          y2[j] = y1[j], y1[j] = y;
          out += y * (j ? 0.6 : 1.0);
        }
        // A 12 ms linear fade in and out of each syllable; t = 0.006 gives 0.5.
        const double env = std::min(1.0, std::min(t, syllable - t) / 0.012);
        syl.push_back(out * env);
      }
      double peak = 0;
      for (double v : syl) peak = std::max(peak, std::fabs(v));
      // A syllable whose peak is 0 adds nothing instead of dividing by zero.
      for (std::size_t k = 0; k < syl.size() && peak > 0; ++k) Add(first + k, syl[k] / peak * amp, st.pan);
    }
  }

  std::vector<double>& Samples() { return mix_; }

 private:
  // Mono ignores pan. In stereo, pan 0 keeps both sides at full, pan 0.5 gives left 0.5 and right
  // 1, and pan -1 gives left 1 and right 0.
  void Add(std::size_t frame, double v, double pan) {
    if (f_.channels == 1) {
      mix_[frame] += v;
    } else {
      mix_[2 * frame] += v * std::min(1.0, 1 - pan);
      mix_[2 * frame + 1] += v * std::min(1.0, 1 + pan);
    }
  }
  SoundFormat f_;
  std::vector<double> mix_;
};

// Writes the value low byte first, the little-endian order RIFF uses.
void Put16(std::vector<std::uint8_t>* b, std::uint32_t v) { b->push_back(v & 0xFF), b->push_back((v >> 8) & 0xFF); }
void Put32(std::vector<std::uint8_t>* b, std::uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

}  // namespace

bool MakeSound(const std::string& text, const std::string& fileName, SoundFormat format,
               std::vector<std::uint8_t>* wav, std::string* error) {
  Mixer mixer(format);
  State st;
  bool loop = false;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // Builds "file:line: reason" from the current line number and returns false, so each check can
  // return the call's result directly.
  auto fail = [&](const std::string& why) {
    *error = fileName + ":" + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::vector<std::string> w;
    if (!tool_cli::SplitWords(line, &w)) return fail("unclosed quote");
    if (w.empty()) continue;
    const std::string& s = w[0];
    // Numbers land in v from index 0, whichever word they start at.
    double v[6] = {};
    // Reads n words starting at index from as expressions into v[0..n); too few words also fail.
    auto nums = [&](std::size_t from, std::size_t n) {
      for (std::size_t k = 0; k < n; ++k)
        if (from + k >= w.size() || !Expression(w[from + k], &v[k])) return false;
      return true;
    };
    // These statements write into the buffer, so it must exist first. Settings may still come
    // before length.
    const bool needsLength = s == "tone" || s == "notes" || s == "voice";
    if (needsLength && !mixer.HasLength()) return fail("length must come first");
    if (s == "length") {
      if (w.size() != 2 || !nums(1, 1) || v[0] <= 0 || v[0] > kMaxLength) return fail("length from 0 to 120 s");
      mixer.SetLength(v[0]);
    } else if (s == "envelope") {
      if (w.size() != 5 || !nums(1, 4) || v[0] <= 0 || v[1] <= 0 || v[3] <= 0 || v[2] < 0 || v[2] > 1)
        return fail("expected: envelope ATTACK DECAY SUSTAIN RELEASE");
      // Applies only to tones that follow; earlier ones keep the envelope they were rendered with.
      st.env = {v[0], v[1], v[2], v[3]};
    } else if (s == "lowpass") {
      if (w.size() != 2 || !nums(1, 1) || v[0] < 0) return fail("expected: lowpass HZ");
      st.lowpass = v[0];
    } else if (s == "pan") {
      if (w.size() != 2 || !nums(1, 1) || v[0] < -1 || v[0] > 1) return fail("pan from -1 to 1");
      st.pan = v[0];
    } else if (s == "loop") {
      if (w.size() != 1) return fail("loop takes nothing");
      loop = true;
    } else if (s == "tone") {
      // Seven words mean a glide, and v then holds start, duration, frequency, end frequency and
      // amplitude. With six words, amplitude is v[3] and the end frequency equals the start.
      const bool glide = w.size() == 7;
      if ((w.size() != 6 && !glide) || !nums(2, w.size() - 2)) return fail("expected: tone WAVE START DURATION FREQ [FREQ_END] AMP");
      static const std::vector<std::string> kWaves{"sine", "square", "saw", "triangle", "noise"};
      if (std::find(kWaves.begin(), kWaves.end(), w[1]) == kWaves.end()) return fail("unknown wave " + w[1]);
      const double amp = glide ? v[4] : v[3];
      if (v[0] < 0 || v[1] <= 0 || v[2] <= 0 || (glide && v[3] <= 0) || amp < 0 || amp > 1)
        return fail("bad tone numbers");
      mixer.Tone(st, w[1], v[0], v[1], v[2], glide ? v[3] : v[2], amp, &st.noise);
    } else if (s == "notes") {
      if (w.size() != 6 || !nums(2, 3) || v[1] <= 0 || v[2] < 0 || v[2] > 1)
        return fail("expected: notes WAVE START BEAT AMP \"NOTES\"");
      std::vector<std::string> notes;
      if (!tool_cli::SplitWords(w[5], &notes)) return fail("bad notes");
      // Notes play back to back from START, each lasting its beats times BEAT. With BEAT 0.25,
      // "G4*2" lasts 0.5 s, while "-" or "-*2" only moves the time on.
      double t = v[0];
      for (const std::string& n : notes) {
        const std::size_t star = n.find('*');
        double beats = 1;
        if (star != std::string::npos && (!Expression(n.substr(star + 1), &beats) || beats <= 0))
          return fail("bad note length " + n);
        const std::string name = n.substr(0, star);
        if (name != "-") {
          double hz;
          if (!NoteFrequency(name, &hz)) return fail("bad note " + n);
          mixer.Tone(st, w[1], t, beats * v[1], hz, hz, v[2], &st.noise);
        }
        t += beats * v[1];
      }
    } else if (s == "voice") {
      if (w.size() != 5 || !nums(1, 3) || v[0] < 0 || v[1] < 40 || v[1] > 1000 || v[2] < 0 || v[2] > 1)
        return fail("expected: voice START PITCH AMP \"VOWELS\"");
      if (w[4].empty() || w[4].find_first_not_of("aiueo") != std::string::npos) return fail("vowels are a i u e o");
      mixer.Voice(st, v[0], v[1], v[2], w[4]);
    } else {
      return fail("unknown statement " + s);
    }
  }
  // Checked again here for a recipe that never names a sound.
  if (!mixer.HasLength()) return fail("no length");
  std::vector<double>& mix = mixer.Samples();
  double peak = 0;
  for (double x : mix) peak = std::max(peak, std::fabs(x));
  // A peak above 1 is refused rather than scaled down.
  if (peak > 1.0) {
    lineNo = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "the recipe clips (peak %.2f)", peak);
    *error = fileName + ": " + buf;
    return false;
  }
  if (peak == 0) {
    *error = fileName + ": the recipe is silent";
    return false;
  }
  // Only loud mixes are lowered: peak 0.9 gives a gain of about 0.787, while peak 0.5 keeps gain
  // 1.
  const double gain = peak > kPeak ? kPeak / peak : 1.0;
  std::size_t frames = mix.size() / static_cast<std::size_t>(format.channels);
  if (loop) {
    // The loop point is the last rising zero crossing of the first channel, so the seam is silent.
    for (std::size_t k = frames - 1; k > frames / 2; --k)
      if (mix[(k - 1) * format.channels] < 0 && mix[k * format.channels] >= 0) {
        // Only frames after the midpoint are searched, and without a crossing there the whole
        // length stays. k becomes the new frame count, so the cut ends just before the rising
        // sample.
        frames = k;
        break;
      }
  }
  // Two bytes per sample. The RIFF size field is this plus the 36 header bytes that follow its
  // first 8.
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * format.channels * 2);
  std::vector<std::uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(&out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // A 16-byte fmt chunk for format 1 (integer PCM), holding channels, rate, bytes per second,
  // bytes per frame and 16 bits per sample.
  Put32(&out, 16);
  Put16(&out, 1);
  Put16(&out, static_cast<std::uint32_t>(format.channels));
  Put32(&out, static_cast<std::uint32_t>(format.rate));
  Put32(&out, static_cast<std::uint32_t>(format.rate * format.channels * 2));
  Put16(&out, static_cast<std::uint32_t>(format.channels * 2));
  Put16(&out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(&out, dataBytes);
  for (std::size_t i = 0; i < frames * format.channels; ++i) {
    // Rounds to the nearest step and stores the 16-bit two's complement form; -0.5 at gain 1 gives
    // -16384, written as the bytes 00 C0.
    const long s = std::lround(mix[i] * gain * 32767);
    Put16(&out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(s))));
  }
  *wav = std::move(out);
  return true;
}

}  // namespace sample_gen
