// The music under a voice and the mute key, through the built sound module under SDL's disk
// driver: what the reader hears. The driver plays in real time, so each frame waits (yielding,
// never sleeping) until the recording has caught up with the frame clock, and the frame clock
// follows the recording when frames are slow; frame times then map to places in the recording.
// What a loaded machine moves (how late a frame notices an end or a key) is measured in the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include <time.h>

#include "engine/interfaces/sound.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "platform/clock.h"
#include "platform/event_injection.h"
#include "tests/adv/adv_fixture.h"
#include "tests/support/audio_clock.h"
#include "tests/support/wav_file.h"

namespace fs = std::filesystem;

namespace {

using disk_audio::AudioClockJob;
using disk_audio::kMs;
using disk_audio::kRate;
using disk_audio::RecordedFrames;
constexpr auto Rms = disk_audio::StereoRms;

// The first frame in [from, to) whose sample reaches a twentieth of the span's peak: the music's
// start, at the same point of its waveform on each pass.
std::size_t Onset(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
  to = std::min(to, stereo.size() / 2);
  float peak = 0;
  for (std::size_t i = 2 * from; i < 2 * to; ++i) peak = std::max(peak, std::fabs(stereo[i]));
  for (std::size_t i = from; i < to; ++i)
    if (std::max(std::fabs(stereo[2 * i]), std::fabs(stereo[2 * i + 1])) >= peak / 20) return i;
  return to;
}

}  // namespace

using AdvPageSoundDisk = AdvPageTest;

// The same piece twice from its start, once with a voice over it 1 s in and once without: at the
// same places of the piece, the first pass is 10 dB lower while the voice speaks and level again
// after it. Then the mute key, bound to the middle button, silences everything.
TEST_F(AdvPageSoundDisk, MusicDropsTenDecibelsUnderAVoiceAndTheMuteKeySilencesAll) {
  IKCDBNode* config = scenario_->GetGlobalCDB();
  ASSERT_TRUE(config);
  config->GetOrCreateString("config/avg/music_over_voice")->Set("down");
  // The voice itself at its quietest (-50 dB), so that what is measured is the music.
  config->GetOrCreateLong("config/volume/voice")->Set(-10);
  config->GetOrCreateString("config/key_config/middle_button")->Set("mute_switch");
  ASSERT_EQ(s_->ApplyKeyConfig(), S_OK);
  GiveWindows();
  SetStepMs(10);
  ref_ptr<AudioClockJob> clock(new AudioClockJob(KIVO_DISK_AUDIO_FILE));
  Root()->AddChild(clock.Get(), 0x7FFFFFFE);

  std::uint32_t passA = 0, passB = 0, voiceAt = 0, muteAt = 0, mutedAt = 0;
  int framesToMute = 0;
  // The frame the mute key's request took effect; the run ends half a second of audio later.
  ref_ptr<FrameProbe> probe(new FrameProbe([&] {
    if (!muteAt || mutedAt) {
      if (mutedAt && plat::TimeMs() - mutedAt >= 500)
        if (IKApp* app = KivoAppManager::GetCurrentApp()) app->Quit(0);
      return;
    }
    ++framesToMute;
    if (CdbLong(config, "/config/volume/mute", -1) == 1) mutedAt = plat::TimeMs();
  }));
  Root()->AddChild(probe.Get(), 0x7FFFFFFD);
  bool played = true;
  At(200, [&] {
    passA = plat::TimeMs();
    played = played && GetMusicMng()->Play("music/bgm01.wav", 1, 0, 0, 0) >= 0;
  });
  At(1200, [&] {
    voiceAt = plat::TimeMs();
    played = played && scene_->Voices()->Play("planes_v01.wav", "", 0) >= 0 && scene_->Voices()->Start() >= 0;
  });
  At(4800, [&] { GetMusicMng()->Stop(0); });
  At(5200, [&] {
    passB = plat::TimeMs();
    played = played && GetMusicMng()->Play("music/bgm01.wav", 1, 0, 0, 0) >= 0;
  });
  At(9800, [&] {
    muteAt = plat::TimeMs();
    plat::InjectButton(2, true);
  });
  At(9840, [] { plat::InjectButton(2, false); });
  At(12000, [] {  // the mute never came
    if (IKApp* app = KivoAppManager::GetCurrentApp()) app->Quit(0);
  });
  // The first page waits for a click: the page's own loop takes the mute key's request.
  EXPECT_FALSE(Play("planes"));
  probe->Detach();
  clock->Detach();
  ASSERT_TRUE(played);
  ASSERT_FALSE(clock->Stalled()) << "the recording kept up";
  EXPECT_EQ(CdbLong(config, "/config/volume/mute", -1), 1);

  std::ifstream in(KIVO_DISK_AUDIO_FILE, std::ios::binary);
  std::vector<float> out(RecordedFrames(KIVO_DISK_AUDIO_FILE) * 2);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(float)));
  WriteFloatWav(fs::path(KIVO_DISK_AUDIO_FILE).replace_extension(".wav"),
                std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(clock->StartFrame() * 2), out.end()),
                kRate);

  const std::size_t a = Onset(out, clock->AtOrBefore(passA), clock->After(passA) + 500 * kMs);
  const std::size_t b = Onset(out, clock->AtOrBefore(passB), clock->After(passB) + 500 * kMs);
  ASSERT_GT(Rms(out, b, b + 1000 * kMs), 1e-3) << "the music was heard";
  // The voice starts 1 s into the piece and lasts 1.5 s; lowering and rising take 700 ms each,
  // and each starts at the first frame that sees the voice start or end: a frame late at most.
  const std::size_t frame = clock->LongestFrame(passA, passB) / kMs;
  const std::size_t voiceInPiece = (clock->AtOrBefore(voiceAt) - clock->AtOrBefore(passA)) / kMs;
  ASSERT_LT(voiceInPiece, 1100 + frame);
  struct Window {
    std::size_t from, to;
    double db;
  };
  const Window lowered{std::max<std::size_t>(1800, voiceInPiece + 700 + frame + 30), voiceInPiece + 1450, -10.0};
  const Window risen{std::max<std::size_t>(3500, voiceInPiece + 1500 + 700 + 2 * frame + 30), 4400, 0.0};
  for (const Window& w : {lowered, risen}) {
    SCOPED_TRACE(w.from);
    ASSERT_GE(w.to, w.from + 150) << "frames " << frame << " ms apart leave too little to measure";
    const double under = Rms(out, a + w.from * kMs, a + w.to * kMs);
    const double alone = Rms(out, b + w.from * kMs, b + w.to * kMs);
    EXPECT_NEAR(20 * std::log10(under / alone), w.db, 0.3);
  }

  const std::size_t key = clock->After(muteAt);
  EXPECT_GT(Rms(out, key - 200 * kMs, key - 50 * kMs), 1e-3) << "playing before the key";
  ASSERT_NE(mutedAt, 0u);
  EXPECT_LE(framesToMute, 8) << "the request is taken within a few frames of the key (held for four)";
  // The levels are applied by the next frame at the latest; then the device's buffer and glide.
  const std::size_t muted = clock->After(mutedAt);
  ASSERT_GE(out.size() / 2, muted + 400 * kMs);
  for (std::size_t at = muted + 50 * kMs; at < muted + 400 * kMs; at += 10 * kMs)
    EXPECT_LT(Rms(out, at, at + 10 * kMs), 1e-4) << (at - key) / kMs << " ms after the key";
}
