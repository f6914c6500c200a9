// The script check with the presenter as its view: every page of a broken project is checked
// against the tables and the text window, and each fault is written to "debug.txt".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scene/adv_scene.h"
#include "engine/data/cdb_node.h"
#include "engine/data/mem_stream.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "tests/support/game_test.h"
#include "tools/kivo-scenario/plain_windows.h"

namespace fs = std::filesystem;

class AdvPageCheck : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    if (HasFatalFailure()) return;
    // The random seed in the name gives each seed its own directory. remove_all clears anything
    // left by an earlier run with the same seed before the fresh copy of "broken".
    dir_ = fs::temp_directory_path() / ("kivo-adv-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy(fs::path(KIVO_ADV_DATA_DIR) / "broken", dir_, fs::copy_options::recursive);
    // The scenario folder "scenario" set below resolves under this copied tree.
    SetDataRoot(dir_.string());
    RegisterScenarioFactory(GetInterfaceMng());
    scenario_ = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
    ASSERT_TRUE(scenario_);
    s_ = static_cast<KivoScenario*>(scenario_.Get());
    ref_ptr<IKCDBNode> system = CreateCDBNode();
    system->GetOrCreateString("app/name")->Set("kivo-check");
    system->GetOrCreateString("folder/scenario")->Set("scenario");
    ASSERT_EQ(s_->Initialize(system.Get(), true), S_OK);
    scene_ = ref_ptr<AdvScene>(new AdvScene());
    scene_->Open();
    window_ = ref_ptr<PlainTextWindow>(new PlainTextWindow());
    // The plain text window is the view the page check measures text against.
    scene_->SetFrameSprite(window_.Get());
  }
  // The frame sprite is unset before Close. The copied project is removed only after the base
  // teardown.
  void TearDown() override {
    if (scene_) {
      scene_->SetFrameSprite(nullptr);
      scene_->Close();
    }
    scene_.Release();
    window_.Release();
    if (s_) s_->Terminate();
    scenario_.Release();
    GameTest::TearDown();
    fs::remove_all(dir_);
  }

  fs::path dir_;
  ref_ptr<IKScenario> scenario_;
  KivoScenario* s_ = nullptr;
  ref_ptr<AdvScene> scene_;
  ref_ptr<PlainTextWindow> window_;
};

TEST_F(AdvPageCheck, BrokenProjectReportsEveryTableAndFitFault) {
  // With this turned off, CheckScript can run through every page here with no key input.
  s_->SetCheckWaitsForKey(false);
  ASSERT_EQ(s_->CheckScript(scene_.Get()), S_OK);
  // "debug.txt" is opened relative to the working directory, not dir_.
  std::ifstream in("debug.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string report = text.str();
  // Twelve "%s%n" pairs make 48 characters. The name is matched literally, so the report must not
  // expand the "%" sequences.
  const std::string longName = [] {
    std::string s;
    for (int i = 0; i < 12; ++i) s += "%s%n";
    return s;
  }();
  // Ninety copies of a six-character sentence give 540 characters, and the report must hold them
  // whole.
  const std::string longText = [] {
    std::string s;
    for (int i = 0; i < 90; ++i) s += "はみ出す文。";
    return s;
  }();
  // Exact and whole: the name with its "%" signs as written, the text not cut.
  const std::string messages[] = {
      "未定義のＣＧが使用されている:9",          "未定義のキャラＩＤが使用されている:nobody",
      "未定義の表情番号が使用されている:7",       "テーブルデータが異常:plain",
      "未定義の服装ＩＤが使用されている:swimsuit", "名前がはみ出している:" + longName + "\r\n",
      "テキストがはみ出している:" + longText + "\r\n", "未定義のＢＧが使用されている:9"};
  for (const std::string& m : messages) EXPECT_NE(report.find(m), std::string::npos) << m;
  // One report per fault: the fitting pages give none.
  std::size_t count = 0;
  // Five of the listed messages contain this substring. Advancing one past each match keeps any
  // match from being counted twice, so the count of 5 allows no duplicate report of those faults.
  for (std::size_t at = 0; (at = report.find("が使用されている:", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 5u);
}

TEST_F(AdvPageCheck, CommandRowsArePassedOverAndTheHeldInterpreterComesBack) {
  // The scene starts with no interpreter. After CheckPage, Scenario() must be null again, so
  // CheckPage puts back what the scene held.
  scene_->BeginRun(nullptr);
  ref_ptr<IKCDBNode> page = CreateCDBNode();
  page->GetOrCreateString("sequence/command")->Set("$fset");
  page->GetOrCreateLong("plane/bg/no")->Set(42);
  ref_ptr<KivoMemStream> log(new KivoMemStream());
  s_->SetErrorLog(log.Get(), false);
  // A "$fset" command row is passed over even though it names background 42, so nothing reaches
  // the log.
  EXPECT_EQ(scene_->CheckPage(scenario_.Get(), page.Get(), nullptr), S_OK);
  EXPECT_EQ(log->GetSize(), 0u);
  EXPECT_EQ(scene_->Scenario(), nullptr);
  page->GetOrCreateString("sequence/command")->Set("");
  // The same page with an empty command is checked as a page and does write to the log.
  scene_->CheckPage(scenario_.Get(), page.Get(), nullptr);
  EXPECT_GT(log->GetSize(), 0u);
  // The log is detached before the local stream goes out of scope.
  s_->SetErrorLog(nullptr, false);
}
