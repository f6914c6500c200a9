#pragma once
// A sound stand-in that records: the four sound interfaces registered under the sound module's
// class ids, each call logged with the fake-clock time ("se.PlayPreloaded 0 0"). Install() also
// publishes a device, music manager and effect manager under their instance ids, as the
// application does with the real module, so code under test finds them through the accessors.
// Plays answer S_OK (Play writes handles 1, 2, ...); nothing sounds.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/interfaces/sound.h"
#include "engine/runtime/object/ref_ptr.h"

struct SoundCall {
  std::uint32_t timeMs;
  std::string call;
};

class RecordingSound final {
 public:
  RecordingSound();
  ~RecordingSound();
  RecordingSound(const RecordingSound&) = delete;
  RecordingSound& operator=(const RecordingSound&) = delete;

  // Registers the factories (where the sound module has not registered its own) and publishes
  // three recording services.
  void Install();
  // Withdraws the published services.
  void Uninstall();
  // Voices end by themselves ms after they start (fake clock); 0, the default, plays them until
  // they are stopped.
  void SetVoiceLength(std::uint32_t ms);

  const std::vector<SoundCall>& Calls() const;
  // The calls' texts alone, or those starting with prefix.
  std::vector<std::string> Texts(const std::string& prefix = {}) const;
  void Clear();

 private:
  ref_ptr<IKPcmDevice> device_;
  ref_ptr<IKMusicMng> music_;
  ref_ptr<IKSeMng> se_;
};
