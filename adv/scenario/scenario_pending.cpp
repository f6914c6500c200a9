// Operations of the table whose parts are not built yet: each answers E_FAIL, false or 0 and
// does nothing. A part that is built takes its operations out of this file.
#include "adv/scenario/kivo_scenario.h"
#include "platform/sjis.h"

// The run and page building.
HRESULT KivoScenario::Play(IKScenarioView*) { return E_FAIL; }
HRESULT KivoScenario::CallMacro(IKScenarioView*, const char*, const char* const*) { return E_FAIL; }
HRESULT KivoScenario::RunLabel(IKScenarioView*, const char*, bool) { return E_FAIL; }
// TEMPORARY until the run loop lands: Run, BuildPage and SplitComma belong to the run's own
// source; these three bodies go at the merge.
HRESULT KivoScenario::Run() { return E_FAIL; }
HRESULT KivoScenario::BuildPage() { return E_FAIL; }
std::vector<std::string> KivoScenario::SplitComma(const char* text) {
  std::vector<std::string> pieces(1);
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == ',') {
      pieces.emplace_back();
      continue;
    }
    pieces.back() += *p;
    if (sjis::IsLead(static_cast<unsigned char>(*p)) && p[1]) pieces.back() += *++p;
  }
  return pieces;
}

// Choice menus and jump menus: the block is passed over as if it were not there (run result 1).
std::int32_t KivoScenario::ChoiceMenuCommand(bool) { return 1; }
std::int32_t KivoScenario::JumpMenuCommand(bool) { return 1; }

