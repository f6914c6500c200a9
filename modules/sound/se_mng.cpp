/*
 * Decodes effects on the calling thread and queues them. Play and PlayPreloaded get a clip from a
 * least-recently-used cache or a resident preload, and Start only records a handle with an
 * unstarted Effect. Stop, StopAll and SetSoundLevel set flags on those entries. Update applies the
 * flags in one pass under the Effect group gain: it starts queued voices, cuts, fades or re-gains
 * started ones, and erases entries whose voice was stopped or has ended. Initialize must succeed
 * first; until then the playing calls fail and Update does nothing.
 */
#include "modules/sound/se_mng.h"

#include "modules/sound/pcm_device.h"
#include "modules/sound/sound_files.h"
#include "modules/sound/sound_level.h"

namespace {
// What the clip holds allocated, not just what it plays.
std::size_t ClipBytes(const sound::PcmClip& c) { return c.samples.capacity() * sizeof(std::int16_t); }
}  // namespace

KivoSeMng::~KivoSeMng() {
  if (!device_) return;
  // Cut only marks voices ended, and unstarted entries have voice 0, which Cut ignores; each
  // slot's keep holds its clip until the device reaps it.
  for (auto& [handle, e] : effects_) device_->Mixer().Cut(e.voice);
}

HRESULT KivoSeMng::Initialize(IKPcmDevice* device) {
  KivoPcmDevice* d = KivoPcmDevice::FromInterface(device);
  // A second Initialize fails, so device_ never changes once set.
  if (!d || device_) return E_FAIL;
  device_ = d;
  deviceRef_.Assign(device);
  return S_OK;
}

KivoSeMng::Clip KivoSeMng::Cached(const std::string& path) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->first != path) continue;
    // splice moves the hit to the front without invalidating the iterator, so it->second is still
    // this entry's clip.
    cache_.splice(cache_.begin(), cache_, it);
    return it->second;
  }
  Clip clip = sound::LoadClip(path.c_str());
  if (!clip) return nullptr;
  cache_.emplace_front(path, clip);
  cacheBytes_ += ClipBytes(*clip);
  // The newest entry always stays, even alone over the cap (it is about to play).
  while (cacheBytes_ > kCacheBytes && cache_.size() > 1) {
    cacheBytes_ -= ClipBytes(*cache_.back().second);
    cache_.pop_back();
  }
  return clip;
}

HRESULT KivoSeMng::Start(const Clip& clip, std::int32_t loop, std::int32_t* handle) {
  if (handle) *handle = -1;
  if (!clip) return E_FAIL;
  const std::int32_t h = nextHandle_++;
  Effect& e = effects_[h];
  e.clip = clip;
  e.loop = loop != 0;
  if (handle) *handle = h;
  return S_OK;
}

HRESULT KivoSeMng::Preload(std::int32_t id, const char* path, std::int32_t flag) {
  if (!device_ || !path) return E_FAIL;
  Preloaded p;
  p.path = path;
  // Flag 1 decodes a private copy held in the preload, outside the cache budget. Any other flag
  // only warms the cache and keeps the path, so PlayPreloaded may decode again after an eviction.
  Clip clip = flag == 1 ? sound::LoadClip(path) : Cached(p.path);
  if (!clip) return E_FAIL;
  if (flag == 1) p.resident = std::move(clip);
  preloads_[id] = std::move(p);
  return S_OK;
}

HRESULT KivoSeMng::Play(const char* path, std::int32_t loop, std::int32_t* handle) {
  if (handle) *handle = -1;
  if (!device_ || !path) return E_FAIL;
  return Start(Cached(path), loop, handle);
}

HRESULT KivoSeMng::PlayPreloaded(std::int32_t id, std::int32_t loop, std::int32_t* handle) {
  if (handle) *handle = -1;
  if (!device_) return E_FAIL;
  auto it = preloads_.find(id);
  if (it == preloads_.end()) return E_FAIL;
  return Start(it->second.resident ? it->second.resident : Cached(it->second.path), loop, handle);
}

HRESULT KivoSeMng::Stop(std::int32_t handle) {
  auto it = effects_.find(handle);
  if (it == effects_.end()) return S_OK;
  if (!it->second.started)
    effects_.erase(it);  // never sounded
  else
    it->second.stop = true;
  return S_OK;
}

bool KivoSeMng::IsPlaying(std::int32_t handle) {
  auto it = effects_.find(handle);
  if (it == effects_.end() || it->second.stop) return false;
  // An entry not yet started counts as playing until the next Update starts it.
  return !it->second.started || device_->Mixer().Alive(it->second.voice);
}

HRESULT KivoSeMng::SetLevel(std::int32_t level) {
  level_ = sound::ClampLevel(level);
  return S_OK;
}

HRESULT KivoSeMng::SetSoundLevel(std::int32_t handle, std::int32_t level) {
  auto it = effects_.find(handle);
  if (it == effects_.end()) return S_OK;
  it->second.level = sound::ClampLevel(level);
  it->second.levelDirty = true;
  return S_OK;
}

HRESULT KivoSeMng::StopAll() {
  for (auto it = effects_.begin(); it != effects_.end();) {
    if (!it->second.started) {
      it = effects_.erase(it);
      continue;
    }
    it->second.fadeOut = true;
    ++it;
  }
  // Clearing the cache drops only its references; clips of sounding voices live on through their
  // slots' keep.
  cache_.clear();
  cacheBytes_ = 0;
  return S_OK;
}

HRESULT KivoSeMng::Update() {
  if (!device_) return S_OK;
  sound::SoundMixer& mixer = device_->Mixer();
  // The group gain is committed before new voices start, so they begin at the current SetLevel.
  device_->CommitGroup(sound::VoiceGroup::Effect, sound::LevelGain(level_));
  for (auto it = effects_.begin(); it != effects_.end();) {
    Effect& e = it->second;
    if (!e.started) {
      sound::VoiceStart start;
      start.frames = e.clip->samples.data();
      start.count = e.clip->Frames();
      start.loop = e.loop;
      start.group = sound::VoiceGroup::Effect;
      start.gain = sound::LevelGain(e.level);
      // Moved into the voice's keep, so a started entry holds no clip and the mixer alone keeps
      // the data alive.
      start.keep = std::move(e.clip);
      e.voice = mixer.Start(std::move(start));
      e.started = true;
      e.levelDirty = false;
    } else if (e.stop) {
      mixer.Cut(e.voice);
    } else if (e.fadeOut) {
      mixer.Fade(e.voice, 0.0f, sound::MsToFrames(kStopAllFadeMs), true);
      e.fadeOut = false;
    } else if (e.levelDirty) {
      mixer.SetGain(e.voice, sound::LevelGain(e.level));
      e.levelDirty = false;
    }
    // A voice that finished, faded out or failed to start (id 0) is not alive, so its entry and
    // handle go; later calls on that handle change nothing.
    if (e.stop || !mixer.Alive(e.voice))
      it = effects_.erase(it);
    else
      ++it;
  }
  // Frees the slots of voices cut or ended above, releasing their clips.
  device_->Reap();
  return S_OK;
}
