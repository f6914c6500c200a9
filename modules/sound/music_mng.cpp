/*
 * Keeps a list of pieces, the last of which is current unless it is leaving, and latches Play and
 * Stop into pending_ and pendingStop_ for Update to carry out. Update commits the group level,
 * starts fade-outs, and starts a pending piece delayed until every older piece falls silent. It
 * then refreshes the current piece's gain and drops pieces whose voices have died, taking them off
 * the feeder first. The feeder refills a stream whose source is its own when the device has
 * output; otherwise Update refills it.
 */
#include "modules/sound/music_mng.h"

#include <algorithm>

#include "modules/sound/pcm_device.h"
#include "modules/sound/sound_files.h"
#include "modules/sound/sound_level.h"

KivoMusicMng::~KivoMusicMng() {
  // The feeder stops first, so no refill runs while the voices are cut and the pieces' streams
  // released.
  feeder_.Stop();
  if (!device_) return;
  for (Piece& p : pieces_) device_->Mixer().Cut(p.voice);
}

HRESULT KivoMusicMng::Initialize(IKPcmDevice* device) {
  KivoPcmDevice* d = KivoPcmDevice::FromInterface(device);
  // Only an initialised device of this module is accepted, and only once per manager.
  if (!d || device_) return E_FAIL;
  device_ = d;
  deviceRef_.Assign(device);
  return S_OK;
}

KivoMusicMng::Piece* KivoMusicMng::Current() {
  if (pieces_.empty() || pieces_.back().leaving) return nullptr;
  return &pieces_.back();
}

HRESULT KivoMusicMng::Play(const char* path, std::int32_t loop, std::int32_t fadeInMs, std::int32_t fadeOutMs,
                           std::int32_t startMs) {
  if (!device_ || !path) return E_FAIL;
  // Every Play resets the piece level to 0, so a piece level set before Play does not carry over,
  // even when the same piece plays on.
  pieceLevel_ = 0;
  Piece* current = Current();
  // Asking again for the current piece changes nothing unless a Stop is latched. With a latched
  // Stop, the same path is reopened and starts afresh.
  if (current && current->path == path && !pendingStop_) {
    pending_.reset();  // the same piece plays on
    return S_OK;
  }
  const char* why = nullptr;
  bool own = false;
  // own is stored in Pending::own, and at Update it decides whether the feeder refills this
  // stream.
  std::unique_ptr<sound::ByteSource> src = sound::OpenOwnSource(path, &why, &own);
  std::shared_ptr<sound::MusicStream> stream;
  if (src) why = sound::MusicStream::Open(std::move(src), loop != 0, startMs, &stream);
  if (!stream) {
    sound::ReportRefused(path, why);
    return E_FAIL;
  }
  // A later Play replaces an earlier one not yet committed, and drops any latched Stop.
  pending_ = Pending{path, std::move(stream), fadeInMs, fadeOutMs, own};
  pendingStop_.reset();
  return S_OK;
}

HRESULT KivoMusicMng::Stop(std::int32_t fadeOutMs) {
  if (!device_) return S_OK;
  // A piece latched but not yet started is cancelled outright; the fade-out of the current piece
  // happens at the next Update.
  pending_.reset();
  pendingStop_ = fadeOutMs;
  return S_OK;
}

bool KivoMusicMng::IsPlaying() {
  if (!device_) return false;
  // A piece latched but not yet started already counts as playing.
  if (pending_) return true;
  for (Piece& p : pieces_)
    if (device_->Mixer().Alive(p.voice)) return true;
  return false;
}

HRESULT KivoMusicMng::SetLevel(std::int32_t level) {
  level_ = sound::ClampLevel(level);
  return S_OK;
}

HRESULT KivoMusicMng::SetPieceLevel(std::int32_t level) {
  pieceLevel_ = sound::ClampLevel(level);
  return S_OK;
}

void KivoMusicMng::Leave(Piece& piece, std::int32_t fadeMs) {
  piece.leaving = true;
  device_->Mixer().Fade(piece.voice, 0.0f, sound::MsToFrames(fadeMs), true);
}

HRESULT KivoMusicMng::Update() {
  if (!device_) return S_OK;
  sound::SoundMixer& mixer = device_->Mixer();
  device_->CommitGroup(sound::VoiceGroup::Music, sound::LevelGain(level_));
  if (pendingStop_) {
    if (Piece* current = Current()) Leave(*current, *pendingStop_);
    pendingStop_.reset();
  }
  if (pending_) {
    if (Piece* current = Current()) Leave(*current, pending_->fadeOutMs);
    // The new piece begins when the last leaving piece falls silent.
    std::int64_t delay = 0;
    // The delay is the largest FramesToSilence over all pieces: pieces reporting 12000 and 3000
    // delay the new voice by 12000 frames, and with no pieces it stays 0.
    for (Piece& p : pieces_) delay = std::max(delay, mixer.FramesToSilence(p.voice));
    sound::VoiceStart start;
    start.ring = pending_->stream->Ring();
    start.group = sound::VoiceGroup::Music;
    start.gain = sound::LevelGain(pieceLevel_);
    start.fadeInFrames = sound::MsToFrames(pending_->fadeInMs);
    start.delayFrames = delay;
    // The voice gets its own copy of the stream's shared pointer alongside the ring it reads.
    start.keep = pending_->stream;
    Piece piece;
    piece.path = std::move(pending_->path);
    piece.stream = std::move(pending_->stream);
    piece.voice = mixer.Start(std::move(start));
    // A mixer rendered by hand (tests) is refilled by hand too, at Update.
    if (piece.voice && pending_->own && device_->HasOutput()) {
      // From here on only the feeder writes this stream's ring.
      feeder_.Add(piece.stream.get());
      piece.fed = true;
    }
    pieces_.push_back(std::move(piece));
    pending_.reset();
  }
  // Applies a SetPieceLevel made since the last Update to the current piece only; leaving pieces
  // keep their fade.
  if (Piece* current = Current()) mixer.SetGain(current->voice, sound::LevelGain(pieceLevel_));
  for (auto it = pieces_.begin(); it != pieces_.end();) {
    if (!mixer.Alive(it->voice)) {
      // Remove waits for a refill under way, so the feeder no longer touches the stream when the
      // piece is erased.
      if (it->fed) feeder_.Remove(it->stream.get());
      it = pieces_.erase(it);
      continue;
    }
    // Pieces the feeder does not serve are refilled here, once per Update.
    if (!it->fed) it->stream->Refill();
    // Only a non-zero count is reported, with a reason such as "3 buffer underruns".
    if (const std::uint32_t n = it->stream->Ring()->TakeUnderruns()) {
      const std::string why = std::to_string(n) + " buffer underruns";
      sound::ReportRefused(it->path.c_str(), why.c_str());
    }
    ++it;
  }
  // Runs after this Update's dead pieces are erased, freeing what their finished voices held.
  device_->Reap();
  return S_OK;
}
