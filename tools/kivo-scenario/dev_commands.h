#pragma once
// The runner's developer commands, run inside the application once the project has loaded:
//   check      the script check; its report "debug.txt" goes to the current folder
//   test-mode  waits for blocks of test data (kivo-send-test) and plays them through the console
//   tables     the table database and every listed scenario file packed into one archive
// Each answers the runner's exit status and prints its own line on a failure.
#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "tools/kivo-scenario/console_view.h"

enum class DevCommand { kCheck, kTestMode, kTables };

// False for a word that names no developer command.
bool ParseDevCommand(const std::string& word, DevCommand* command);

// What the commands need besides the scenario: the data folder and, for tables, the archive path
// (both UTF-8, as given).
struct DevCommandArgs {
  std::string data;
  std::string archive;
};

// The exit status: 0 done, 1 the command's work failed (the archive could not be written).
int RunDevCommand(DevCommand command, KivoScenario* scenario, Transcript* out, const DevCommandArgs& args);
