#pragma once
// The sound-effect manager. Plays, stops, levels and StopAll are latched and committed together
// at Update; files are read and decoded at the call, so a bad file answers E_FAIL at once.
// Handles count from 1 and are never reused. Decoded effects live in a least-recently-used cache
// of 32 MiB; resident preloads stay outside it.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "engine/interfaces/sound.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "modules/sound/sound_mixer.h"
#include "modules/sound/wav_reader.h"

class KivoPcmDevice;

class KivoSeMng final : public KivoRefObject<IKSeMng> {
 public:
  static constexpr std::size_t kCacheBytes = 32u << 20;
  static constexpr std::int64_t kStopAllFadeMs = 50;

  KivoSeMng() = default;
  ~KivoSeMng() override;

  HRESULT Initialize(IKPcmDevice* device) override;
  HRESULT Update() override;
  HRESULT Preload(std::int32_t id, const char* path, std::int32_t flag) override;
  HRESULT Play(const char* path, std::int32_t loop, std::int32_t* handle) override;
  HRESULT PlayPreloaded(std::int32_t id, std::int32_t loop, std::int32_t* handle) override;
  HRESULT Stop(std::int32_t handle) override;
  bool IsPlaying(std::int32_t handle) override;
  HRESULT SetLevel(std::int32_t level) override;
  std::int32_t GetLevel() override { return level_; }
  HRESULT StopAll() override;
  HRESULT SetSoundLevel(std::int32_t handle, std::int32_t level) override;

  std::size_t CachedBytes() const { return cacheBytes_; }

 private:
  using Clip = std::shared_ptr<const sound::PcmClip>;
  struct Effect {
    Clip clip;  // until started
    sound::SoundMixer::VoiceId voice = 0;
    bool loop = false;
    bool started = false;
    bool stop = false;      // cut at the next Update
    bool fadeOut = false;   // StopAll's fade at the next Update
    bool levelDirty = false;
    std::int32_t level = 0;
  };
  struct Preloaded {
    std::string path;
    Clip resident;  // empty: through the cache
  };

  Clip Cached(const std::string& path);
  HRESULT Start(const Clip& clip, std::int32_t loop, std::int32_t* handle);

  ref_ptr<IKPcmDevice> deviceRef_;
  KivoPcmDevice* device_ = nullptr;
  std::int32_t level_ = 0;
  std::int32_t nextHandle_ = 1;
  std::map<std::int32_t, Effect> effects_;
  std::map<std::int32_t, Preloaded> preloads_;
  std::list<std::pair<std::string, Clip>> cache_;  // most recent first
  std::size_t cacheBytes_ = 0;
};
