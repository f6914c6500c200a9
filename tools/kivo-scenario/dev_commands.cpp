/*
 * Runs the developer commands on a scenario that has already initialized. ParseDevCommand maps a
 * command word to the enum, and RunDevCommand dispatches to one handler per command. check and
 * test-mode drive the interpreter through a console view with no preset choices. tables moves the
 * current folder into the project's scenario folder while the archive is written, then moves back.
 */
#include "tools/kivo-scenario/dev_commands.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <system_error>

#include "platform/text_codec.h"

namespace {

int Check(KivoScenario* s, Transcript* out) {
  // Nobody is there to press a key once the report is written.
  s->SetCheckWaitsForKey(false);
  // With no preset choices, any menu the check reaches reads from standard input.
  ref_ptr<ConsoleView> view(new ConsoleView(out, {}));
  s->CheckScript(view.Get());
  return 0;
}

int TestMode(KivoScenario* s, Transcript* out) {
  ref_ptr<ConsoleView> view(new ConsoleView(out, {}));
  s->RunTestMode(view.Get());
  // Errors logged after the last transcript line would otherwise never be printed.
  out->FlushErrors();
  return 0;
}

// The archive's members are read as "<name>.csv" from the current folder: the project's scenario
// folder while it is written.
int Tables(KivoScenario* s, const DevCommandArgs& args) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The archive path is made absolute before the folder change, so a relative OUT.arc stays
  // relative to where the tool started.
  const fs::path archive = fs::absolute(args.archive, ec);
  const fs::path back = fs::current_path(ec);
  fs::current_path(fs::path(args.data) / "scenario", ec);
  if (ec) {
    std::fprintf(stderr, "kivo-scenario: no scenario folder in %s to read the files from\n", args.data.c_str());
    return 1;
  }
  const HRESULT written = s->WriteTableArchive(plat::Utf8ToCp932(archive.string()).c_str());
  // The previous folder is restored whether or not the write succeeded.
  fs::current_path(back, ec);
  if (FAILED(written)) {
    std::fprintf(stderr, "kivo-scenario: the archive %s could not be written\n", args.archive.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

bool ParseDevCommand(const std::string& word, DevCommand* command) {
  if (word == "check") *command = DevCommand::kCheck;
  else if (word == "test-mode") *command = DevCommand::kTestMode;
  else if (word == "tables") *command = DevCommand::kTables;
  else return false;
  return true;
}

int RunDevCommand(DevCommand command, KivoScenario* scenario, Transcript* out, const DevCommandArgs& args) {
  switch (command) {
    case DevCommand::kCheck:
      return Check(scenario, out);
    case DevCommand::kTestMode:
      return TestMode(scenario, out);
    case DevCommand::kTables:
      return Tables(scenario, args);
  }
  // This is reached only for a value outside the three enumerators.
  return 1;
}
