#pragma once
// The millisecond base counter that every stopwatch follows.
#include <cstdint>

#include "engine/interfaces/unknown.h"

struct IKCounter : IUnknown {
  virtual HRESULT Init(std::int32_t start) = 0;
  virtual std::int32_t Get() = 0;
  virtual std::int32_t GetDelta() = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsPaused() = 0;
  // Returns the system time read by this update.
  virtual std::uint32_t Update() = 0;
};
