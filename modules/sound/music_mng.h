#pragma once
// The music manager: one piece at a time, streamed. A new piece waits for the old one's fade-out
// (sequential, sample-exact on the audio clock: its start is delayed by the frames the fade has
// left). Play, Stop and the levels are latched and committed at Update, which also reports the
// pieces' underruns. The feeder thread refills the streams, so a main thread held up by a box or
// a slow load does not starve them; a piece whose file the feeder cannot read on a handle of its
// own is refilled at Update instead.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/interfaces/sound.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "modules/sound/music_feeder.h"
#include "modules/sound/music_stream.h"
#include "modules/sound/sound_mixer.h"

class KivoPcmDevice;

class KivoMusicMng final : public KivoRefObject<IKMusicMng> {
 public:
  KivoMusicMng() = default;
  ~KivoMusicMng() override;

  HRESULT Initialize(IKPcmDevice* device) override;
  HRESULT Update() override;
  HRESULT Play(const char* path, std::int32_t loop, std::int32_t fadeInMs, std::int32_t fadeOutMs,
               std::int32_t startMs) override;
  HRESULT Stop(std::int32_t fadeOutMs) override;
  bool IsPlaying() override;
  HRESULT SetLevel(std::int32_t level) override;
  HRESULT SetPieceLevel(std::int32_t level) override;
  std::int32_t GetLevel() override { return level_; }

  // Pieces still holding a stream (the current one and those fading out).
  std::size_t LivePieces() const { return pieces_.size(); }

 private:
  struct Piece {
    std::string path;
    std::shared_ptr<sound::MusicStream> stream;
    sound::SoundMixer::VoiceId voice = 0;
    bool leaving = false;  // fading out or cut
    bool fed = false;      // refilled by the feeder
  };
  struct Pending {
    std::string path;
    std::shared_ptr<sound::MusicStream> stream;
    std::int32_t fadeInMs = 0;
    std::int32_t fadeOutMs = 0;
    bool own = false;  // its source may be read by the feeder
  };

  Piece* Current();
  void Leave(Piece& piece, std::int32_t fadeMs);

  ref_ptr<IKPcmDevice> deviceRef_;
  KivoPcmDevice* device_ = nullptr;
  std::int32_t level_ = 0;
  std::int32_t pieceLevel_ = 0;
  std::vector<Piece> pieces_;
  std::optional<Pending> pending_;
  std::optional<std::int32_t> pendingStop_;
  sound::MusicFeeder feeder_;  // declared last: stopped before the pieces go
};
