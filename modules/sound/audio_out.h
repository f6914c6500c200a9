#pragma once
// The SDL audio output: F32 stereo at 48000 Hz in 1024-frame buffers, its callback rendering the
// mixer. When no device opens (or the driver named by SDL_AUDIODRIVER does not start), SDL's
// "dummy" driver is opened instead, which consumes audio in real time, so sounds still end on
// time. Closing joins the callback thread; a module-level guard closes a device left open by a
// leaked object before the module is unmapped.
#include <cstdint>

#include "modules/sound/sound_mixer.h"

namespace sound {

class AudioOut final {
 public:
  AudioOut() = default;
  ~AudioOut() { Close(); }
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // Opens the output over mixer (which gets the device's lock); false when nothing opens.
  bool Open(SoundMixer* mixer);
  void Close();
  bool IsOpen() const { return device_ != 0; }

 private:
  std::uint32_t device_ = 0;
  SoundMixer* mixer_ = nullptr;
  bool subsystem_ = false;  // this object started SDL's audio subsystem
};

}  // namespace sound
