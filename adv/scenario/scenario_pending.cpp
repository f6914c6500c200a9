// Operations of the table whose parts are not built yet: each answers E_FAIL, false or 0 and
// does nothing. A part that is built takes its operations out of this file.
#include "adv/scenario/kivo_scenario.h"

// Project tables and scenario files.
HRESULT KivoScenario::WriteTableArchive(const char*) { return E_FAIL; }

// Lines, labels and control flow.
bool KivoScenario::IsEnded() { return false; }
HRESULT KivoScenario::Go(const char*) { return E_FAIL; }
HRESULT KivoScenario::Gosub(const char*, const char*) { return E_FAIL; }
HRESULT KivoScenario::PopFrame() { return E_FAIL; }
HRESULT KivoScenario::Exit(const char*) { return E_FAIL; }
HRESULT KivoScenario::GoLabel(const char*) { return E_FAIL; }

// The run and page building.
HRESULT KivoScenario::Play(IKScenarioView*) { return E_FAIL; }
HRESULT KivoScenario::CallMacro(IKScenarioView*, const char*, const char* const*) { return E_FAIL; }
HRESULT KivoScenario::RunLabel(IKScenarioView*, const char*, bool) { return E_FAIL; }

// Script check and test mode.
HRESULT KivoScenario::RunTestMode(IKScenarioView*) { return E_FAIL; }
HRESULT KivoScenario::CheckScript(IKScenarioView*) { return E_FAIL; }
