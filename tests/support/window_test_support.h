#pragma once
// Shared pieces of the window tests: a recording window procedure and a fixture that leaves no
// window, capture, key or cursor state behind.
#include <string>
#include <vector>

#include "platform/window.h"
#include "tests/support/engine_test.h"

struct SeenMsg {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// What the recording procedure saw, and how it answers: messages listed in passToDefault go on
// to DefWindowProc, WM_CREATE answers createResult.
struct Recorder {
  std::vector<SeenMsg> seen;
  std::vector<UINT> passToDefault;
  LRESULT createResult = 0;
  std::vector<UINT> Messages() const;
  int Count(UINT message) const;
  const SeenMsg* Last(UINT message) const;
};

Recorder& TheRecorder();
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class WindowTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A window of the recording class; hidden unless visible.
  HWND MakeWindow(bool visible = true, int width = 800, int height = 600);
  // Runs the pump once over everything waiting.
  plat::PumpResult Pump(HACCEL accel = nullptr);

  std::vector<HWND> made_;
};
