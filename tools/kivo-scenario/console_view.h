#pragma once
// A scenario view that prints what the run hands it, one item a line in UTF-8 on standard output,
// and answers menus from a list of choices, then from standard input (one id a line).
#include <cstdint>
#include <deque>
#include <string>

#include "adv/scenario/scenario.h"
#include "adv/scenario/scenario_view.h"
#include "engine/data/mem_stream.h"
#include "engine/interfaces/cdb.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

// The interpreter's system database for the project in the data folder DATA (UTF-8 paths): the
// game's resource folders relative to the current folder (each a folder, or the archive NAME.arc
// where the folder is missing), the game's name, and, when saveDir is not empty, where the
// automatic saves and the global data go.
ref_ptr<IKCDBNode> MakeToolSystemDB(const std::string& data, const std::string& appName, const std::string& saveDir);

// The transcript: lines in CP932, printed in UTF-8. Script errors are collected in a log stream
// and printed before the next line, so they stand where they happened.
class Transcript {
 public:
  Transcript();
  IKStream* ErrorLog() { return log_.GetPointer(); }
  void Line(const std::string& cp932);
  void FlushErrors();

 private:
  ref_ptr<KivoMemStream> log_;
  std::uint32_t printed_ = 0;
  std::string pending_;
};

class ConsoleView final : public KivoRefObject<IKScenarioView> {
 public:
  enum class Stop { kNone, kNoChoice, kBadChoice };

  ConsoleView(Transcript* out, std::deque<std::int32_t> choices) : out_(out), choices_(std::move(choices)) {}

  HRESULT BeginRun(IKScenario* scenario) override;
  HRESULT EndRun() override;
  HRESULT WriteSaveInfo(IKCDBNode*) override { return S_OK; }
  std::int32_t ShowPage() override;
  std::int32_t ShowMenu(IKCDBNode* menu) override;
  HRESULT CheckPage(IKScenario*, IKCDBNode*, IKStream*) override { return S_OK; }
  std::int32_t OnScriptCommand(IKCDBNode* page) override;
  HRESULT OpenHistory(IKCDBNode*, std::int32_t) override { return S_OK; }
  HRESULT OnConfigApplied() override { return S_OK; }

  // After the n-th page (the redraw not counted) the state is saved to path; false after a save
  // that failed.
  void SaveAfterPage(std::int32_t n, const std::string& path) {
    saveAt_ = n;
    savePath_ = path;
  }
  bool SaveFailed() const { return saveFailed_; }

  // Why the view stopped the run, if it did.
  Stop Stopped() const { return stop_; }
  const std::string& BadChoice() const { return badChoice_; }

 private:
  void PrintPage(IKCDBNode* page);

  Transcript* out_;
  std::deque<std::int32_t> choices_;
  ref_ptr<IKScenario> scenario_;
  bool redrawPending_ = false;
  std::int32_t pages_ = 0;
  std::int32_t saveAt_ = 0;
  std::string savePath_;
  bool saveFailed_ = false;
  Stop stop_ = Stop::kNone;
  std::string badChoice_;
};

// A choice as the runner reads it: an optionally signed decimal number, nothing else.
bool ParseChoice(const std::string& text, std::int32_t* id);

// The transcript's lines of a page (from "page LABEL:LINE" on) and of a menu's head and items;
// every view of the tool prints them alike.
void PrintPageLines(Transcript* out, IKCDBNode* page);
void PrintMenuLines(Transcript* out, IKCDBNode* menu);
