#pragma once
// The scenario interpreter as the game, its page presenter and its screens call it: one object
// per game, created by class id through the factory that RegisterScenarioFactory registers.
//
// Contract
// - Program-only (no module calls it), main thread only; every operation acts now.
// - Operations are declared in slot order; the slot numbers are the interpreter's vocabulary
//   ("operation 70"), so a new one goes at the end, before the destructor.
// - Node getters lend the node without a reference. Several operations replace the node object
//   itself (Reset, project loading, configuration defaults, the page-state reset, the outermost
//   run's first redraw, Terminate): fetch the node again after them, never keep the pointer.
// - Run results: 1 go on, 2 stop the run.
// - Script text (names, messages) is never used as a format.
#include <cstdint>

#include "engine/interfaces/cdb.h"
#include "engine/interfaces/interface_mng.h"
#include "engine/interfaces/stream.h"
#include "engine/interfaces/unknown.h"

struct IKBg;
struct IKScenarioView;
struct IKRequestHandler;
// The 620-byte save-file header and the record the save listing fills, defined with the save
// form in adv/scenario/save_form.h.
struct SaveHeader;
struct SaveFileEntry;

struct IKScenario : IUnknown {
  // 3: sets the object up and loads the project; with loadFiles the scenario files as well.
  virtual HRESULT Initialize(IKCDBNode* systemDB, bool loadFiles) = 0;
  // 4: one scenario file from a stream, its labels recorded.
  virtual HRESULT AppendFile(IKStream* stream, const char* name) = 0;
  // 5: E_FAIL when no loaded file has that name (ASCII case ignored).
  virtual HRESULT RemoveFile(const char* name) = 0;
  // 6: saves the global data and drops the databases, files, labels and call stack; 0. Nothing
  // when not initialised. The page state, configuration nodes, view and history stay.
  virtual HRESULT Terminate() = 0;
  // 7-13: lent nodes, null before they exist.
  virtual IKCDBNode* GetSystemCDB() = 0;
  virtual IKCDBNode* GetTableCDB() = 0;
  virtual IKCDBNode* GetLocalTemplateCDB() = 0;
  virtual IKCDBNode* GetLocalCDB() = 0;
  virtual IKCDBNode* GetGlobalCDB() = 0;
  virtual IKCDBNode* GetPageNode() = 0;
  virtual IKCDBNode* GetPrevPageNode() = 0;
  // 14: the attached view, lent; null when none.
  virtual IKScenarioView* GetView() = 0;
  // 15: the game's run with the view attached throughout; 0.
  virtual HRESULT Play(IKScenarioView* view) = 0;
  // 16: a new game state (page, locals, history, stack, snapshot, "%memory%" 0); with a label,
  // the answer of the jump to it.
  virtual HRESULT Reset(const char* label) = 0;
  // 17-27: save files (adv/scenario/save_form.h). A save writes the snapshot of the last shown
  // page, built whole before anything is written: E_FAIL and nothing written without a shown
  // page or when the secure module fails; SaveFile replaces the file atomically. The readers
  // answer E_FAIL for a damaged file or another game's and hand out nothing then; the header
  // out-parameter may be null. RestoreState changes nothing unless it succeeds, and fails when a
  // saved label or line is no longer in the loaded files. SaveToGroup: S_OK when a save was
  // written or there was nothing to do (no save folder, no limit, a negative limit, ten saves
  // in this second), E_FAIL when the save could not be written; files pruned from the group
  // go to the user's trash. ListSaveFiles is a cursor ended by EndSaveListing.
  virtual HRESULT RestoreState(IKStream* stream) = 0;
  virtual HRESULT SaveFile(const char* path, const char* title) = 0;
  virtual HRESULT Save(IKStream* stream, const char* title) = 0;
  virtual HRESULT SaveToGroup(const char* group) = 0;
  virtual HRESULT SetSaveGroup(const char* group) = 0;
  virtual bool ListSaveFiles(SaveFileEntry* entry) = 0;
  virtual HRESULT EndSaveListing() = 0;
  virtual HRESULT ReadSavePreview(IKStream* stream, SaveHeader* header, IKBg** image, IKCDBNode** info) = 0;
  virtual HRESULT ReadSavePreviewFile(const char* path, SaveHeader* header, IKBg** image, IKCDBNode** info) = 0;
  virtual HRESULT ReadSaveTree(IKStream* stream, SaveHeader* header, IKCDBNode** tree) = 0;
  virtual HRESULT ReadSaveTreeFile(const char* path, SaveHeader* header, IKCDBNode** tree) = 0;
  // 28-31: a stream left for the game's main loop. Set holds it (a reference added; null
  // empties); Get hands it out with a reference added, E_FAIL when none is held.
  virtual bool HasPendingLoad() = 0;
  virtual HRESULT SetPendingLoad(IKStream* stream) = 0;
  virtual HRESULT GetPendingLoad(IKStream** out) = 0;
  virtual HRESULT ClearPendingLoad() = 0;
  // 32-37: flow.
  virtual bool IsEnded() = 0;
  virtual HRESULT Go(const char* label) = 0;
  virtual HRESULT Gosub(const char* target, const char* returnLabel) = 0;
  virtual HRESULT PopFrame() = 0;
  virtual HRESULT Exit(const char* code) = 0;
  virtual HRESULT GoLabel(const char* label) = 0;
  // 38: nested run of a macro label; args points at nine texts (a null entry, or a null args,
  // for none).
  virtual HRESULT CallMacro(IKScenarioView* view, const char* label, const char* const* args) = 0;
  // 39: nested run of one label, in recollection mode when the flag is set.
  virtual HRESULT RunLabel(IKScenarioView* view, const char* label, bool recollection) = 0;
  // 40-41: the global save data.
  virtual HRESULT SaveGlobalData() = 0;
  virtual HRESULT LoadGlobalData() = 0;
  // 42-46: variables ("flags/<name>" Longs in the local and global databases).
  virtual HRESULT ResetLocalVariables() = 0;
  virtual bool DeclareVariable(const char* name, bool local, std::int32_t value, bool overwrite) = 0;
  virtual bool IsVariableDefined(const char* name) = 0;
  // An undefined name is reported as a script error and reads 0.
  virtual std::int32_t GetVariable(const char* name) = 0;
  // An undefined name is shown in a box (not logged) and nothing is created: E_FAIL.
  virtual HRESULT SetVariable(const char* name, std::int32_t value) = 0;
  // 47-52: the history of shown pages, index 0 the newest. Entries are lent.
  virtual HRESULT SetHistoryLimits(std::int32_t limit, std::int32_t snapshotCount) = 0;
  virtual HRESULT ClearHistory() = 0;
  virtual HRESULT AddHistory(IKCDBNode* page, bool complete) = 0;
  virtual std::int32_t GetHistoryCount() = 0;
  virtual IKCDBNode* GetHistoryEntry(std::int32_t index) = 0;
  virtual HRESULT ShowHistory() = 0;
  // 53-55: effects that outlive their page, under the page node's "effect/continual".
  virtual HRESULT AddContinualEffect(const char* name, IKCDBNode* effect) = 0;
  virtual HRESULT RemoveContinualEffect(const char* name) = 0;
  virtual HRESULT MarkContinualEffect(const char* name) = 0;
  // 56: the skip level of this frame.
  virtual std::int32_t GetSkipMode() = 0;
  // 57: captures the state the next save writes (only while snapshots are enabled).
  virtual HRESULT TakeSaveSnapshot() = 0;
  // 58-60: configuration edit, defaults and application.
  virtual HRESULT BeginConfigEdit() = 0;
  virtual HRESULT ResetConfig() = 0;
  virtual HRESULT ApplyConfig(bool restore) = 0;
  // 61-70: requests to hand control to a registered handler while a run waits.
  virtual HRESULT Request(const char* name, const char* arg) = 0;
  virtual HRESULT SetRequestsEnabled(bool enabled) = 0;
  virtual HRESULT SetRequestLocked(const char* name, bool locked) = 0;
  virtual bool IsRequestLocked(const char* name) = 0;
  virtual bool AreRequestsEnabled() = 0;
  // The pending name (lent) while none runs; else null.
  virtual const char* GetPendingRequest() = 0;
  virtual HRESULT ClearPendingRequest() = 0;
  // Runs the pending request's handler at run depth 1: its answer, 0 without a handler, 1 when
  // nothing runs.
  virtual std::int32_t ProcessRequest() = 0;
  virtual bool IsRequestRunning() = 0;
  // Holds the handler under the name (a reference added, unlocked); null erases the entry. 0.
  virtual HRESULT RegisterSubObject(const char* name, IKRequestHandler* handler) = 0;
  // 71-72: the debugging dump, sections chosen by flag bits.
  virtual HRESULT DumpInfoToFile(const char* path, std::uint32_t flags) = 0;
  virtual HRESULT DumpInfo(IKStream* stream, std::uint32_t flags) = 0;
  // 73-75: developer facilities.
  virtual HRESULT RunTestMode(IKScenarioView* view) = 0;
  virtual HRESULT CheckScript(IKScenarioView* view) = 0;
  virtual HRESULT WriteTableArchive(const char* path) = 0;
  // 76: the script-error sink: position prefix, error log, box.
  virtual void ReportScriptError(const char* message) = 0;
  // 77
  virtual ~IKScenario() = default;
};

// Sections of DumpInfo.
enum : std::uint32_t {
  KIVO_DUMP_SEQUENCE = 0x01,
  KIVO_DUMP_PAGE = 0x02,
  KIVO_DUMP_PREV_PAGE = 0x04,
  KIVO_DUMP_LOCAL = 0x10,
  KIVO_DUMP_GLOBAL = 0x20,
  KIVO_DUMP_TABLE = 0x40,
  KIVO_DUMP_SYSTEM = 0x80,
  KIVO_DUMP_HISTORY = 0x100,
};

// Registers the interpreter's factory under its class id (the first registration wins). 0.
HRESULT RegisterScenarioFactory(IKInterfaceMng* mng);
