// The sample's looping rain as a continual sound effect, played by its effect job through the
// built sound module under SDL's disk driver: the recording shows the fade-in from -30 dB to the
// target over 1000 ms, no dip where the loop joins, the 2000 ms fade-out back to -30 dB, and
// silence once the job has let the sound go. The job's clock follows the recording's audio time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "adv/scene/se_effect_job.h"
#include "engine/data/cdb_node.h"
#include "engine/interfaces/counter.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/sound.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/clock.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_files.h"
#include "tests/support/wav_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;
constexpr std::size_t kWindow = kRate / 100;  // 10 ms
constexpr std::int32_t kTarget = -600;
// After the loop has joined once (it is 3 s long).
constexpr int kStopAtMs = 4000;

double Db(double a, double b) { return 20.0 * std::log10(a / b); }

int AudioMsOf(const std::vector<float>& stereo) { return static_cast<int>(stereo.size() / 2 * 1000 / kRate); }

// RMS of a 16-bit mono WAV's samples (full scale 1).
double WavRms(const std::string& bytes) {
  const std::size_t data = bytes.find("data");
  if (data == std::string::npos || data + 8 > bytes.size()) return 0;
  std::uint32_t size = 0;
  std::memcpy(&size, bytes.data() + data + 4, 4);
  const std::size_t n = std::min<std::size_t>(size, bytes.size() - data - 8) / 2;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::int16_t v = 0;
    std::memcpy(&v, bytes.data() + data + 8 + 2 * i, 2);
    sum += (v / 32768.0) * (v / 32768.0);
  }
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

class AdvEffectRainDisk : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    old_ = fs::current_path();
    fs::current_path(dir_.path());
    const std::string rain = ReadWholeFile(KIVO_SAMPLE_TREE_DIR "/data/se/rain.wav");
    reference_ = WavRms(rain);
    ASSERT_GT(reference_, 0.01);
    WriteWholeFile("data/se/rain.wav", rain);
    IKInterfaceMng* mng = GetInterfaceMng();
    ASSERT_EQ(mng->LoadModule((std::string(KIVO_MODULE_DIR) + "/sound.dll").c_str()), S_OK);
    GetStreamMng()->SetAlias("se", "data/se");
    plat::UseFakeClock(true, 0);
    counter_ = KivoCreate<IKCounter>(kivo_id::CLSID_KivoCounter);
    ASSERT_TRUE(counter_);
    counter_->Init(0);
    mng->SetInstance(kivo_id::IID_BaseCounter, counter_.Get());
    device_ = KivoCreate<IKPcmDevice>(kivo_id::CLSID_PcmDevice);
    se_ = KivoCreate<IKSeMng>(kivo_id::CLSID_SeMng);
    ASSERT_TRUE(device_ && se_);
    ASSERT_EQ(device_->Initialize(nullptr), S_OK);
    ASSERT_EQ(se_->Initialize(device_.Get()), S_OK);
    mng->SetInstance(kivo_id::IID_SeMng, se_.Get());
    // Decoded once before the clock counts: the job's own play then starts without a delay.
    std::int32_t warm = -1;
    ASSERT_EQ(se_->Play("se/rain.wav", 0, &warm), S_OK);
    se_->Stop(warm);
    se_->Update();
    base_ = RecordedFrames();
  }
  void TearDown() override {
    IKInterfaceMng* mng = GetInterfaceMng();
    mng->SetInstance(kivo_id::IID_SeMng, nullptr);
    mng->SetInstance(kivo_id::IID_BaseCounter, nullptr);
    se_.Release();
    device_.Release();
    counter_.Release();
    fs::current_path(old_);
    EngineTest::TearDown();
  }
  static std::size_t RecordedFrames() {
    std::error_code ec;
    const auto size = fs::file_size(KIVO_DISK_AUDIO_FILE, ec);
    return ec ? 0 : static_cast<std::size_t>(size) / (sizeof(float) * 2);
  }
  int AudioMs() const { return static_cast<int>((RecordedFrames() - base_) * 1000 / kRate); }
  // One frame of the game on audio time: the clock, the job, then the effects' manager.
  void Frame(SeEffectJob* job) {
    const int now = AudioMs();
    if (now > clockMs_) {
      plat::AdvanceFakeTimeMs(static_cast<std::uint32_t>(now - clockMs_));
      clockMs_ = now;
    }
    counter_->Update();
    job->Update();
    se_->Update();
    std::this_thread::yield();
  }

  TempDir dir_;
  fs::path old_;
  double reference_ = 0;
  ref_ptr<IKCounter> counter_;
  ref_ptr<IKPcmDevice> device_;
  ref_ptr<IKSeMng> se_;
  std::size_t base_ = 0;
  int clockMs_ = 0;
};

}  // namespace

