/*
 * Builds the shared in-game window harness on top of GameTest: SetUp chooses the data root,
 * installs the text styles and the recording sound, then makes a scenario through the interface
 * manager, gives it three fresh databases, declares its variables and resets it, and finally opens
 * an AdvScene, starts it on the scenario and makes it both the scenario's view and the adv engine.
 * TearDown undoes this in reverse order, so nothing is left pointing at a scene or scenario that
 * is already gone.
 */
#include "tests/shell/game_windows_fixture.h"

#include <filesystem>

#include "engine/data/cdb_node.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/text_styles.h"
#include "platform/event_injection.h"
#include "tests/scenario/scenario_fixture.h"

void GameWindowsTest::SetUp() {
  GameTest::SetUp();
  // An ASSERT in the base SetUp only leaves that function, so stop here rather than build on a
  // half-ready kit.
  if (HasFatalFailure()) return;
  // The data root is set before the hook writes into the test folder, and both come before
  // SetupTextStyles.
  if (ownPictures_) {
    SetDataRoot(data_.str());
    WriteOwnPictures();
  } else {
    ASSERT_TRUE(UseSampleData()) << "the sample game's data has not been generated";
  }
  SetupTextStyles();
  sound_.Install();

  // The factory must be registered before KivoCreate can resolve CLSID_KivoScenario.
  RegisterScenarioFactory(GetInterfaceMng());
  scenario_ = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(scenario_);
  // s_ does not own the scenario; it stays valid only while scenario_ holds it.
  s_ = static_cast<KivoScenario*>(scenario_.Get());
  system_ = CreateCDBNode();
  table_ = CreateCDBNode();
  global_ = CreateCDBNode();
  // The databases are set before the variables are declared and before Reset, which must leave a
  // local database.
  ScenarioTestAccess::SetSystemDB(*s_, system_);
  ScenarioTestAccess::SetTableDB(*s_, table_);
  ScenarioTestAccess::SetGlobalDB(*s_, global_);
  s_->DeclareVariable("%memory%", false, 0, true);
  s_->DeclareLocalVariables();
  ASSERT_EQ(s_->Reset(nullptr), S_OK);
  ASSERT_TRUE(s_->GetLocalCDB());

  scene_ = ref_ptr<AdvScene>(new AdvScene());
  ASSERT_EQ(scene_->Open(), S_OK);
  // The run is started on the scenario before the scenario takes the scene as its view.
  scene_->BeginRun(scenario_.Get());
  s_->SetView(scene_.Get());
  SetAdvEngine(scenario_.Get());
  Frame();
}

void GameWindowsTest::TearDown() {
  // The engine is cleared first, so nothing reaches the scenario while the scene closes.
  SetAdvEngine(nullptr);
  // scene_ is null if SetUp stopped at an earlier assert.
  if (scene_) {
    scene_->SetFrameSprite(nullptr);
    scene_->SetAuxSprite(nullptr);
    scene_->EndRun();
    scene_->Close();
  }
  if (s_) s_->SetView(nullptr);
  scene_.Release();
  // s_ is cleared together with scenario_, so it never dangles past it.
  s_ = nullptr;
  scenario_.Release();
  system_.Release();
  table_.Release();
  global_.Release();
  sound_.Uninstall();
  GameTest::TearDown();
}

void GameWindowsTest::WritePicture(const std::string& path, int w, int h, std::uint32_t argb,
                                   const std::string& description) {
  std::filesystem::create_directories((data_.path() / path).parent_path());
  // The pixel count is computed in size_t, and every pixel gets the same colour; a 4 x 3 picture
  // is 12 pixels.
  WriteLyr(data_.str() + "/" + path, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, argb), w, h,
           description);
}

void GameWindowsTest::ClickOn(IKSprite* sprite) {
  const SpriteDrawState* s = sprite->GetDrawState();
  // The position comes from the drawn record, so the sprite must have been built in an earlier
  // frame.
  ASSERT_TRUE(s && s->built) << "the sprite has not been drawn yet";
  // Aims at the centre: x 200, width 50 gives 225; odd sizes round down.
  plat::InjectMouseMove(static_cast<int>(s->x) + s->width / 2, static_cast<int>(s->y) + s->height / 2);
  // One frame lets the move land before the press; two frames after each edge let it settle.
  Frame();
  plat::InjectButton(0, true);
  Frames(2);
  plat::InjectButton(0, false);
  Frames(2);
}
