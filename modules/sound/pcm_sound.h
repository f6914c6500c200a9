#pragma once
// One voice object: a file decoded whole, played through the device's mixer at master + its own
// level. Calls take effect at once. The mixer holds the decoded data while the voice sounds, so
// a stop's fade outlives Close and the object's last Release.
#include <memory>

#include "engine/interfaces/sound.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "modules/sound/sound_mixer.h"
#include "modules/sound/wav_reader.h"

class KivoPcmDevice;

class KivoPcmSound final : public KivoRefObject<IKPcmSound> {
 public:
  explicit KivoPcmSound(KivoPcmDevice* device);
  ~KivoPcmSound() override;

  HRESULT Play(std::int32_t flags) override;
  HRESULT Close() override;
  HRESULT SetLevel(std::int32_t level) override;
  std::int32_t GetLevel() override { return level_; }
  bool IsPlaying() override;
  HRESULT Open(const char* path, std::int32_t flags) override;
  HRESULT Stop(std::int32_t fadeMs) override;

 private:
  ref_ptr<IKPcmDevice> deviceRef_;
  KivoPcmDevice* device_;
  std::shared_ptr<const sound::PcmClip> clip_;
  sound::SoundMixer::VoiceId voice_ = 0;
  bool looping_ = false;
  bool stopping_ = false;
  std::int32_t level_ = 0;
};