TEST_F(AdvEffectRainDisk, RainFadesInLoopsWithoutADipFadesOutAndStops) {
  const ref_ptr<IKCDBNode> line = CreateCDBNode();
  line->GetOrCreateString("command")->Set("se_loop");
  line->GetOrCreateString("param/file")->Set("rain.wav");
  line->GetOrCreateString("param/vol")->Set(std::to_string(kTarget).c_str());
  line->GetOrCreateString("param/fadein")->Set("1000");
  const ref_ptr<SeEffectJob> job(new SeEffectJob());
  job->Bind("se_loop", nullptr);
  job->Setup(line.Get(), nullptr);
  job->OnAttach();
  int startMs = -1, stopAskedMs = -1, doneMs = -1, letGoMs = -1;
  while (AudioMs() < kStopAtMs + 2600) {
    Frame(job.Get());
    if (startMs < 0 && job->Handle() != -1) startMs = clockMs_;
    if (stopAskedMs < 0 && AudioMs() >= kStopAtMs) {
      job->SetFadeOut(2000);
      job->Setup(nullptr, nullptr);
      stopAskedMs = clockMs_;
    }
    if (doneMs < 0 && job->State() == SeEffectJob::kDone && stopAskedMs >= 0) {
      // Detached from a tree this would happen at the next frame; here at once.
      job->OnDetach();
      doneMs = clockMs_;
      // Where the recording stood when the sound was let go: a slow frame lets it go later.
      letGoMs = AudioMs();
    }
  }
  se_.Release();
  device_.Release();  // closes the output: the recording is complete
  ASSERT_GE(startMs, 0);
  ASSERT_GE(doneMs, 0);

  std::vector<float> out(fs::file_size(KIVO_DISK_AUDIO_FILE) / sizeof(float));
  std::ifstream(KIVO_DISK_AUDIO_FILE, std::ios::binary).read(reinterpret_cast<char*>(out.data()),
                                                             static_cast<std::streamsize>(out.size() * sizeof(float)));
  out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(base_ * 2));
  WriteFloatWav(fs::path(KIVO_DISK_AUDIO_FILE).replace_extension(".wav"), out, kRate);
  // The device's buffering delays what the job set: times are taken from where sound begins.
  int latency = 0;
  while (startMs + latency < AudioMsOf(out) &&
         WindowRms(out, static_cast<std::size_t>(startMs + latency) * kRate / 1000, kRate / 1000) < 1e-5)
    ++latency;
  ASSERT_LT(latency, 1000);
  // Levels in dB of the sound at full level, in a 10 ms window from ms (job time).
  auto level = [&](int ms) {
    return Db(WindowRms(out, static_cast<std::size_t>(ms + latency) * kRate / 1000, kWindow), reference_);
  };
  // The fade-in: the first windows near -30 dB, the target once the 1000 ms have passed.
  EXPECT_NEAR(level(startMs + 10), -30.0, 1.0);
  EXPECT_GT(level(startMs + 500), -30.0 + 3);
  EXPECT_LT(level(startMs + 500), kTarget / 100.0 - 3);
  // The hold: the target over the whole of it; rain is noise, so shorter stretches wander a little,
  // but no 100 ms stretch and no 10 ms window falls off: the 3 s loop joins (at 3000 ms) unheard.
  double sum = 0;
  int windows = 0;
  for (int ms = startMs + 1100; ms + 10 < stopAskedMs - 50; ms += 10, ++windows) {
    SCOPED_TRACE(ms);
    const double db = level(ms);
    sum += std::pow(10.0, db / 10.0);
    EXPECT_GT(db, kTarget / 100.0 - 6.0);
    if ((ms - startMs) % 100 == 0 && ms + 100 < stopAskedMs - 50) {
      double block = 0;
      for (int k = 0; k < 10; ++k) block += std::pow(10.0, level(ms + 10 * k) / 10.0);
      EXPECT_NEAR(10.0 * std::log10(block / 10.0), kTarget / 100.0, 1.5);
    }
  }
  ASSERT_GT(windows, 200);
  EXPECT_NEAR(10.0 * std::log10(sum / windows), kTarget / 100.0, 0.3);
  // The fade-out: half-way well between, at its end near -30 dB, 50 ms later silence.
  EXPECT_LT(level(stopAskedMs + 1000), kTarget / 100.0 - 1);
  EXPECT_NEAR(level(doneMs - 30), -30.0, 1.5);
  const std::size_t silent = static_cast<std::size_t>(std::max(doneMs, letGoMs) + 50 + latency) * kRate / 1000;
  ASSERT_LT(silent + kWindow, out.size() / 2);
  EXPECT_LT(WindowRms(out, silent, kWindow), 1e-4);
}
