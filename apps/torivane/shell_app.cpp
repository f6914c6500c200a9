#include "apps/torivane/shell_app.h"

#include "engine/runtime/app/app_manager.h"

void ShellApp::Main() {
  // Each step is one frame; closing the window (or a termination signal) ends it by the quit
  // exception, which Run catches.
  for (;;) StepFrame();
}
