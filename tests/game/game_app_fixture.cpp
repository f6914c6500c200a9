/*
 * Builds and tears down the in-process game fixture. Set-up writes the pictures and registers the
 * scenario factory. It then writes a configuration naming the archive folders and a two-row
 * scenario, then creates the scripted application. Start, RunMain and Timed each run an
 * application call inside the kit's modal loop.
 */
#include "tests/game/game_app_fixture.h"

#include <filesystem>

#include "adv/scenario/scenario.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/clock.h"
#include "tests/support/test_files.h"

void GameAppTest::SetUp() {
  DialogTest::SetUp();
  // A fatal failure in the base set-up stops here before any file is written.
  if (HasFatalFailure()) return;
  WritePictures();
  RegisterScenarioFactory(GetInterfaceMng());
  WriteWholeFile(ConfigPath(),
                 "[archive]\r\npic=pic\r\nscenario=scenario\r\nse=se\r\nvoice=voice\r\nmusic=music\r\n");
  WriteScenario("1,@00_01,\r\n2,$exit,\r\n");
  app_ = ref_ptr<ScriptedGameApp>(new ScriptedGameApp());
}

void GameAppTest::TearDown() {
  // The interpreter is released while the application still exists, then the application, then the
  // base fixture.
  if (app_) app_->ReleaseAdvEngine();
  app_.Release();
  DialogTest::TearDown();
}

void GameAppTest::WriteScenario(const std::string& rows) {
  // The project table lists one scenario file, "main", whose rows follow the three-column header.
  std::filesystem::create_directories(data_.path() / "scenario");
  WriteWholeFile(data_.path() / "scenario/_project.csv", "%filename%\r\nmain\r\n");
  WriteWholeFile(data_.path() / "scenario/main.csv", "%line%,%seq%,%text%\r\n" + rows);
}

HRESULT GameAppTest::Start() {
  // E_FAIL stays the answer if the modal body never runs.
  HRESULT result = E_FAIL;
  RunModal([&] { result = app_->Startup(ConfigPath().c_str()); }, nullptr);
  return result;
}

void GameAppTest::RunMain() {
  app_->SetConfigFile(ConfigPath());
  RunModal([&] { app_->Main(); }, nullptr);
}

std::uint32_t GameAppTest::Timed(const std::function<void()>& body, const std::function<void(int)>& onFrame) {
  const std::uint32_t start = plat::TimeMs();
  RunModal(body, onFrame);
  // Both readings come from the fake clock, so the difference is frame time, not wall time.
  return plat::TimeMs() - start;
}
