// Operations of the table whose parts are not built yet: each answers E_FAIL, false or 0 and
// does nothing. A part that is built takes its operations out of this file.
#include "adv/scenario/kivo_scenario.h"

// Project tables and scenario files.
HRESULT KivoScenario::WriteTableArchive(const char*) { return E_FAIL; }

// The run and page building.
HRESULT KivoScenario::Play(IKScenarioView*) { return E_FAIL; }
HRESULT KivoScenario::CallMacro(IKScenarioView*, const char*, const char* const*) { return E_FAIL; }
HRESULT KivoScenario::RunLabel(IKScenarioView*, const char*, bool) { return E_FAIL; }

// Choice menus and jump menus: the block is passed over as if it were not there (run result 1).
std::int32_t KivoScenario::ChoiceMenuCommand(bool) { return 1; }
std::int32_t KivoScenario::JumpMenuCommand(bool) { return 1; }

// Script check and test mode.
HRESULT KivoScenario::RunTestMode(IKScenarioView*) { return E_FAIL; }
HRESULT KivoScenario::CheckScript(IKScenarioView*) { return E_FAIL; }
