#pragma once
// KivoScenario: the scenario interpreter. One class, its source files split by theme:
//   kivo_scenario.cpp      the object: construction, databases, reset, termination, pending
//                          load, sub-objects, the view
//   scenario_snapshot.cpp  the save snapshot and its thumbnail
//   scenario_variables.cpp variables, definitions, number arguments, read marks
//   scenario_effects.cpp   continual effects
//   scenario_history.cpp   the page history
//   scenario_requests.cpp  requests and their handlers
//   scenario_report.cpp    script errors and the information dump
//   scenario_project.cpp   set-up and the project tables
//   scenario_files.cpp     scenario files and their labels
//   scenario_config.cpp    configuration defaults, the player's settings and key bindings
//   scenario_global_data.cpp  the global save data
//   scenario_flow.cpp      rows, labels, the call stack and jumps
//   script_commands.cpp    the command table and its commands, line skips and blocks
//   scenario_save.cpp      save files: writing, previews, the save tree, restoring
//   scenario_save_group.cpp   automatic saves, pruning and the save listing
//   scenario_run.cpp       the run loop, nested runs and page building
//   scenario_menus.cpp     choice menus and jump menus
//   scenario_check.cpp     the script check and its report
//   scenario_table_archive.cpp  the developer's table archive
//   scenario_test_mode.cpp the test mode and its per-frame job
// Members that are not table operations are public for the interpreter's other parts and its
// tests; the game reaches the object only through IKScenario.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adv/scenario/page_state.h"
#include "adv/scenario/request_handler.h"
#include "adv/scenario/save_snapshot.h"
#include "adv/scenario/scenario.h"
#include "adv/scenario/scenario_records.h"
#include "adv/scenario/scenario_view.h"
#include "adv/scenario/script_commands.h"
#include "engine/graphics/text/tag_list.h"
#include "engine/interfaces/job.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/output.h"
#include "engine/runtime/services/random.h"
#include "platform/dir_list.h"

class CheckProgress;

class KivoScenario final : public KivoRefObject<IKScenario> {
 public:
  KivoScenario();
  ~KivoScenario() override;

