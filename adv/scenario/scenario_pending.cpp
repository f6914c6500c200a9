// Operations of the table whose parts are not built yet: each answers E_FAIL, false or 0 and
// does nothing. A part that is built takes its operations out of this file.
#include "adv/scenario/kivo_scenario.h"

// Project tables and scenario files.
HRESULT KivoScenario::WriteTableArchive(const char*) { return E_FAIL; }

// Save data.
HRESULT KivoScenario::RestoreState(IKStream*) { return E_FAIL; }
HRESULT KivoScenario::SaveFile(const char*, const char*) { return E_FAIL; }
HRESULT KivoScenario::Save(IKStream*, const char*) { return E_FAIL; }
HRESULT KivoScenario::SaveToGroup(const char*) { return E_FAIL; }
HRESULT KivoScenario::SetSaveGroup(const char*) { return E_FAIL; }
bool KivoScenario::ListSaveFiles(SaveFileEntry*) { return false; }
HRESULT KivoScenario::EndSaveListing() { return E_FAIL; }
HRESULT KivoScenario::ReadSavePreview(IKStream*, SaveHeader*, IKBg**, IKCDBNode**) { return E_FAIL; }
HRESULT KivoScenario::ReadSavePreviewFile(const char*, SaveHeader*, IKBg**, IKCDBNode**) { return E_FAIL; }
HRESULT KivoScenario::ReadSaveTree(IKStream*, SaveHeader*, IKCDBNode**) { return E_FAIL; }
HRESULT KivoScenario::ReadSaveTreeFile(const char*, SaveHeader*, IKCDBNode**) { return E_FAIL; }

// Script check and test mode.
HRESULT KivoScenario::RunTestMode(IKScenarioView*) { return E_FAIL; }
HRESULT KivoScenario::CheckScript(IKScenarioView*) { return E_FAIL; }
