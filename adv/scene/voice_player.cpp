/*
 * Prepares and plays a page's voices. Play splits the voice and speaker ids, works out each
 * voice's level from the configured volumes and opens one PCM sound per voice. Start then plays
 * them together, and StopAll ends and drops them. Volumes are read from the owner's global
 * configuration as longs clamped to -10..0.
 */
#include "adv/scene/voice_player.h"

#include <algorithm>
#include <string>

#include "adv/scenario/scenario.h"
#include "engine/graphics/text/text_scanner.h"
#include "engine/runtime/object/accessors.h"

namespace {

constexpr std::uint16_t kFullWidthAt = 0x8197;  // "＠"
constexpr const char* kVoiceVolume = "config/volume/voice";
constexpr const char* kNameVolume = "config/volume/name/";
constexpr const char* kOtherSpeakers = "config/volume/name/その他";

std::int64_t ClampLevel(std::int64_t level) { return std::clamp<std::int64_t>(level, -10000, 0); }

// (10000 - 50 v^2) (level + 10000) / 10000 - 10000, truncated toward zero.
std::int64_t Scale(std::int64_t volume, std::int64_t level) {
  // Volume 0 keeps the level and -10 halves the factor. For example, v -4 with level -1000 gives
  // 9200 * 9000 / 10000 - 10000 = -1720, and v -10 at level 0 gives -5000.
  return (10000 - 50 * volume * volume) * (level + 10000) / 10000 - 10000;
}

}  // namespace

std::vector<std::string> SplitAtFullWidthAt(const char* text) {
  std::vector<std::string> parts(1);
  KivoTextScanner scan(text);
  while (!scan.AtEnd()) {
    // Each "＠" opens a new part, so "a＠＠b" gives "a", "" and "b".
    if (scan.PeekChar() == kFullWidthAt)
      parts.emplace_back();
    else
      parts.back() += scan.ReadToken();
    ++scan;
  }
  return parts;
}

VoicePlayer::VoicePlayer(IKScenario* owner) : owner_(owner) {}

VoicePlayer::~VoicePlayer() { StopAll(0); }

std::int32_t VoicePlayer::Level(std::int32_t voiceVolume, const std::int32_t* speakerVolume, std::int32_t offset) {
  const std::int64_t v = std::clamp(voiceVolume, -10, 0);
  // A page offset above 0 would boost past full volume; the offset is unbounded in the script.
  std::int64_t level = ClampLevel(Scale(v, ClampLevel(offset)));
  // Without a speaker, the voice volume alone scales the offset.
  if (speakerVolume) level = ClampLevel(Scale(std::clamp(*speakerVolume, -10, 0), level));
  return static_cast<std::int32_t>(level);
}

std::int32_t VoicePlayer::ConfigVolume(const char* path, bool* found) {
  IKCDBNode* config = owner_ ? owner_->GetGlobalCDB() : nullptr;
  IKCDBData* data = config ? config->GetData(path) : nullptr;
  // A missing entry, or one of another type, reads as 0 and is reported as not found.
  if (!data || data->GetType() != KIVO_CDB_LONG) {
    if (found) *found = false;
    return 0;
  }
  if (found) *found = true;
  return std::clamp(static_cast<IKCDBDataLong*>(data)->Get(), -10, 0);
}

HRESULT VoicePlayer::Play(const char* voices, const char* speakers, std::int32_t offset) {
  // Sounds prepared for a previous page are stopped at once, before the new ones open.
  StopAll(0);
  const std::vector<std::string> speakerList = SplitAtFullWidthAt(speakers);
  std::vector<std::string> voiceList = SplitAtFullWidthAt(voices);
  if (voiceList.size() > kMaxVoices) {
    if (IKOutputHandler* out = GetOutputHandler())
      out->Output(("[voice] more than 16 voices on a page; the rest is left out: " + std::string(voices)).c_str());
    voiceList.resize(kMaxVoices);
  }
  IKPcmDevice* device = GetPcmDevice();
  if (!device) return S_OK;
  const std::int32_t v = ConfigVolume(kVoiceVolume, nullptr);
  for (std::size_t i = 0; i < voiceList.size(); ++i) {
    std::int32_t speakerVolume = 0;
    const std::int32_t* speaker = nullptr;
    // Voices beyond the end of the speaker list get no speaker volume.
    if (i < speakerList.size()) {
      bool found = false;
      if (!speakerList[i].empty()) speakerVolume = ConfigVolume((kNameVolume + speakerList[i]).c_str(), &found);
      // An empty speaker id, or one with no volume of its own, takes the volume set for the other
      // speakers.
      if (!found) speakerVolume = ConfigVolume(kOtherSpeakers, nullptr);
      speaker = &speakerVolume;
    }
    const std::int32_t level = Level(v, speaker, offset);
    IKPcmSound* raw = nullptr;
    // A sound that cannot be created or opened is skipped, so Count can be lower than the number
    // of voices.
    if (device->CreateSound(&raw) < 0 || !raw) continue;
    ref_ptr<IKPcmSound> sound = ref_ptr<IKPcmSound>::Adopt(raw);
    if (sound->Open(("voice/" + voiceList[i]).c_str(), 0) < 0) continue;
    sound->SetLevel(level);
    sounds_.push_back(sound);
  }
  return S_OK;
}

HRESULT VoicePlayer::Start() {
  for (ref_ptr<IKPcmSound>& s : sounds_) s->Play(0);
  return S_OK;
}

bool VoicePlayer::IsPlaying() {
  for (ref_ptr<IKPcmSound>& s : sounds_)
    if (s->IsPlaying()) return true;
  return false;
}

HRESULT VoicePlayer::StopAll(std::int32_t fadeMs) {
  for (ref_ptr<IKPcmSound>& s : sounds_) {
    s->Stop(fadeMs);
    s->Close();
  }
  sounds_.clear();
  return S_OK;
}
