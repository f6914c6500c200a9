#pragma once
// The PCM device: owns the audio output and the mixer every sound of the module plays through.
// The managers and voice objects keep a reference to it, so it closes the output last.
#include <memory>

#include "engine/interfaces/sound.h"
#include "engine/runtime/object/ref_count.h"
#include "modules/sound/audio_out.h"
#include "modules/sound/sound_mixer.h"

class KivoPcmDevice final : public KivoRefObject<IKPcmDevice> {
 public:
  KivoPcmDevice();
  ~KivoPcmDevice() override;

  HRESULT Initialize(IKWindow* window) override;
  HRESULT SetMasterLevel(std::int32_t level) override;
  std::int32_t GetMasterLevel() override { return masterLevel_; }
  HRESULT CreateSound(IKPcmSound** out) override;

  // This module's initialised device behind the interface, else null.
  static KivoPcmDevice* FromInterface(IKPcmDevice* device);

  sound::SoundMixer& Mixer() { return *mixer_; }
  // Commits the latched master level (a manager's Update) and a manager's own group gain.
  void CommitGroup(sound::VoiceGroup group, float managerGain);
  // Frees what finished voices held.
  void Reap() { mixer_->Reap(); }
  // The mixer is rendered by the audio output's own thread (not by hand, as in tests).
  bool HasOutput() const { return out_.IsOpen(); }

  // Initialises a device over a mixer rendered by hand instead of an audio output (tests).
  HRESULT InitializeWithoutOutput();

 private:
  std::unique_ptr<sound::SoundMixer> mixer_;
  sound::AudioOut out_;
  bool initialized_ = false;
  std::int32_t masterLevel_ = 0;
};