  // --- IKScenario, in slot order ---
  HRESULT Initialize(IKCDBNode* systemDB, bool loadFiles) override;
  HRESULT AppendFile(IKStream* stream, const char* name) override;
  HRESULT RemoveFile(const char* name) override;
  HRESULT Terminate() override;
  IKCDBNode* GetSystemCDB() override { return systemDB_.GetPointer(); }
  IKCDBNode* GetTableCDB() override { return tableDB_.GetPointer(); }
  IKCDBNode* GetLocalTemplateCDB() override { return localTemplate_.GetPointer(); }
  IKCDBNode* GetLocalCDB() override { return localDB_.GetPointer(); }
  IKCDBNode* GetGlobalCDB() override { return globalDB_.GetPointer(); }
  IKCDBNode* GetPageNode() override { return page_.Page(); }
  IKCDBNode* GetPrevPageNode() override { return page_.PrevPage(); }
  IKScenarioView* GetView() override { return view_.GetPointer(); }
  HRESULT Play(IKScenarioView* view) override;
  HRESULT Reset(const char* label) override;
  HRESULT RestoreState(IKStream* stream) override;
  HRESULT SaveFile(const char* path, const char* title) override;
  HRESULT Save(IKStream* stream, const char* title) override;
  HRESULT SaveToGroup(const char* group) override;
  HRESULT SetSaveGroup(const char* group) override;
  bool ListSaveFiles(SaveFileEntry* entry) override;
  HRESULT EndSaveListing() override;
  HRESULT ReadSavePreview(IKStream* stream, SaveHeader* header, IKBg** image, IKCDBNode** info) override;
  HRESULT ReadSavePreviewFile(const char* path, SaveHeader* header, IKBg** image, IKCDBNode** info) override;
  HRESULT ReadSaveTree(IKStream* stream, SaveHeader* header, IKCDBNode** tree) override;
  HRESULT ReadSaveTreeFile(const char* path, SaveHeader* header, IKCDBNode** tree) override;
  bool HasPendingLoad() override { return pendingLoad_.IsValid(); }
  HRESULT SetPendingLoad(IKStream* stream) override;
  HRESULT GetPendingLoad(IKStream** out) override;
  HRESULT ClearPendingLoad() override;
  bool IsEnded() override;
  HRESULT Go(const char* label) override;
  HRESULT Gosub(const char* target, const char* returnLabel) override;
  HRESULT PopFrame() override;
  HRESULT Exit(const char* code) override;
  HRESULT GoLabel(const char* label) override;
  HRESULT CallMacro(IKScenarioView* view, const char* label, const char* const* args) override;
  HRESULT RunLabel(IKScenarioView* view, const char* label, bool recollection) override;
  HRESULT SaveGlobalData() override;
  HRESULT LoadGlobalData() override;
  HRESULT ResetLocalVariables() override;
  bool DeclareVariable(const char* name, bool local, std::int32_t value, bool overwrite) override;
  bool IsVariableDefined(const char* name) override;
  std::int32_t GetVariable(const char* name) override;
  HRESULT SetVariable(const char* name, std::int32_t value) override;
  HRESULT SetHistoryLimits(std::int32_t limit, std::int32_t snapshotCount) override;
  HRESULT ClearHistory() override;
  HRESULT AddHistory(IKCDBNode* page, bool complete) override;
  std::int32_t GetHistoryCount() override { return static_cast<std::int32_t>(history_.size()); }
  IKCDBNode* GetHistoryEntry(std::int32_t index) override;
  HRESULT ShowHistory() override;
  HRESULT AddContinualEffect(const char* name, IKCDBNode* effect) override;
  HRESULT RemoveContinualEffect(const char* name) override;
  HRESULT MarkContinualEffect(const char* name) override;
  std::int32_t GetSkipMode() override;
  HRESULT TakeSaveSnapshot() override;
  HRESULT BeginConfigEdit() override;
  HRESULT ResetConfig() override;
  HRESULT ApplyConfig(bool restore) override;
  HRESULT Request(const char* name, const char* arg) override;
  HRESULT SetRequestsEnabled(bool enabled) override;
  HRESULT SetRequestLocked(const char* name, bool locked) override;
  bool IsRequestLocked(const char* name) override;
  bool AreRequestsEnabled() override { return requestsEnabled_; }
  const char* GetPendingRequest() override;
  HRESULT ClearPendingRequest() override;
  std::int32_t ProcessRequest() override;
  bool IsRequestRunning() override { return !runningName_.empty(); }
  HRESULT RegisterSubObject(const char* name, IKRequestHandler* handler) override;
  HRESULT DumpInfoToFile(const char* path, std::uint32_t flags) override;
  HRESULT DumpInfo(IKStream* stream, std::uint32_t flags) override;
  HRESULT RunTestMode(IKScenarioView* view) override;
  HRESULT CheckScript(IKScenarioView* view) override;
  HRESULT WriteTableArchive(const char* path) override;
  void ReportScriptError(const char* message) override;

  // --- The object ---
  // Holds the view (a reference added); null detaches it.
  void SetView(IKScenarioView* view);
  // The view's ShowPage, or 1 without a view.
  std::int32_t ShowPageInView();
  void ResetPage() { page_.ResetPage(); }
  // Copies the screen into the snapshot's thumbnail; stops when there is no display, draw
  // target or screen image, or the system database switches thumbnails off.
  void CaptureThumbnail();
  // The screen copied into the snapshot's thumbnail as CaptureThumbnail does, the capture that is
  // pending left pending.
  void CopyScreenToThumbnail();
  const SaveSnapshot& Snapshot() const { return snapshot_; }

  // The call stack: the current frame is the back. Frame pointers are for the moment only:
  // any push or pop may move the frames.
  std::vector<ExecutionFrame>& CallStack() { return stack_; }
  ExecutionFrame* CurrentFrame() { return stack_.empty() ? nullptr : &stack_.back(); }

