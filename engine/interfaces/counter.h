#pragma once
// The millisecond base counter that every stopwatch follows. It moves only in Update, which the
// application calls once a frame, so everything timed by it sees time in whole frames.
// Main thread only.
#include <cstdint>

#include "engine/interfaces/unknown.h"

struct IKCounter : IUnknown {
  // Sets the value, unpauses, and makes the next Update's step 0. S_OK.
  virtual HRESULT Init(std::int32_t start) = 0;
  virtual std::int32_t Get() = 0;
  virtual std::int32_t GetDelta() = 0;  // the last Update's step
  // While paused, Update's step is 0.
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsPaused() = 0;
  // Advances by the milliseconds since the previous Update (modulo 2^32: the clock may wrap) and
  // answers the clock reading it used.
  virtual std::uint32_t Update() = 0;
};
