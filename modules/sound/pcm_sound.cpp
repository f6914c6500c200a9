/*
 * Wraps one decoded clip as a single mixer voice in the Voice group. The object holds a reference
 * to the device. Play replaces any earlier voice and passes the clip as that voice's keep, so
 * Close can drop the clip while it still sounds. Play also records whether the voice loops, and
 * Stop marks it as stopping, so the destructor cuts only a loop that nothing has faded out yet.
 */
#include "modules/sound/pcm_sound.h"

#include "modules/sound/pcm_device.h"
#include "modules/sound/sound_files.h"
#include "modules/sound/sound_level.h"

KivoPcmSound::KivoPcmSound(KivoPcmDevice* device) : device_(device) { deviceRef_.Assign(device); }

KivoPcmSound::~KivoPcmSound() {
  // A one-shot or a fading voice plays out on its own; a loop nobody can stop any more ends here.
  if (looping_ && !stopping_) device_->Mixer().Cut(voice_);
}

HRESULT KivoPcmSound::Open(const char* path, std::int32_t) {
  std::shared_ptr<const sound::PcmClip> clip = sound::LoadClip(path);
  if (!clip) return E_FAIL;
  clip_ = std::move(clip);
  return S_OK;
}

HRESULT KivoPcmSound::Play(std::int32_t flags) {
  if (!clip_) return E_FAIL;
  // Cut ends the old voice at once and Reap then frees its slot, so replaying when every slot is
  // busy can reuse that slot.
  device_->Mixer().Cut(voice_);
  device_->Reap();
  sound::VoiceStart start;
  start.frames = clip_->samples.data();
  start.count = clip_->Frames();
  start.loop = (flags & 1) != 0;
  start.group = sound::VoiceGroup::Voice;
  start.gain = sound::LevelGain(level_);
  start.keep = clip_;
  voice_ = device_->Mixer().Start(std::move(start));
  looping_ = (flags & 1) != 0;
  stopping_ = false;
  return voice_ ? S_OK : E_FAIL;
}

HRESULT KivoPcmSound::Close() {
  clip_.reset();
  return S_OK;
}

HRESULT KivoPcmSound::SetLevel(std::int32_t level) {
  level_ = sound::ClampLevel(level);
  device_->Mixer().SetGain(voice_, sound::LevelGain(level_));
  return S_OK;
}

bool KivoPcmSound::IsPlaying() { return voice_ && device_->Mixer().Alive(voice_); }

HRESULT KivoPcmSound::Stop(std::int32_t fadeMs) {
  stopping_ = true;
  // Example: 100 ms gives 4800 frames at 48000 Hz; 0 or less ends the voice at once.
  device_->Mixer().Fade(voice_, 0.0f, sound::MsToFrames(fadeMs), true);
  return S_OK;
}
