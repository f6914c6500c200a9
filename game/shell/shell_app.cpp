#include "game/shell/shell_app.h"

#include "engine/runtime/app/app_manager.h"
#include "platform/clock.h"
#include "platform/debug_output.h"

namespace {
// Written to the debug output once the first frame has run, so that whatever started the program
// (a test, a script) knows the frame loop is up.
constexpr char kRunningLine[] = "[shell] frame loop running\n";
// Where the fake clock starts: far from 0, so that no stopwatch sees a wrap.
constexpr std::uint32_t kScriptClockStart = 100000;
}  // namespace

void ShellApp::UseInputScript(std::unique_ptr<InputScript> script, const ProgramScriptSettings& settings) {
  script_ = std::move(script);
  settings_ = settings;
  plat::UseFakeClock(true, kScriptClockStart);
  const auto ms = static_cast<std::int32_t>(settings_.frameMs);
  SetFramePeriods(ms, ms);
}

bool ShellApp::DoFrame() {
  if (script_ && exitStatus_ == 0) {
    if (script_->BeforeFrame(plat::TimeMs(), Display(), settings_.shotFolder) == InputScript::Status::kFailed) {
      const std::string line = "[input script] " + script_->Error() + "\n";
      plat::DebugWrite(line.c_str());
      exitStatus_ = 2;
      Quit(0);
    }
  }
  return KivoApp::DoFrame();
}

void ShellApp::Main() {
  // Each step is one frame; closing the window (or a termination signal) ends it by the quit
  // exception, which Run catches.
  StepFrame();
  plat::DebugWrite(kRunningLine);
  for (;;) StepFrame();
}
