/*
 * Sets up each tool test on the dialog test kit: resource aliases point at the generated sample
 * data, a scenario interpreter over the sample project is built and installed as the game's
 * engine, and the pointer helpers each run frames. TearDown goes in reverse: jobs detached, engine
 * unhooked, terminated and released, then the base teardown.
 */
#include "tests/shell/tool_test.h"

#include <filesystem>

#include "adv/scenario/kivo_scenario.h"
#include "engine/data/cdb_node.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "platform/event_injection.h"

void ToolTest::SetUp() {
  DialogTest::SetUp();
  // A fatal failure in the base setup ends this one before any sample data is touched.
  if (HasFatalFailure()) return;
  const std::filesystem::path sample = std::filesystem::path(SampleDataDir()) / "data";
  ASSERT_TRUE(std::filesystem::is_directory(sample / "pic")) << "no generated sample data in " << SampleDataDir();
  // Alias targets are relative (the stream manager refuses absolute ones).
  const auto rel = [&](const char* name) {
    return std::filesystem::relative(sample / name, std::filesystem::current_path()).generic_string();
  };
  SetResourceAliases(rel("pic"), rel("scenario"), rel("se"), rel("voice"), rel("music"));

  RegisterScenarioFactory(GetInterfaceMng());
  engine_ = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(engine_);
  ref_ptr<IKCDBNode> system = CreateCDBNode();
  system->GetOrCreateString("app/name")->Set("torivane");
  system->GetOrCreateString("folder/scenario")->Set(rel("scenario").c_str());
  ASSERT_EQ(engine_->Initialize(system.Get(), true), S_OK);
  ASSERT_EQ(engine_->Reset(nullptr), S_OK);
  SetAdvEngine(engine_.Get());
  // The pointer starts far below the top edge, and two frames let the game take it in.
  plat::InjectMouseMove(5, 300);
  Frames(2);
}

void ToolTest::TearDown() {
  // Jobs are detached before the engine is unhooked and terminated, so none is left attached to
  // it.
  if (IKRootJob* root = Root()) root->DetachAllJobs();
  SetAdvEngine(nullptr);
  if (engine_) engine_->Terminate();
  engine_.Release();
  DialogTest::TearDown();
}

void ToolTest::MoveTo(int x, int y) {
  plat::InjectMouseMove(x, y);
  Frame();
}

void ToolTest::Click(int x, int y) {
  MoveTo(x, y);
  // Press and release each get a frame of their own, so the game sees a down and then an up.
  plat::InjectButton(0, true);
  Frame();
  plat::InjectButton(0, false);
  Frame();
}
