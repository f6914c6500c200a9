#pragma once
// Frame scripts: a real root job over the input fixture's window, mouse and keyboard, driven a
// frame at a time. Each scripted frame lists the device events injected before it (they go
// through the real pump), runs one frame through the fixture's frame step, and states what the
// widget under test must report after it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/interfaces/job.h"
#include "engine/runtime/object/ref_ptr.h"
#include "tests/support/input_fixture.h"

// One device event.
struct ScriptEvent {
  enum Kind { kKey, kButton, kMove, kFocus } kind;
  int a = 0, b = 0;
  bool down = false;
};

inline ScriptEvent KeyDown(int vk) { return {ScriptEvent::kKey, vk, 0, true}; }
inline ScriptEvent KeyUp(int vk) { return {ScriptEvent::kKey, vk, 0, false}; }
inline ScriptEvent ButtonDown(int button = 0) { return {ScriptEvent::kButton, button, 0, true}; }
inline ScriptEvent ButtonUp(int button = 0) { return {ScriptEvent::kButton, button, 0, false}; }
inline ScriptEvent MoveTo(int x, int y) { return {ScriptEvent::kMove, x, y, false}; }
inline ScriptEvent WindowFocus(bool gained) { return {ScriptEvent::kFocus, 0, 0, gained}; }

struct ScriptFrame {
  ScriptFrame(std::vector<ScriptEvent> e, std::uint32_t s, std::string st = {})
      : events(std::move(e)), status(s), state(std::move(st)) {}
  std::vector<ScriptEvent> events;
  std::uint32_t status;  // the status word after the frame
  std::string state;     // when not empty: what the script's observer must answer after the frame
};

class FrameScriptTest : public InputTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Inject(const ScriptEvent& e);
  // One frame with these events.
  void Step(const std::vector<ScriptEvent>& events = {});
  // Runs the frames in order, checking status() and, where a frame gives a state, observe().
  void Run(const std::vector<ScriptFrame>& frames, const std::function<std::uint32_t()>& status,
           const std::function<std::string()>& observe = {});

  ref_ptr<IKRootJob> root_;
};

// "0x" and the word in upper-case hexadecimal, for readable failures.
std::string Hex(std::uint32_t v);
