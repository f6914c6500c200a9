#pragma once
// The sound services of the outside module "sound": the PCM device with its voice objects, the
// music manager and the sound-effect manager.
//
// Levels are hundredths of a decibel, clamped to -10000 (exact silence) ... 0 (full); the gain of
// a level is 10^(level / 2000). A voice plays at master + its own level; an effect at master +
// the effect manager's level + its own; music at master + the music level + the piece level,
// times its fade.
//
// Now or queued: the managers' levels, starts and stops, and the device's master level, are
// latched and take effect together at the next manager Update (called once per frame); the last
// write of a frame wins, and a start with a level set in the same frame sounds at that level from
// its first sample. A voice object's calls take effect at once. Level changes glide over 5 ms;
// fades are linear in amplitude and timed on the audio clock.
//
// Files are opened through the stream manager on the calling (main) thread. Bad input (a path
// that does not open, a file that is not a usable WAV, an effect or voice too long to decode
// whole) answers E_FAIL and writes one debug line "[sound] path: reason"; nothing else changes.
// An object that was never initialised does nothing: its plays answer E_FAIL and write handle -1.
// Every call belongs to the main thread.
#include <cstdint>

#include "engine/interfaces/unknown.h"

struct IKPcmSound;
struct IKWindow;

struct IKPcmDevice : IUnknown {
  // Opens the audio output (the window is accepted and not used). Falls back to SDL's dummy
  // driver when no device opens, so it fails only when no output at all can be opened. The
  // output closes when the device's last reference goes.
  virtual HRESULT Initialize(IKWindow* window) = 0;
  // Master level; committed at the next manager Update. GetMasterLevel answers the last value set.
  virtual HRESULT SetMasterLevel(std::int32_t level) = 0;
  virtual std::int32_t GetMasterLevel() = 0;
  // A new voice object (one reference, the caller's) in *out; E_FAIL with *out null when the
  // device is not initialised.
  virtual HRESULT CreateSound(IKPcmSound** out) = 0;
};

// One voice: a file decoded whole, started and stopped at once.
struct IKPcmSound : IUnknown {
  // Starts from the beginning (flags: 1 loops). E_FAIL when nothing is open.
  virtual HRESULT Play(std::int32_t flags) = 0;
  // Lets the opened data go. A voice still sounding (a stop's fade) plays on to its end: the
  // device keeps what it needs until then, also past the object's last Release.
  virtual HRESULT Close() = 0;
  virtual HRESULT SetLevel(std::int32_t level) = 0;
  virtual std::int32_t GetLevel() = 0;
  // True from Play until the data or a stop's fade ends.
  virtual bool IsPlaying() = 0;
  // Reads and decodes the file (flags unused). S_OK, or E_FAIL with the earlier data kept.
  virtual HRESULT Open(const char* path, std::int32_t flags) = 0;
  // Fades out over fadeMs (0 cuts at once).
  virtual HRESULT Stop(std::int32_t fadeMs) = 0;
};

struct IKMusicMng : IUnknown {
  // Binds the manager to an initialised device (a reference kept). E_FAIL otherwise.
  virtual HRESULT Initialize(IKPcmDevice* device) = 0;
  // Once per frame: commits what was latched and refills the streaming buffers.
  virtual HRESULT Update() = 0;
  // Plays a piece (read as a stream, never decoded whole). A piece already playing fades out
  // over fadeOutMs, then the new one starts with fadeInMs; the same path, playing and not fading
  // out, plays on. startMs is the start position; a loop restarts at 0. Resets the piece level
  // to 0. The file is checked at once: E_FAIL when it cannot be played.
  virtual HRESULT Play(const char* path, std::int32_t loop, std::int32_t fadeInMs, std::int32_t fadeOutMs,
                       std::int32_t startMs) = 0;
  // Fades the piece out over fadeOutMs (0 cuts at once).
  virtual HRESULT Stop(std::int32_t fadeOutMs) = 0;
  // True from Play (a pending start counts) until the piece or the stop's fade ends.
  virtual bool IsPlaying() = 0;
  virtual HRESULT SetLevel(std::int32_t level) = 0;
  virtual HRESULT SetPieceLevel(std::int32_t level) = 0;
  // The music level last set.
  virtual std::int32_t GetLevel() = 0;
};

struct IKSeMng : IUnknown {
  virtual HRESULT Initialize(IKPcmDevice* device) = 0;
  // Once per frame: commits what was latched and lets finished effects go.
  virtual HRESULT Update() = 0;
  // Decodes a file now and files it under id; flag 1 keeps it resident, otherwise it lives in
  // the least-recently-used cache of decoded effects.
  virtual HRESULT Preload(std::int32_t id, const char* path, std::int32_t flag) = 0;
  // Plays a file (loop 1: until stopped). The handle, written when handle is not null, counts
  // from 1 and is never reused; -1 on failure.
  virtual HRESULT Play(const char* path, std::int32_t loop, std::int32_t* handle) = 0;
  virtual HRESULT PlayPreloaded(std::int32_t id, std::int32_t loop, std::int32_t* handle) = 0;
  // Stops at once. -1, unknown and finished handles are no-ops.
  virtual HRESULT Stop(std::int32_t handle) = 0;
  virtual bool IsPlaying(std::int32_t handle) = 0;
  // The effects' manager level.
  virtual HRESULT SetLevel(std::int32_t level) = 0;
  virtual std::int32_t GetLevel() = 0;
  // Fades every effect out over 50 ms and empties the cache (resident preloads stay).
  virtual HRESULT StopAll() = 0;
  virtual HRESULT SetSoundLevel(std::int32_t handle, std::int32_t level) = 0;
};

// A configured volume step (-10 ... 0, clamped) as a level: -50 v^2.
constexpr std::int32_t KivoVolumeStepLevel(std::int32_t step) {
  const std::int32_t v = step < -10 ? -10 : step > 0 ? 0 : step;
  return -50 * v * v;
}
