#pragma once
// VoicePlayer: the voices of one page. A page may speak with several voices at once: its voice
// ids and its speaker ids are each joined by the full-width "＠". Each voice plays through the
// sound module's PCM device at a level made of the player's voice volume, the speaker's own
// volume and the page's offset (hundredths of a dB, 0 full, -10000 silent).
//
// Main thread only. Without a PCM device nothing is prepared and nothing plays. Voice files
// open through the stream manager (the device reads them); one that does not open is left out.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/interfaces/sound.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

struct IKScenario;

class VoicePlayer : public KivoRefObject<IUnknown> {
 public:
  // More voices on one page are cut (one debug line).
  static constexpr std::size_t kMaxVoices = 16;

  // owner: the interpreter whose configuration holds the volumes (not counted; may be null,
  // which reads every volume as 0).
  explicit VoicePlayer(IKScenario* owner);
  ~VoicePlayer() override;

  // Stops what plays, then opens each voice with its level; nothing sounds until Start.
  HRESULT Play(const char* voices, const char* speakers, std::int32_t offset);
  HRESULT Start();
  bool IsPlaying();
  // Every sound stops with the fade and is closed; the list is emptied.
  HRESULT StopAll(std::int32_t fadeMs);

  // The level of one voice: voice volume v, speaker volume s (null: no speaker) and the page
  // offset, computed in 64 bits with offset and result clamped to -10000..0.
  static std::int32_t Level(std::int32_t voiceVolume, const std::int32_t* speakerVolume, std::int32_t offset);

  std::size_t Count() const { return sounds_.size(); }

 private:
  std::int32_t ConfigVolume(const char* path, bool* found);

  IKScenario* owner_ = nullptr;
  std::vector<ref_ptr<IKPcmSound>> sounds_;
};

// The parts of text split at every "＠" (walking Shift-JIS characters): an empty part is kept, so
// an empty text gives one empty part.
std::vector<std::string> SplitAtFullWidthAt(const char* text);
