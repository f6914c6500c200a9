/*
 * Tests share one Recorder, a function-local static that RecordingProc appends every message to
 * and that sets how each message is answered. WindowTest::SetUp resets the recorder, registers the
 * recording class, pumps away any waiting messages and then empties the log. Windows made through
 * MakeWindow are kept in made_ so that TearDown can destroy them and pump out the messages that
 * causes. TearDown then releases capture and puts keys, frame borders and the cursor back to their
 * starting state.
 */
#include "tests/support/window_test_support.h"

#include <algorithm>

#include "platform/clock.h"

std::vector<UINT> Recorder::Messages() const {
  std::vector<UINT> out;
  for (const SeenMsg& m : seen) out.push_back(m.message);
  return out;
}

int Recorder::Count(UINT message) const {
  return static_cast<int>(std::count_if(seen.begin(), seen.end(), [&](const SeenMsg& m) { return m.message == message; }));
}

// Searching from the back returns the newest match; the pointer points into seen, so it is invalid
// once a later push_back reallocates the vector.
const SeenMsg* Recorder::Last(UINT message) const {
  for (auto it = seen.rbegin(); it != seen.rend(); ++it)
    if (it->message == message) return &*it;
  return nullptr;
}

Recorder& TheRecorder() {
  static Recorder r;
  return r;
}

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Recorder& r = TheRecorder();
  r.seen.push_back({hwnd, msg, wParam, lParam});
  // WM_CREATE is answered before passToDefault is checked, so listing WM_CREATE there has no
  // effect.
  if (msg == plat::WM_CREATE) return r.createResult;
  if (std::find(r.passToDefault.begin(), r.passToDefault.end(), msg) != r.passToDefault.end())
    return plat::DefWindowProc(hwnd, msg, wParam, lParam);
  return 0;
}

void WindowTest::SetUp() {
  EngineTest::SetUp();
  // The reset also empties passToDefault and sets createResult back to 0, so a test sets these
  // answers after SetUp.
  TheRecorder() = Recorder{};
  plat::WindowClass wc;
  wc.proc = &RecordingProc;
  wc.windowExtra = 16;
  wc.className = "RecordingClass";
  plat::RegisterClass(wc);  // once per process; later calls find it taken
  Pump();                   // nothing left over from an earlier test
  // Clearing after the pump drops anything the pump handed to RecordingProc, so each test's log
  // starts empty.
  TheRecorder().seen.clear();
}

void WindowTest::TearDown() {
  for (HWND h : made_) plat::DestroyWindow(h);
  // Pumping after DestroyWindow dispatches the messages that destruction causes before the next
  // test resets the recorder.
  Pump();
  plat::ReleaseCapture();
  plat::ResetKeyState();
  plat::SetFakeFrameBorders(nullptr);
  plat::SetCursor(plat::LoadCursor(nullptr, plat::IDC_ARROW));
  EngineTest::TearDown();
}

HWND WindowTest::MakeWindow(bool visible, int width, int height) {
  HWND h = plat::CreateWindowEx(0, "RecordingClass", "test", visible ? plat::WS_VISIBLE : 0u, 10, 20, width, height,
                                nullptr, nullptr, nullptr, nullptr);
  if (h) made_.push_back(h);
  return h;
}

plat::PumpResult WindowTest::Pump(HACCEL accel) { return plat::PumpMessages(plat::TimeMs(), accel); }
