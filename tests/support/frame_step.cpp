/*
 * Runs one frame in the application's order: pump, fake clock forward by ms, then time, input and
 * presentation.
 */
#include "tests/support/frame_step.h"

#include "platform/clock.h"
#include "platform/window.h"

void StepFrame(const KivoFrameSequence& frame, std::uint32_t ms, bool active) {
  plat::PumpMessages(plat::TimeMs(), nullptr);
  plat::AdvanceFakeTimeMs(ms);
  frame.AdvanceTime();
  frame.ReadInput(active);
  frame.Present();
}
