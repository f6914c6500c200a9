#pragma once
// The mixer: a fixed set of voice slots summed into float stereo. Render runs on the audio
// thread and only reads sample memory, counts and gains: it never allocates, frees or touches an
// engine object. Every other operation belongs to the main thread and runs under the lock the
// owner installs (the audio device's lock; none in tests, which call Render themselves).
//
// A started voice is named by an id that is never reused. The slot keeps the voice's data alive
// (keep) until Reap finds it ended, so a voice whose owner has gone still plays out its fade.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "modules/sound/sound_ring.h"

namespace sound {

enum class VoiceGroup : std::uint8_t { Voice = 0, Effect = 1, Music = 2 };
inline constexpr int kGroups = 3;

struct VoiceStart {
  // Exactly one source: a decoded clip of count 16-bit stereo frames, or a ring.
  const std::int16_t* frames = nullptr;
  std::uint32_t count = 0;
  SoundRing* ring = nullptr;
  bool loop = false;  // clips only; a ring loops by what is written into it
  VoiceGroup group = VoiceGroup::Voice;
  float gain = 1.0f;              // the voice's own gain
  std::int64_t fadeInFrames = 0;  // 0 starts at full envelope
  std::int64_t delayFrames = 0;   // silent frames before the first sample
  std::shared_ptr<const void> keep;
};

class SoundMixer final {
 public:
  using VoiceId = std::uint64_t;  // 0 is never a voice
  static constexpr int kSlots = 64;
  using LockFn = void (*)(void* context);

  SoundMixer();
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  void SetLock(LockFn lock, LockFn unlock, void* context);

  // Main thread. Start answers 0 when every slot is busy.
  VoiceId Start(VoiceStart start);
  void SetGain(VoiceId id, float gain);
  void SetGroupGain(VoiceGroup group, float gain);
  // Moves the envelope linearly to target over frames (0: at once); stop ends the voice when the
  // envelope reaches 0.
  void Fade(VoiceId id, float target, std::int64_t frames, bool stop);
  void Cut(VoiceId id) { Fade(id, 0.0f, 0, true); }
  // Started and not yet ended (a delayed start counts).
  bool Alive(VoiceId id);
  // Frames until the voice ends by its stop fade; -1 when it is not fading to a stop.
  std::int64_t FramesToSilence(VoiceId id);
  // Empties the slots of ended voices, letting their data go (outside the lock).
  void Reap();
  int ActiveVoices();

  // Audio thread: writes frames stereo float frames (overwrites out).
  void Render(float* out, std::uint32_t frames);
  std::uint64_t RenderedFrames() const { return rendered_.load(std::memory_order_relaxed); }

 private:
  enum : std::uint8_t { kFree = 0, kActive = 1, kEnded = 2 };
  struct Slot {
    std::atomic<std::uint8_t> state{kFree};
    VoiceId id = 0;
    const std::int16_t* frames = nullptr;
    std::uint32_t count = 0;
    std::uint32_t pos = 0;
    SoundRing* ring = nullptr;
    bool loop = false;
    VoiceGroup group = VoiceGroup::Voice;
    float ownGain = 1.0f;
    // Audio-thread state.
    float gain = 0.0f;
    float glideTarget = 0.0f;
    float glideStep = 0.0f;
    std::int64_t glideLeft = 0;
    double env = 1.0;  // double: a long fade adds its step many thousand times
    double envTarget = 1.0;
    double envStep = 0.0;
    std::int64_t envLeft = 0;
    bool stopAtEnd = false;
    std::int64_t delay = 0;
    std::shared_ptr<const void> keep;  // main thread only
  };

  class Guard;
  Slot* Find(VoiceId id);
  void MixSlot(Slot& s, float* out, std::uint32_t frames);
  std::uint32_t Fetch(Slot& s, std::int16_t* dst, std::uint32_t frames, bool* ended);

  std::array<Slot, kSlots> slots_;
  std::array<float, kGroups> groupGain_{1.0f, 1.0f, 1.0f};
  VoiceId nextId_ = 1;
  LockFn lock_ = nullptr;
  LockFn unlock_ = nullptr;
  void* lockContext_ = nullptr;
  std::atomic<std::uint64_t> rendered_{0};
  static constexpr std::uint32_t kChunk = 256;
  std::array<std::int16_t, kChunk * 2> scratch_{};
};

}  // namespace sound
