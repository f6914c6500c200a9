/*
 * Sets up a bare scenario for tests. SetUp creates it through the registered factory, gives it
 * fresh system, table and global databases, declares the memory and local variables, sets history
 * limits and a memory error log, then resets it. TearDown clears the raw s_ before dropping the
 * references and then runs the engine teardown. PushFrame builds call stack entries by hand, and
 * LogText reads back the error log.
 */
#include "tests/scenario/scenario_fixture.h"

#include "engine/data/cdb_node.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

ref_ptr<IKCDBNode> ScenarioTest::NewNode() { return CreateCDBNode(); }

void ScenarioTest::SetUp() {
  EngineTest::SetUp();
  RegisterScenarioFactory(GetInterfaceMng());
  scenario_ = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(scenario_.GetPointer());
  s_ = static_cast<KivoScenario*>(scenario_.GetPointer());

  system_ = NewNode();
  table_ = NewNode();
  global_ = NewNode();
  ScenarioTestAccess::SetSystemDB(*s_, system_);
  ScenarioTestAccess::SetTableDB(*s_, table_);
  ScenarioTestAccess::SetGlobalDB(*s_, global_);
  s_->DeclareVariable("%memory%", false, 0, true);
  s_->DeclareLocalVariables();
  s_->SetHistoryLimits(200, 10);
  log_ = ref_ptr<KivoMemStream>(new KivoMemStream());
  s_->SetErrorLog(log_.GetPointer(), true);
  // Reset comes last, after the databases, variables and log are in place.
  ASSERT_EQ(s_->Reset(nullptr), S_OK);
}

void ScenarioTest::TearDown() {
  s_ = nullptr;
  scenario_.Release();
  system_.Release();
  table_.Release();
  global_.Release();
  log_.Release();
  EngineTest::TearDown();
}

void ScenarioTest::PushFrame(const char* file, int row, int line, const std::string& top, const std::string& sub) {
  ExecutionFrame frame;
  if (file) {
    frame.file = ref_ptr<ScenarioFileRecord>(new ScenarioFileRecord());
    frame.file->name = file;
  }
  frame.row = row;
  frame.line = line;
  frame.label.top = top;
  frame.label.sub = sub;
  // A sub label's full name joins its parts with a dot, so "start" and "loop" give "start.loop";
  // an empty sub makes it a top label named top.
  frame.label.full = sub.empty() ? top : top + "." + sub;
  frame.label.kind = sub.empty() ? kLabelTop : kLabelSub;
  s_->CallStack().push_back(frame);
}

std::string ScenarioTest::LogText() {
  // Rewinds the log before reading, so the whole text is returned.
  std::string text(log_->GetSize(), '\0');
  log_->Seek(0);
  log_->Read(text.data(), static_cast<std::uint32_t>(text.size()));
  return text;
}
