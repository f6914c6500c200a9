#pragma once
// The base counter (advanced once per frame) and the stopwatch that follows it.
#include <cstdint>

#include "engine/interfaces/counter.h"
#include "engine/runtime/object/kivo_object.h"
#include "engine/runtime/object/ref_count.h"

class KivoCounter final : public KivoRefObject<IKCounter> {
 public:
  HRESULT Init(std::int32_t start) override;
  std::int32_t Get() override { return value_; }
  std::int32_t GetDelta() override { return delta_; }
  void SetPaused(bool paused) override { paused_ = paused; }
  bool IsPaused() override { return paused_; }
  std::uint32_t Update() override;

 private:
  bool firstUpdate_ = true;
  std::int32_t value_ = 0;
  std::int32_t delta_ = 0;
  bool paused_ = false;
  std::uint32_t lastTime_ = 0;
};

// A copyable stopwatch over the base counter; it sees time in whole frames. Made without a base
// counter it reports once and then reads as frozen.
class KivoTimeCounter : public KivoObject {
 public:
  KivoTimeCounter();
  KivoTimeCounter(const KivoTimeCounter&) = default;
  KivoTimeCounter& operator=(const KivoTimeCounter&) = default;

  std::int32_t Set(std::int32_t value, std::int32_t state);
  std::int32_t Get();
  std::int32_t GetState() const { return state_; }

  bool paused = false;

 private:
  std::int32_t BaseReading() const;

  std::int32_t state_ = 0;
  std::int32_t value_ = 0;
  std::int32_t lastBase_ = 0;
  IKCounter* base_ = nullptr;
};
