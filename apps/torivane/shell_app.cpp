#include "apps/torivane/shell_app.h"

#include "engine/runtime/app/app_manager.h"
#include "platform/debug_output.h"

namespace {
// Written to the debug output once the first frame has run, so that whatever started the program
// (a test, a script) knows the frame loop is up.
constexpr char kRunningLine[] = "[shell] frame loop running\n";
}  // namespace

void ShellApp::Main() {
  // Each step is one frame; closing the window (or a termination signal) ends it by the quit
  // exception, which Run catches.
  StepFrame();
  plat::DebugWrite(kRunningLine);
  for (;;) StepFrame();
}
