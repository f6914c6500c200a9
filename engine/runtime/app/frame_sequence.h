#pragma once
// The order of one frame, shared by the application and by the tests that step frames by hand:
// the base counter first (every stopwatch reads it), then the mouse and the keyboard, then the
// presentation (the display, which runs the job tree, or the tree alone without a display). The
// message pump that ends the application's frame is the caller's. Null services are skipped.
#include "engine/interfaces/counter.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/input.h"
#include "engine/interfaces/job.h"

struct KivoFrameSequence {
  IKCounter* counter = nullptr;
  IKMouse* mouse = nullptr;
  IKInput* input = nullptr;
  IKDisplay* display = nullptr;
  IKRootJob* rootJob = nullptr;

  void AdvanceTime() const;
  // Only while the main window lives: the devices read it.
  void ReadInput(bool active) const;
  void Present() const;
};
