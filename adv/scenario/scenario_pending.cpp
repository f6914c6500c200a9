// Operations of the table whose parts are not built yet: each answers E_FAIL, false or 0 and
// does nothing. A part that is built takes its operations out of this file.
#include "adv/scenario/kivo_scenario.h"

// Project tables and scenario files.
HRESULT KivoScenario::WriteTableArchive(const char*) { return E_FAIL; }

// Script check and test mode.
HRESULT KivoScenario::RunTestMode(IKScenarioView*) { return E_FAIL; }
HRESULT KivoScenario::CheckScript(IKScenarioView*) { return E_FAIL; }