  // Nesting of runs; requests run only at depth 1. A run holds one DepthScope for its length,
  // so an exception passing through it unwinds the depth as well.
  std::int32_t RunDepth() const { return runDepth_; }
  class DepthScope {
   public:
    explicit DepthScope(KivoScenario* scenario) : scenario_(scenario) { ++scenario_->runDepth_; }
    ~DepthScope() { --scenario_->runDepth_; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

   private:
    KivoScenario* scenario_;
  };

  // --- Rows, labels and the call stack ---
  // The flow operations of the table with a check-only flag: checking reports what a jump would
  // report and moves no frame.
  HRESULT Go(const char* label, bool checkOnly);
  HRESULT GoLabel(const char* label, bool checkOnly);
  HRESULT Gosub(const char* target, const char* returnLabel, bool checkOnly);
  HRESULT PopFrame(bool checkOnly);
  HRESULT Exit(const char* code, bool checkOnly);
  // The label under its full name, or null.
  const LabelRecord* FindLabel(const std::string& fullName) const;
  // The current frame enters the label: its file, row and line, then the read mark and the
  // continual effects. E_FAIL without a current frame.
  HRESULT EnterLabel(const LabelRecord& label);
  // Moves the current frame one row on, ending its label where the row says so: 1 while a frame
  // is left, 2 when the stack has emptied (or was empty).
  std::int32_t Advance();
  // The kind of the current row (0 comment, 1 label row, 2 command, 3 text); the line number
  // follows the row, and a command row leaves its word and parameters in the page node. A row
  // past the end of its file (or no frame) reads 0: there is nothing to run there.
  std::int32_t ClassifyLine();
  // The current frame enters the label of the label row it stands on. 1.
  std::int32_t HandleMarkerLine();
  // Enters the label and stands on the first row of the line: the row that runs next.
  HRESULT GoToLine(const char* fullName, std::int32_t line);
  // Positions the run at a row of a loaded file, in the label and line the rows above name.
  HRESULT GoToRow(const char* fileName, std::int32_t row);

  // --- The run ---
  // The row loop over the current frame until the stack empties or a row says stop. The
  // outermost run (depth 1) clears the skip and auto states and first shows the page as it
  // stands without its text, effects and settings, so a restored state gets its pictures. 0.
  HRESULT Run();
  // Fills the page node from the current text row. E_FAIL without a frame or page.
  HRESULT BuildPage();

  // --- Script commands ---
  // Runs (or, checking, validates) the command that ClassifyLine left in the page node: 1 done,
  // 0 error reported, else the answer of the view or request handler (2 stops the run).
  std::int32_t ExecuteCommand(bool checkOnly);
  // The tags of an effect cell, appended to tags; a fault is reported with its number.
  HRESULT ParseEffectTags(const char* text, std::vector<ParsedTag>* tags);
  // The choice-menu and jump-menu blocks ("$menu_begin", "$jump_begin"): shown, or checked.
  std::int32_t ChoiceMenuCommand(const ScriptCall& call, bool checkOnly);
  std::int32_t JumpMenuCommand(const ScriptCall& call, bool checkOnly);
  // Compare flags saved by the block commands.
  std::vector<std::int32_t>& BlockStack() { return blockStack_; }
  // The generator behind "$frand"; seeded 1 with the object, so runs repeat.
  KivoRandom& Random() { return random_; }

  // --- Script check and test mode ---
  // The check waits for a key at its end; a runner without a person turns that off.
  void SetCheckWaitsForKey(bool wait) { checkWaitsForKey_ = wait; }
  // The test channel's socket; empty for the runtime folder's default.
  void SetTestChannelPath(const std::string& path) { testChannelPath_ = path; }
  // The main window's callback of the test mode: takes a framed block of a copy-data message as
  // the test data and asks a running block to stop. 0.
  long OnTestData(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, KivoWindowCallbackInfo& info);
  bool HasTestData() const { return !testData_.empty(); }
  // The rows of a run-rows block from at (just after its "begin" line) up to a line "end" in any
  // letter case; every run of line ends becomes one CR LF. False when the data ends first.
  static bool CopyTestRows(const std::string& data, std::size_t at, std::string* rows);

