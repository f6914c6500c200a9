/*
 * Opens one SDL playback device per process whose callback renders the mixer, falling back to
 * SDL's dummy driver when the regular open fails. The file-level g_open records that device, so a
 * second AudioOut cannot open one and the unload guard can close one still open. Open hands the
 * mixer lock and unlock functions that carry the device id in their context pointer. Close clears
 * those functions after closing the device.
 */
#include "modules/sound/audio_out.h"

#include <SDL.h>

#include "modules/sound/sound_level.h"
#include "platform/debug_output.h"

namespace sound {

namespace {

// The device left open by this module, if any; closed by the guard at unload.
SDL_AudioDeviceID g_open = 0;

struct UnloadGuard {
  ~UnloadGuard() {
    if (g_open) SDL_CloseAudioDevice(g_open);
    g_open = 0;
  }
} g_guard;

void Callback(void* user, Uint8* stream, int bytes) {
  // The callback's byte count covers every channel, so dividing by sizeof(float) times kChannels
  // gives frames: a 1024-frame stereo buffer of 8192 bytes renders 1024 frames.
  static_cast<SoundMixer*>(user)->Render(reinterpret_cast<float*>(stream),
                                          static_cast<std::uint32_t>(bytes) / (sizeof(float) * kChannels));
}

// The device id travels in the void* context, widened through uintptr_t, because SetLock takes a
// plain pointer.
void LockDevice(void* context) { SDL_LockAudioDevice(static_cast<SDL_AudioDeviceID>(reinterpret_cast<std::uintptr_t>(context))); }
void UnlockDevice(void* context) {
  SDL_UnlockAudioDevice(static_cast<SDL_AudioDeviceID>(reinterpret_cast<std::uintptr_t>(context)));
}

SDL_AudioDeviceID OpenDevice(SoundMixer* mixer) {
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = kBufferFrames;
  want.callback = Callback;
  want.userdata = mixer;
  SDL_AudioSpec have{};
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // no changes allowed: SDL converts
}

}  // namespace

bool AudioOut::Open(SoundMixer* mixer) {
  // A second Open on the same object keeps the device already open.
  if (device_) return true;
  if (g_open) return false;  // one output per process
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    subsystem_ = true;
    device_ = OpenDevice(mixer);
  }
  if (!device_) {
    // No device, or a driver that does not start: SDL's dummy driver always opens.
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    if (SDL_AudioInit("dummy") == 0) device_ = OpenDevice(mixer);
    plat::DebugWrite(device_ ? "[sound] no audio device opened; using the dummy driver\n"
                             : "[sound] no audio output, not even the dummy driver\n");
    if (!device_) return false;
  }
  g_open = device_;
  mixer_ = mixer;
  // The mixer gets the device lock before playback is unpaused, so its callers can lock against
  // the callback from the first buffer on.
  mixer->SetLock(LockDevice, UnlockDevice, reinterpret_cast<void*>(static_cast<std::uintptr_t>(device_)));
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOut::Close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  // The lock functions are removed only after the device is closed, so no callback runs while the
  // mixer loses them.
  if (mixer_) mixer_->SetLock(nullptr, nullptr, nullptr);
  mixer_ = nullptr;
  if (g_open == device_) g_open = 0;
  device_ = 0;
  // A device from the dummy fallback was started with SDL_AudioInit, not the subsystem, so it is
  // shut with SDL_AudioQuit instead.
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  else SDL_AudioQuit();
  subsystem_ = false;
}

}  // namespace sound
