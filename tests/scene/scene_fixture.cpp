/*
 * Builds the scene test fixture: SetUp writes solid pictures and a sepia ramp into the test's data
 * folder, points the data root there, creates a scenario wired to three fresh databases and opens
 * a scene running on it, and TearDown undoes this in reverse. Page turns a PageSpec into a
 * database node, ScreenPixel reads back the frame on screen, and HasBox searches the boxes the
 * test captured.
 */
#include "tests/scene/scene_fixture.h"

#include <filesystem>
#include <sstream>

#include "engine/data/cdb_node.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "tests/scenario/scenario_fixture.h"

namespace fs = std::filesystem;

// Red is lifted and clamped while green and blue are scaled down; for i = 255, r = min(255, 296) =
// 255, g = 223, b = 159, giving 0xFFFFDF9F, and the clamp only takes effect from i = 219.
std::uint32_t scene_fixture::Sepia(std::uint32_t i) {
  const std::uint32_t r = std::min<std::uint32_t>(255, i * 9 / 8 + 10);
  const std::uint32_t g = i * 7 / 8;
  const std::uint32_t b = i * 5 / 8;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

void SceneTest::SetUp() {
  GameTest::SetUp();
  // A fatal failure in the base setup leaves nothing to build on, so the rest is skipped.
  if (HasFatalFailure()) return;
  using namespace scene_fixture;
  for (const char* dir : {"pic/bg", "pic/cg", "pic/sys", "pic/st", "voice"}) fs::create_directories(data_.path() / dir);
  const int w = 800, h = 600;
  // These paths below pic match the filenames the table is given at the end of SetUp.
  WriteLyr(data_.str() + "/pic/bg/bg1.lyr", std::vector<std::uint32_t>(w * h, kBg1), w, h, "");
  WriteLyr(data_.str() + "/pic/bg/bg2.lyr", std::vector<std::uint32_t>(w * h, kBg2), w, h, "");
  WriteLyr(data_.str() + "/pic/cg/cg1.lyr", std::vector<std::uint32_t>(w * h, kCg1), w, h, "");
  std::vector<std::uint32_t> ramp(256);
  for (std::uint32_t i = 0; i < 256; ++i) ramp[i] = Sepia(i);
  WriteLyr(data_.str() + "/pic/sys/sep.lyr", ramp, 16, 16, "");
  SetDataRoot(data_.str());

  RegisterScenarioFactory(GetInterfaceMng());
  scenario_ = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(scenario_);
  // The concrete type is needed for the test-only access calls; the ASSERT above stops SetUp
  // before a null is cast.
  s_ = static_cast<KivoScenario*>(scenario_.Get());
  system_ = CreateCDBNode();
  table_ = CreateCDBNode();
  global_ = CreateCDBNode();
  ScenarioTestAccess::SetSystemDB(*s_, system_);
  ScenarioTestAccess::SetTableDB(*s_, table_);
  ScenarioTestAccess::SetGlobalDB(*s_, global_);
  s_->DeclareVariable("%memory%", false, 0, true);
  s_->DeclareLocalVariables();
  // Databases and variables are in place before the reset, and SetUp stops here unless it answers
  // S_OK.
  ASSERT_EQ(s_->Reset(nullptr), S_OK);
  table_->GetOrCreateString("bg/1/filename")->Set("bg/bg1.lyr");
  table_->GetOrCreateString("bg/2/filename")->Set("bg/bg2.lyr");
  table_->GetOrCreateString("cg/1/filename")->Set("cg/cg1.lyr");

  scene_ = ref_ptr<AdvScene>(new AdvScene());
  ASSERT_EQ(scene_->Open(), S_OK);
  // The scene is opened before BeginRun; TearDown and UseScene undo this in the reverse order,
  // EndRun then Close.
  scene_->BeginRun(scenario_.Get());
}

void SceneTest::TearDown() {
  // scene_ stays null if SetUp stopped at an earlier ASSERT.
  if (scene_) {
    scene_->EndRun();
    scene_->Close();
    scene_.Release();
  }
  // s_ only points into scenario_, so it is cleared before that reference goes.
  s_ = nullptr;
  scenario_.Release();
  system_.Release();
  table_.Release();
  global_.Release();
  GameTest::TearDown();
}

void SceneTest::UseScene(const ref_ptr<AdvScene>& scene) {
  scene_->EndRun();
  scene_->Close();
  scene_ = scene;
  ASSERT_EQ(scene_->Open(), S_OK);
  scene_->BeginRun(scenario_.Get());
}

// Each stand splits at ':'; "left:jorin:a:3" sets plane/stand/left/name "jorin", cloth "a" and
// face 3, while missing fields stay empty and an empty face becomes 0.
ref_ptr<IKCDBNode> SceneTest::Page(const PageSpec& spec) {
  ref_ptr<IKCDBNode> page = CreateCDBNode();
  page->GetOrCreateLong("plane/bg/no")->Set(spec.bg);
  page->GetOrCreateLong("plane/cg/no")->Set(spec.cg);
  for (const std::string& s : spec.stands) {
    std::stringstream in(s);
    std::string slot, name, cloth, face;
    std::getline(in, slot, ':');
    std::getline(in, name, ':');
    std::getline(in, cloth, ':');
    std::getline(in, face, ':');
    const std::string base = "plane/stand/" + slot;
    page->GetOrCreateString((base + "/name").c_str())->Set(name.c_str());
    page->GetOrCreateString((base + "/cloth").c_str())->Set(cloth.c_str());
    page->GetOrCreateLong((base + "/face").c_str())->Set(face.empty() ? 0 : std::stoi(face));
  }
  page->GetOrCreateString("plane/overlap/name")->Set(spec.overlay.c_str());
  page->GetOrCreateLong("page_setting/window/hide")->Set(spec.hide);
  return page;
}

std::uint32_t SceneTest::ScreenPixel(int x, int y) {
  ref_ptr<IKBg> frame = NewImage(1, 1, 0);
  if (!frame || Display()->CopyFrame(frame.Get()) < 0) return 0xDEADBEEFu;
  std::int32_t w = 0, h = 0;
  frame->GetSize(&w, &h);
  if (x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEFu;
  // Alpha is masked off, so a real pixel is at most 0x00FFFFFF and can never equal the 0xDEADBEEF
  // returned on failure.
  return frame->GetRowTable()[y][x] & 0x00FFFFFFu;
}

bool SceneTest::HasBox(const std::string& text) const {
  // A box matches when its text contains the given text anywhere, not only when equal.
  for (const CapturedBox& b : boxes_)
    if (b.text.find(text) != std::string::npos) return true;
  return false;
}
