#pragma once
// A device without an audio output, the two managers on it, and fixture files under the "se",
// "music" and "voice" aliases; the test renders the mixer by hand, so every sample is known.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/interfaces/stream_mng.h"
#include "engine/runtime/object/ref_ptr.h"
#include "modules/sound/music_mng.h"
#include "modules/sound/pcm_device.h"
#include "modules/sound/se_mng.h"
#include "tests/support/engine_test.h"

class SoundTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a fixture file under the temporary folder ("se/a.wav" etc.).
  void Put(const std::string& path, const std::string& bytes);
  // 16-bit stereo at 48000 Hz holding one value on both channels (value / 32768 after mixing).
  static std::string Dc(int frames, std::int16_t value = 16384);
  // 16-bit stereo at 48000 Hz whose frame i holds (i % period) * 8 on both channels.
  static std::string Ramp(int frames, int period);
  // Renders frames of output (left, right interleaved).
  std::vector<float> Render(std::size_t frames);
  // Frame-start helper: both managers' Update, in the application's order.
  void Update();

  TempDir dir_;
  std::filesystem::path old_;
  ref_ptr<IKStreamMng> streams_;
  ref_ptr<KivoPcmDevice> device_;
  ref_ptr<KivoSeMng> se_;
  ref_ptr<KivoMusicMng> music_;
};
