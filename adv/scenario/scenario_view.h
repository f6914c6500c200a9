#pragma once
// What the scenario interpreter needs of its view, the page presenter (or the game's scene,
// which extends it). The presenter's own operations (opening, layers, effect runners) are not
// part of this interface: the interpreter never calls them.
//
// Contract
// - Program-only, main thread only; every operation acts now.
// - The interpreter holds the attached view by a reference; the view holds the scenario only
//   between BeginRun and EndRun.
// - Page and menu waits step frames and call the scenario's ProcessRequest every frame; the
//   application's quit exception passes through them (they close their window first).
// - Nodes passed in are lent for the call.
#include <cstdint>

#include "engine/interfaces/cdb.h"
#include "engine/interfaces/stream.h"
#include "engine/interfaces/unknown.h"

struct IKScenario;

struct IKScenarioView : IUnknown {
  // A run begins: the view keeps a reference to the scenario and registers its system actions
  // as request handlers. The answer is not read.
  virtual HRESULT BeginRun(IKScenario* scenario) = 0;
  // Releases what BeginRun took. Also called when the quit exception passes a run.
  virtual HRESULT EndRun() = 0;
  // Fills the information tree stored in a save file's information block. 0.
  virtual HRESULT WriteSaveInfo(IKCDBNode* info) = 0;
  // Presents the scenario's page node and waits for the reader: 1 go on, 2 stop.
  virtual std::int32_t ShowPage() = 0;
  // Shows the choice of the menu node ("menu_info/...", "menu_item/%d"); on a choice writes
  // Long "result/id" into it and answers 1; 2 when a request stops the wait.
  virtual std::int32_t ShowMenu(IKCDBNode* menu) = 0;
  // Checks a built page against the table database, reporting through the scenario's
  // ReportScriptError; changes nothing. The answer is not read.
  virtual HRESULT CheckPage(IKScenario* scenario, IKCDBNode* page, IKStream* log) = 0;
  // A command word the interpreter does not know ("sequence/command", "sequence/param" in the
  // node): 1 go on, 2 stop.
  virtual std::int32_t OnScriptCommand(IKCDBNode* page) = 0;
  // Opens the backlog over the node ShowHistory built ("info/max", "info/num", "history/%d").
  virtual HRESULT OpenHistory(IKCDBNode* history, std::int32_t mode) = 0;
  // Called after the configuration has been applied.
  virtual HRESULT OnConfigApplied() = 0;

 protected:
  ~IKScenarioView() = default;
};
