#include "modules/sound/pcm_device.h"

#include <algorithm>
#include <array>

#include "modules/sound/pcm_sound.h"
#include "modules/sound/sound_level.h"

namespace {
// The module's live devices, to recognise its own behind an interface pointer. A fixed table: it
// must not allocate, since it outlives the interface manager's allocator at unload.
std::array<KivoPcmDevice*, 8> g_live{};
}  // namespace

KivoPcmDevice::KivoPcmDevice() : mixer_(std::make_unique<sound::SoundMixer>()) {
  auto free = std::find(g_live.begin(), g_live.end(), nullptr);
  if (free != g_live.end()) *free = this;  // past eight devices, the extra ones stay unusable
}

KivoPcmDevice::~KivoPcmDevice() {
  out_.Close();  // joins the audio thread before the mixer goes
  std::replace(g_live.begin(), g_live.end(), this, static_cast<KivoPcmDevice*>(nullptr));
}

KivoPcmDevice* KivoPcmDevice::FromInterface(IKPcmDevice* device) {
  for (KivoPcmDevice* d : g_live)
    if (d && static_cast<IKPcmDevice*>(d) == device) return d->initialized_ ? d : nullptr;
  return nullptr;
}

HRESULT KivoPcmDevice::Initialize(IKWindow*) {
  if (initialized_) return S_OK;
  if (!out_.Open(mixer_.get())) return E_FAIL;
  initialized_ = true;
  return S_OK;
}

HRESULT KivoPcmDevice::InitializeWithoutOutput() {
  if (initialized_) return E_FAIL;
  initialized_ = true;
  return S_OK;
}

HRESULT KivoPcmDevice::SetMasterLevel(std::int32_t level) {
  masterLevel_ = sound::ClampLevel(level);
  return S_OK;
}

void KivoPcmDevice::CommitGroup(sound::VoiceGroup group, float managerGain) {
  const float master = sound::LevelGain(masterLevel_);
  mixer_->SetGroupGain(sound::VoiceGroup::Voice, master);
  mixer_->SetGroupGain(group, master * managerGain);
}

HRESULT KivoPcmDevice::CreateSound(IKPcmSound** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  if (!initialized_) return E_FAIL;
  Reap();
  auto* sound = new KivoPcmSound(this);
  sound->AddRef();
  *out = sound;
  return S_OK;
}
