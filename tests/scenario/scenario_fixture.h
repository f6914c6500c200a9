#pragma once
// A scenario object on a fresh engine, with the databases its set-up would make (system, table,
// global with "%memory%", local template and local), a reset page state and an error log that
// captures every script error (boxes stay on and are captured by the engine fixture).
#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "engine/data/mem_stream.h"
#include "tests/support/engine_test.h"

// Reaches the fields that the set-up operations fill.
struct ScenarioTestAccess {
  static void SetSystemDB(KivoScenario& s, const ref_ptr<IKCDBNode>& n) { s.systemDB_ = n; }
  static void SetTableDB(KivoScenario& s, const ref_ptr<IKCDBNode>& n) { s.tableDB_ = n; }
  static void SetGlobalDB(KivoScenario& s, const ref_ptr<IKCDBNode>& n) { s.globalDB_ = n; }
  static void SetInitialized(KivoScenario& s, bool on) { s.initialized_ = on; }
  static void SetSnapshotEnabled(KivoScenario& s, bool on) { s.snapshotEnabled_ = on; }
  static void SetSystemJob(KivoScenario& s, IKJob* job) { s.systemJob_ = ref_ptr<IKJob>(job); }
  // Files, labels and frames go; the next file gets index 0 again.
  static void ClearFiles(KivoScenario& s) {
    s.stack_.clear();
    s.ClearFilesAndLabels();
    s.nextFileIndex_ = 0;
  }
  static void SetSaveFolder(KivoScenario& s, const std::string& folder) { s.saveFolder_ = folder; }
  static void SetSnapshotThumbnail(KivoScenario& s, IKBg* image) { s.snapshot_.thumbnail = ref_ptr<IKBg>(image); }
};

class ScenarioTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Pushes a frame: with a file record named file (none for null), at row and line, in the
  // label top (full name top, or top "." sub).
  void PushFrame(const char* file, int row, int line, const std::string& top, const std::string& sub = "");
  // What the error log holds so far.
  std::string LogText();
  // A new root node.
  static ref_ptr<IKCDBNode> NewNode();

  ref_ptr<IKScenario> scenario_;
  KivoScenario* s_ = nullptr;
  ref_ptr<IKCDBNode> system_;
  ref_ptr<IKCDBNode> table_;
  ref_ptr<IKCDBNode> global_;
  ref_ptr<KivoMemStream> log_;
};