  // --- Variables, definitions, read marks, continual effects ---
  // New local template and database with the system locals and the project's declared locals.
  HRESULT DeclareLocalVariables();
  // A leading sign or digit reads as a number (0 when no digit follows the sign); anything else,
  // the empty text included, as a variable.
  std::int32_t ParseNumberOrVariable(const char* text);
  // "<!name>" replaced by the definition of the trimmed name (local, then project); the text is
  // trimmed first and the inserted values are not scanned again.
  std::string ReplaceDefines(const char* text);
  // The current frame's label counts as read up to its line; otherwise the mark moves up to it.
  bool IsLabelRead();
  // Ages the page's continual effects against the call stack's level and top label.
  HRESULT UpdateContinualEffects();

  // --- Project and files ---
  // Loads one project table by name ("_cg" ...) into out; false when it cannot be loaded.
  using ProjectTableSource = std::function<bool(const char* table, KivoCsvRead& out)>;
  // A new table database from "scenario/<table>.csv", else ".bcs".
  HRESULT LoadProject();
  // The same from any source of tables (the tables are outside input either way).
  HRESULT LoadProjectTables(const ProjectTableSource& source);
  // ClearFilesAndLabels, then every file the project lists (macro files only when set).
  HRESULT LoadScenarioFiles(bool macroOnly);
  void ClearFilesAndLabels();
  std::map<std::int32_t, ref_ptr<ScenarioFileRecord>>& Files() { return files_; }
  const std::map<std::string, LabelRecord>& Labels() const { return labels_; }
  // The save folder ("\"-terminated), or empty when saving to files is off.
  const std::string& SaveFolder() const { return saveFolder_; }

  // --- Configuration ---
  HRESULT SetDefaultConfig();
  HRESULT ApplyKeyConfig();
  IKCDBNode* GetConfigDefaults() { return configDefaults_.GetPointer(); }
  void SetSkipMode(std::int32_t level) { skipMode_ = level; }

  // --- Script errors ---
  // Formats the message and reports it as a script error.
  void FormatMessage(const char* format, ...) KIVO_PRINTF(2, 3);
  // Formats the message and shows it in a box only (no prefix, not in the error log).
  void PrintMessage(const char* format, ...) KIVO_PRINTF(2, 3);
  // Every script error is also written to the stream (null drops it); box off keeps them out of
  // message boxes.
  void SetErrorLog(IKStream* log, bool box);

 private:
  // Tests set up databases and flags that the set-up operations would otherwise make.
  friend struct ScenarioTestAccess;
  class NestedRunScope;

  struct SubObject {
    ref_ptr<IKRequestHandler> handler;
    bool locked = false;
  };

  // The Long "flags/<name>" of the database, or null (another type counts as absent).
  static IKCDBDataLong* FindFlag(IKCDBNode* db, const std::string& name);
  // The variable in the search order of its name: "$" names global first, others local first.
  IKCDBDataLong* FindVariable(const char* name);
  // "define/<name>" of the local database, else of the table database, or null.
  const char* FindDefine(const std::string& name);
  void DumpHistorySummary(IKStream* stream);
  void DumpSequence(IKStream* stream);
  // Lets the system job go: cut off from this object and out of the job tree.
  void DropSystemJob();
  // RunLabel (memory 1 or 2) and CallMacro (memory -1, with its arguments).
  HRESULT RunNested(IKScenarioView* view, const char* label, std::int32_t memory, const char* const* args);
  // Builds, marks and shows the page of the current text row; false when the run is to end.
  bool RunTextRow();
  void RedrawRestoredPage();
  void BuildEffectLines(const std::string& text);
  // The menu block's item rows read into the node: the number of items in the order (hidden
  // ones included), or -1 when the block broke (reported; the frame stands where it broke).
  std::int32_t ReadMenuBlock(IKCDBNode* menu, bool jumpMenu);
  // Moves the current frame one row on; true when that row ends its label.
  bool StepRow();
  // EnterLabel without aging the continual effects: for a caller that places several frames.
  HRESULT PlaceInLabel(const LabelRecord& label);
  // The label a jump names: the current top label's sub-label first, then the name itself; on
  // an empty stack a fresh frame is pushed (not when checking) and the name is a full name.
  const LabelRecord* FindJumpTarget(const std::string& name, bool checkOnly, bool* stackWasEmpty);

