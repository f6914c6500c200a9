/*
 * Builds the backlog fixture. SetUp makes a scenario on the sample project, registers it as the
 * engine, opens a recording HistoryScene and hangs an 800 by 150 text window on it as its frame
 * sprite. TearDown undoes these steps in reverse. History and Pages build history nodes by hand,
 * and Open attaches a window under the root at priority 900. Key, Tap and Config drive the real
 * input pump and the global configuration. RunModal runs a body inside a throwaway application
 * whose per-frame hook calls the test's script and then advances one fixture frame.
 */
#include "tests/scene/history/history_fixture.h"
#include "tests/support/job_children.h"

#include <filesystem>

#include "engine/data/cdb_node.h"
#include "engine/data/cdb_values.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/app_base.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "platform/event_injection.h"

namespace {

// An application whose main routine is the given body and whose frame work is the given hook;
// finished turns true only once the body returns.
class ModalApp final : public KivoAppBase {
 public:
  ModalApp(std::function<void()> body, std::function<void()> frame) : body_(std::move(body)), frame_(std::move(frame)) {}
  bool DoFrame() override {
    frame_();
    return CheckQuit();
  }
  void Main() override {
    body_();
    finished = true;
  }
  bool finished = false;

 private:
  std::function<void()> body_;
  std::function<void()> frame_;
};

}  // namespace

// The page's text is recorded before delegating, so shown lists pages in the order their planes
// were applied, and a page without text/text adds an empty string.
std::int32_t HistoryScene::ApplyPlanes(IKCDBNode* page) {
  shown.push_back(CdbString(page, "text/text", ""));
  return AdvScene::ApplyPlanes(page);
}

void HistoryTest::SetUp() {
  GameTest::SetUp();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(UseSampleData()) << "no generated sample data in " << SampleDataDir();
  RegisterScenarioFactory(GetInterfaceMng());
  scenario_ = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(scenario_);
  s_ = static_cast<KivoScenario*>(scenario_.Get());
  ref_ptr<IKCDBNode> system = CreateCDBNode();
  system->GetOrCreateString("app/name")->Set("torivane");
  // The scenario folder is stored relative to the working directory, with forward slashes.
  const std::string folder =
      std::filesystem::relative(KIVO_SAMPLE_SCENARIO_DIR, std::filesystem::current_path()).generic_string();
  system->GetOrCreateString("folder/scenario")->Set(folder.c_str());
  ASSERT_EQ(scenario_->Initialize(system.Get(), true), S_OK);
  s_->ApplyKeyConfig();
  // The engine is registered only after Initialize succeeded; TearDown clears it before releasing
  // the scenario.
  SetAdvEngine(scenario_.Get());
  scene_ = ref_ptr<HistoryScene>(new HistoryScene());
  scene_->Open();
  scene_->BeginRun(scenario_.Get());
  text_ = ref_ptr<TestTextWindow>(new TestTextWindow());
  text_->SetSize(800, 150);
  text_->SetPosition(0, 450, 0);
  scene_->SetFrameSprite(text_.Get());
  // The mouse is parked near the corner and two frames run so the scene has settled before any
  // test starts.
  plat::InjectMouseMove(5, 5);
  Frames(2);
}

void HistoryTest::TearDown() {
  if (scene_) {
    scene_->EndRun();
    scene_->Close();
    scene_.Release();
  }
  text_.Release();
  SetAdvEngine(nullptr);
  scenario_.Release();
  GameTest::TearDown();
}

// kCount (INT32_MIN) as max or num means the entry count, so five entries with the defaults give
// info/max 5 and info/num 5; any other value, even a negative one, is stored as given. Entries go
// to history/0, history/1 and so on in vector order. Empty strings and zero bg or cg are left out,
// so the default Entry still writes plane/bg/no 1.
ref_ptr<IKCDBNode> HistoryTest::History(const std::vector<Entry>& entries, std::int32_t max, std::int32_t num) {
  ref_ptr<IKCDBNode> node = CreateCDBNode();
  const std::int32_t n = static_cast<std::int32_t>(entries.size());
  node->GetOrCreateLong("info/max")->Set(max == kCount ? n : max);
  node->GetOrCreateLong("info/num")->Set(num == kCount ? n : num);
  for (std::int32_t i = 0; i < n; ++i) {
    const Entry& e = entries[static_cast<std::size_t>(i)];
    IKCDBNode* entry = node->GetOrCreateNode(("history/" + std::to_string(i)).c_str());
    if (!e.name.empty()) entry->GetOrCreateString("text/name")->Set(e.name.c_str());
    if (!e.text.empty()) entry->GetOrCreateString("text/text")->Set(e.text.c_str());
    if (!e.voice.empty()) entry->GetOrCreateString("text/voice")->Set(e.voice.c_str());
    if (!e.trueName.empty()) entry->GetOrCreateString("text/true_name")->Set(e.trueName.c_str());
    if (e.bg) entry->GetOrCreateLong("plane/bg/no")->Set(e.bg);
    if (e.cg) entry->GetOrCreateLong("plane/cg/no")->Set(e.cg);
  }
  return node;
}

std::vector<HistoryTest::Entry> HistoryTest::Pages(int n) {
  std::vector<Entry> pages;
  for (int i = 0; i < n; ++i) {
    Entry e;
    e.text = "頁 " + std::to_string(i);
    // Pages 0, 3, 6 and so on carry the name, true name and voice; Pages(5) voices pages 0 and 3.
    if (i % 3 == 0) {
      e.name = "ジョリン";
      e.trueName = "jorin";
      e.voice = "planes_v01.wav";
    }
    pages.push_back(e);
  }
  return pages;
}

ref_ptr<HistoryWindow> HistoryTest::Open(IKCDBNode* history) {
  ref_ptr<HistoryWindow> window(new HistoryWindow(scenario_.Get(), history));
  Root()->AddChild(window.Get(), 900);
  return window;
}

void HistoryTest::Key(int vk, bool down) {
  plat::InjectKey(vk, down);
  Frame();
}

void HistoryTest::Tap(int vk) {
  Key(vk, true);
  Key(vk, false);
}

void HistoryTest::Config(const char* path, const char* value) {
  scenario_->GetGlobalCDB()->GetOrCreateString(path)->Set(value);
}

// n is captured by reference, so onFrame sees 0, 1, 2 and so on. Each hook call ends with one
// fixture Frame. n and body outlive Run because Run returns before this function does.
bool HistoryTest::RunModal(const std::function<void()>& body, const std::function<void(int)>& onFrame) {
  int n = 0;
  ref_ptr<ModalApp> app(new ModalApp(body, [&] {
    if (onFrame) onFrame(n);
    ++n;
    Frame();
  }));
  app->Run();
  // finished stays false when something other than the body's return ended the run.
  return !app->finished;
}

HistoryWindow* HistoryTest::FindWindow() { return FirstChildOf<HistoryWindow>(Root()); }
