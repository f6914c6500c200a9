// The voice test of the volume page through the built sound module under SDL's disk driver: the
// "ルミコ" row, let go, is heard as that speaker's voice. The driver plays in real time, so each
// frame waits (yielding, never sleeping) until the recording has caught up with the frame clock.
// The recording and a WAV of it stay in the build tree for a person to listen to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/data/cdb_values.h"
#include "platform/clock.h"
#include "platform/event_injection.h"
#include "tests/screens/config_run.h"
#include "tests/support/audio_clock.h"
#include "tests/support/wav_file.h"

namespace fs = std::filesystem;

namespace {

using disk_audio::AudioClockJob;
using disk_audio::kMs;
using disk_audio::kRate;
using disk_audio::RecordedFrames;

double Rms(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
  to = std::min(to, stereo.size() / 2);
  if (from >= to) return 0.0;
  double sum = 0;
  for (std::size_t i = 2 * from; i < 2 * to; ++i) sum += static_cast<double>(stereo[i]) * stereo[i];
  return std::sqrt(sum / static_cast<double>(2 * (to - from)));
}

// The fundamental of the left channel over [from, from + count): the lag of the highest
// normalised autocorrelation between 80 and 500 Hz.
double Pitch(const std::vector<float>& stereo, std::size_t from, std::size_t count) {
  std::size_t best = 0;
  double bestScore = -1;
  for (std::size_t lag = kRate / 500; lag <= kRate / 80; ++lag) {
    double sum = 0, a = 0, b = 0;
    for (std::size_t i = from; i + lag < from + count && 2 * (i + lag) < stereo.size(); ++i) {
      const double x = stereo[2 * i], y = stereo[2 * (i + lag)];
      sum += x * y;
      a += x * x;
      b += y * y;
    }
    const double score = a > 0 && b > 0 ? sum / std::sqrt(a * b) : 0;
    if (score > bestScore) {
      bestScore = score;
      best = lag;
    }
  }
  return best ? static_cast<double>(kRate) / static_cast<double>(best) : 0;
}

class MenuConfigVoiceDiskTest : public ConfigRunTest {
 protected:
  MenuConfigVoiceDiskTest() { useSoundModule_ = true; }
};

TEST_F(MenuConfigVoiceDiskTest, TheLumikoRowSpeaksInHerVoiceWhenLetGo) {
  Global()->GetOrCreateLong("/config/volume/voice")->Set(0);
  Global()->GetOrCreateLong("/config/volume/name/ルミコ")->Set(-1);
  SetStepMs(10);
  ref_ptr<AudioClockJob> clock(new AudioClockJob(KIVO_CONFIG_AUDIO_FILE));
  Root()->AddChild(clock.Get(), 0x7FFFFFFE);

  std::uint32_t letGoAt = 0;
  auto move = [this](std::int32_t v) {
    return Do([this, v] {
      const KivoPoint p = SliderPoint(SliderRow(4), v);
      plat::InjectMouseMove(p.x, p.y);
    });
  };
  const std::vector<Step> steps = {ScreenUp(), Wait(5), move(-1), Wait(3), Button(0, true), Wait(3), move(0), Wait(3),
                                   Do([&] {
                                     letGoAt = plat::TimeMs();
                                     plat::InjectButton(0, false);
                                   }),
                                   Wait(100), Key(27)};
  const ScreenRun run = RunPage("volume", steps);
  clock->Detach();
  EXPECT_EQ(run.error, "");
  ASSERT_TRUE(StepsDone());
  ASSERT_FALSE(clock->Stalled()) << "the recording kept up";

  std::ifstream in(KIVO_CONFIG_AUDIO_FILE, std::ios::binary);
  std::vector<float> out(RecordedFrames(KIVO_CONFIG_AUDIO_FILE) * 2);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(float)));
  WriteFloatWav(fs::path(KIVO_CONFIG_AUDIO_FILE).replace_extension(".wav"),
                std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(clock->StartFrame() * 2), out.end()), kRate);

  const std::size_t at = clock->AtOrBefore(letGoAt);
  EXPECT_LT(Rms(out, clock->StartFrame(), at), 1e-4) << "silent until the knob is let go";
  const double heard = Rms(out, at, at + 600 * kMs);
  EXPECT_GT(heard, 1e-2) << "the voice is heard at full volume";
  // Her test voice speaks at 300 Hz (the other speakers' at 95 to 260 Hz).
  std::size_t loudest = at;
  double peak = 0;
  for (std::size_t f = at; f < at + 600 * kMs; f += 20 * kMs) {
    const double r = Rms(out, f, f + 20 * kMs);
    if (r > peak) {
      peak = r;
      loudest = f;
    }
  }
  EXPECT_NEAR(Pitch(out, loudest, 40 * kMs), 300.0, 15.0);
}

}  // namespace
