/*
 * Runs a fixed table of 64 voice slots shared by two threads. The main thread starts, changes and
 * reaps voices under the owner's lock; the audio thread renders without it. Each slot's atomic
 * state goes from kFree to kActive at Start, from kActive to kEnded when a stop fade or the source
 * ends, and back to kFree only in Reap. Release stores let the other thread see the fields written
 * before each change. Output gain glides toward group gain times own gain, while a separate
 * envelope carries fades.
 */
#include "modules/sound/sound_mixer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "modules/sound/sound_level.h"

namespace sound {

class SoundMixer::Guard {
 public:
  // With no lock function installed nothing is locked, as in tests that call Render themselves.
  explicit Guard(SoundMixer& m) : m_(m) {
    if (m_.lock_) m_.lock_(m_.lockContext_);
  }
  ~Guard() {
    if (m_.unlock_) m_.unlock_(m_.lockContext_);
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  SoundMixer& m_;
};

SoundMixer::SoundMixer() = default;

void SoundMixer::SetLock(LockFn lock, LockFn unlock, void* context) {
  lock_ = lock;
  unlock_ = unlock;
  lockContext_ = context;
}

SoundMixer::Slot* SoundMixer::Find(VoiceId id) {
  // Start answers 0 on failure, so id 0 must never match a slot.
  if (id == 0) return nullptr;
  for (Slot& s : slots_)
    if (s.id == id && s.state.load(std::memory_order_relaxed) != kFree) return &s;
  return nullptr;
}

SoundMixer::VoiceId SoundMixer::Start(VoiceStart start) {
  // A clip needs frames and a nonzero count; a ring voice may start while still empty.
  if ((!start.frames || start.count == 0) && !start.ring) return 0;
  Guard guard(*this);
  for (Slot& s : slots_) {
    if (s.state.load(std::memory_order_relaxed) != kFree) continue;
    // nextId_ only grows, so an id kept after Reap does not name a later voice.
    s.id = nextId_++;
    s.frames = start.ring ? nullptr : start.frames;
    s.count = start.ring ? 0 : start.count;
    s.pos = 0;
    s.ring = start.ring;
    s.loop = start.loop;
    s.group = start.group;
    s.ownGain = start.gain;
    // A voice starts at its level: no glide from silence.
    s.gain = s.glideTarget = groupGain_[static_cast<int>(s.group)] * s.ownGain;
    s.glideStep = 0.0f;
    s.glideLeft = 0;
    s.stopAtEnd = false;
    if (start.fadeInFrames > 0) {
      s.env = 0.0;
      s.envTarget = 1.0;
      s.envLeft = start.fadeInFrames;
      s.envStep = 1.0 / static_cast<double>(start.fadeInFrames);
    } else {
      s.env = s.envTarget = 1.0;
      s.envLeft = 0;
      s.envStep = 0.0;
    }
    s.delay = std::max<std::int64_t>(0, start.delayFrames);
    s.keep = std::move(start.keep);
    // Stored last with release so the audio thread, loading with acquire, sees every field set
    // above.
    s.state.store(kActive, std::memory_order_release);
    return s.id;
  }
  return 0;
}

void SoundMixer::SetGain(VoiceId id, float gain) {
  Guard guard(*this);
  if (Slot* s = Find(id)) s->ownGain = gain;
}

void SoundMixer::SetGroupGain(VoiceGroup group, float gain) {
  Guard guard(*this);
  groupGain_[static_cast<int>(group)] = gain;
}

void SoundMixer::Fade(VoiceId id, float target, std::int64_t frames, bool stop) {
  Guard guard(*this);
  Slot* s = Find(id);
  // An ended voice is left as it is, so a Cut after a voice has finished does nothing.
  if (!s || s->state.load(std::memory_order_relaxed) != kActive) return;
  s->stopAtEnd = stop && target <= 0.0f;
  // With 0 frames, or the envelope already at target, the change is immediate and a stop ends the
  // voice at once; Cut always takes this path.
  if (frames <= 0 || s->env == target) {
    s->env = s->envTarget = target;
    s->envLeft = 0;
    if (s->stopAtEnd) s->state.store(kEnded, std::memory_order_release);
    return;
  }
  s->envTarget = target;
  s->envLeft = frames;
  // Example: env 1.0 with target 0 over 2400 frames gives a step of -1/2400 per frame.
  s->envStep = (target - s->env) / static_cast<double>(frames);
}

bool SoundMixer::Alive(VoiceId id) {
  Guard guard(*this);
  Slot* s = Find(id);
  return s && s->state.load(std::memory_order_acquire) == kActive;
}

std::int64_t SoundMixer::FramesToSilence(VoiceId id) {
  Guard guard(*this);
  Slot* s = Find(id);
  if (!s || s->state.load(std::memory_order_acquire) != kActive) return 0;
  // envLeft counts the frames still to render before MixSlot marks the voice ended.
  return s->stopAtEnd ? s->envLeft : -1;
}

int SoundMixer::ActiveVoices() {
  Guard guard(*this);
  int n = 0;
  for (Slot& s : slots_) n += s.state.load(std::memory_order_relaxed) == kActive;
  return n;
}

void SoundMixer::Reap() {
  // Keeps are moved here so their last references drop when the vector is destroyed, after the
  // guard has unlocked.
  std::vector<std::shared_ptr<const void>> gone;
  {
    Guard guard(*this);
    for (Slot& s : slots_) {
      if (s.state.load(std::memory_order_acquire) != kEnded) continue;
      gone.push_back(std::move(s.keep));
      s.keep.reset();
      s.id = 0;
      s.frames = nullptr;
      s.ring = nullptr;
      s.state.store(kFree, std::memory_order_relaxed);
    }
  }
}

// Up to frames source frames into dst; *ended when the source has no more (a clip that does not
// loop, a ring that was drained after its end). A ring running dry early gives a short count.
std::uint32_t SoundMixer::Fetch(Slot& s, std::int16_t* dst, std::uint32_t frames, bool* ended) {
  *ended = false;
  if (s.ring) {
    const std::uint32_t got = s.ring->Read(dst, frames);
    if (got < frames && s.ring->Drained()) *ended = true;
    return got;
  }
  // Frames are interleaved stereo, hence the factor 2. Example: count 1000, pos 900, 256 frames
  // wanted, looping: copies 100, wraps pos to 0, then copies 156.
  std::uint32_t done = 0;
  while (done < frames) {
    if (s.pos >= s.count) {
      if (!s.loop) {
        *ended = true;
        break;
      }
      s.pos = 0;
    }
    const std::uint32_t n = std::min(frames - done, s.count - s.pos);
    std::memcpy(dst + static_cast<std::size_t>(done) * 2, s.frames + static_cast<std::size_t>(s.pos) * 2,
                static_cast<std::size_t>(n) * 2 * sizeof(std::int16_t));
    s.pos += n;
    done += n;
  }
  return done;
}

void SoundMixer::MixSlot(Slot& s, float* out, std::uint32_t frames) {
  // A change of group or own gain is noticed once per call; gain then moves linearly over
  // kGlideFrames (240 at 48000 Hz).
  const float target = groupGain_[static_cast<int>(s.group)] * s.ownGain;
  if (target != s.glideTarget) {
    s.glideTarget = target;
    s.glideLeft = kGlideFrames;
    s.glideStep = (target - s.gain) / static_cast<float>(kGlideFrames);
  }
  std::uint32_t i = 0;
  // Example: delay 1500 with 1024 frames skips this whole call and leaves 476 for the next.
  if (s.delay > 0) {
    const std::uint32_t skip = static_cast<std::uint32_t>(std::min<std::int64_t>(s.delay, frames));
    s.delay -= skip;
    i = skip;
  }
  // Maps 16-bit samples to the range -1 to just under 1.
  constexpr float kScale = 1.0f / 32768.0f;
  while (i < frames) {
    // Sources are fetched in kChunk pieces because scratch_ holds only that many frames.
    const std::uint32_t want = std::min(frames - i, kChunk);
    bool ended = false;
    const std::uint32_t got = Fetch(s, scratch_.data(), want, &ended);
    for (std::uint32_t k = 0; k < got; ++k) {
      const float g = s.gain * static_cast<float>(s.env) * kScale;
      out[(i + k) * 2] += static_cast<float>(scratch_[k * 2]) * g;
      out[(i + k) * 2 + 1] += static_cast<float>(scratch_[k * 2 + 1]) * g;
      if (s.glideLeft > 0 && --s.glideLeft == 0)
        s.gain = s.glideTarget;
      else if (s.glideLeft > 0)
        s.gain += s.glideStep;
      if (s.envLeft > 0) {
        if (--s.envLeft == 0) {
          s.env = s.envTarget;
          if (s.stopAtEnd && s.env <= 0.0) {
            s.state.store(kEnded, std::memory_order_release);
            // The frames after the stop point stay silent in this call.
            return;
          }
        } else {
          s.env += s.envStep;
        }
      }
    }
    if (ended) {
      s.state.store(kEnded, std::memory_order_release);
      return;
    }
    // A ring that ran dry plays silence for the rest of this call; it was counted as an underrun.
    if (got < want) return;
    i += got;
  }
}

void SoundMixer::Render(float* out, std::uint32_t frames) {
  // Every call overwrites out; the sum of voices can exceed the range, so it is clamped
  // afterwards.
  std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
  for (Slot& s : slots_)
    if (s.state.load(std::memory_order_acquire) == kActive) MixSlot(s, out, frames);
  for (std::size_t k = 0; k < static_cast<std::size_t>(frames) * 2; ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
  // Counts every frame requested, including silence and frames skipped by delays.
  rendered_.fetch_add(frames, std::memory_order_relaxed);
}

}  // namespace sound