  // --- Save files ---
  // The system database's "app/name", or "".
  const char* AppName();
  // The whole save file of the snapshot; E_FAIL (nothing built) without a shown page or when
  // the body cannot be enciphered.
  HRESULT BuildSaveImage(const char* title, std::vector<std::uint8_t>* out);
  // The snapshot's thumbnail at the configured size, or null.
  ref_ptr<IKBg> MakeThumbnail();
  // Where a saved frame resumes: its label and the row of its line in the loaded files.
  struct SavedPosition {
    ref_ptr<ScenarioFileRecord> file;
    LabelRecord label;
    std::int32_t row = 0;
    std::int32_t line = 0;
  };
  // Looks a saved label (full name) and line number up in the loaded files, changing nothing:
  // false when the label is gone or the line no longer follows it.
  bool FindSavedPosition(const std::string& label, std::int32_t line, SavedPosition* out);
  // Pushes a frame that enters the position's label and stands at its line. The continual
  // effects are left alone: they are aged once the whole stack stands.
  void PlaceRestoredFrame(const SavedPosition& at);

  // --- Script check ---
  class CheckStateGuard;
  // One row of the check at the current frame; answers its kind.
  std::int32_t CheckRow(IKScenarioView* view, bool* executing, IKStream* log);
  void CheckRows(IKScenarioView* view, std::string* report, CheckProgress* progress);
  void CheckFilesExist(std::string* report, CheckProgress* progress);
  // Writes the report, retrying each second while the file cannot be replaced.
  void WriteCheckReport(const std::string& report, CheckProgress* progress);

  // --- Test mode ---
  // Runs one block; false when its frame is malformed (the mode then ends).
  bool RunTestBlock(IKScenarioView* view, const std::string& data);
  void RunTestRows(IKScenarioView* view, const std::string& rows);
  void RunTestFrom(IKScenarioView* view, const std::string& file, std::int32_t row);
  // The background and music in effect at the current row, from the rows above it, into the page.
  void ScanBgAndMusic();

  // Fields, in the order they are released backwards.
  std::string testData_;
  bool initialized_ = false;
  // The last Initialize failed: Reset, SetVariable and Play answer E_FAIL and do nothing.
  bool initFailed_ = false;
  ref_ptr<IKCDBNode> systemDB_;
  ref_ptr<IKCDBNode> configBackup_;
  ref_ptr<IKCDBNode> configDefaults_;
  ref_ptr<IKCDBNode> tableDB_;
  ref_ptr<IKCDBNode> globalDB_;
  ref_ptr<IKCDBNode> localTemplate_;
  std::map<std::int32_t, ref_ptr<ScenarioFileRecord>> files_;
  std::int32_t nextFileIndex_ = 0;
  std::map<std::string, LabelRecord> labels_;
  ref_ptr<IKScenarioView> view_;
  ref_ptr<IKCDBNode> localDB_;
  std::vector<ExecutionFrame> stack_;
  bool snapshotEnabled_ = true;
  std::int32_t runDepth_ = 0;
  PageState page_;
  std::deque<ref_ptr<IKCDBNode>> history_;  // newest first
  bool historyMerge_ = false;
  std::int32_t historyLimit_ = 0;
  std::int32_t skipMode_ = 0;
  SaveSnapshot snapshot_;
  std::string saveFolder_;
  std::string saveGroup_;
  std::unique_ptr<plat::SaveDirCursor> saveSearch_;  // the open save listing, or none
  std::vector<std::int32_t> blockStack_;
  std::map<std::string, SubObject> subObjects_;
  bool requestsEnabled_ = true;
  std::string pendingName_;
  std::string pendingArg_;
  std::string runningName_;
  std::string runningArg_;
  ref_ptr<IKStream> pendingLoad_;
  ref_ptr<IKJob> systemJob_;  // in the root job's tree while held; points back without a reference
  ref_ptr<IKStream> errorLog_;
  bool errorBox_ = true;
  KivoRandom random_{1};
  bool checkWaitsForKey_ = true;
  std::string testChannelPath_;
};
