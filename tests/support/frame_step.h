#pragma once
// Steps frames the way the application does, for fixtures that hold the services themselves.
#include <cstdint>

#include "engine/runtime/app/frame_sequence.h"

// One frame, ms after the previous one: the pump that ends the application's frame runs first
// (so injected events are seen this frame), then the fake clock moves and the application's own
// frame sequence runs (counter, mouse, keyboard, presentation).
void StepFrame(const KivoFrameSequence& frame, std::uint32_t ms = 16, bool active = true);
