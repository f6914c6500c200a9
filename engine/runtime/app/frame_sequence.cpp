/*
 * Each step checks its services for null; the caller runs AdvanceTime, ReadInput and Present in
 * that order.
 */
#include "engine/runtime/app/frame_sequence.h"

void KivoFrameSequence::AdvanceTime() const {
  if (counter) counter->Update();
}

void KivoFrameSequence::ReadInput(bool active) const {
  if (mouse) mouse->Update(active);
  if (input) input->Update(active);
}

void KivoFrameSequence::Present() const {
  if (display)
    display->Present(true);
  else if (rootJob)
    rootJob->RunFrame();
}
