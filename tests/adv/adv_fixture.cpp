/*
 * Runs the real interpreter and presenter under the game test kit, with a transcript and a
 * fake-clock input timeline. TranscriptScene wraps the base presenter's ShowPage and ShowMenu and
 * appends one text line per call to its public lines. SetUp builds the pieces in order: scenario,
 * system node, scene, then a FrameProbe job under the root that runs due timeline entries each
 * frame. At, KeyAt, ClickAt and RepeatKey only queue entries, so the input happens inside Play's
 * frames. Play adds a second probe as a frame budget, and TearDown detaches the jobs before
 * releasing the scene and the scenario.
 */
#include "tests/adv/adv_fixture.h"

#include <filesystem>

#include "engine/data/cdb_node.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/exception.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/frame_helpers.h"
#include "platform/clock.h"
#include "platform/event_injection.h"

// kEmpty is written as "idle"; kNone, and any value outside the listed cases, falls out of the
// switch to "none".
const char* PageEndName(AdvScene::PageEnd how) {
  switch (how) {
    case AdvScene::PageEnd::kEmpty: return "idle";
    case AdvScene::PageEnd::kClick: return "click";
    case AdvScene::PageEnd::kAdvance: return "advance";
    case AdvScene::PageEnd::kSkip: return "skip";
    case AdvScene::PageEnd::kAuto: return "auto";
    case AdvScene::PageEnd::kRequest: return "request";
    case AdvScene::PageEnd::kNone: break;
  }
  return "none";
}

std::int32_t TranscriptScene::ShowPage() {
  IKCDBNode* page = Scenario() ? Scenario()->GetPageNode() : nullptr;
  const std::string where = std::string(CdbString(page, "exec_ptr/label", "")) + ":" +
                            std::to_string(CdbLong(page, "exec_ptr/lineno"));
  const std::int32_t answer = AdvScene::ShowPage();
  lines.push_back("page " + where + " " + PageEndName(LastPageEnd()) + " " + std::to_string(answer));
  return answer;
}

std::int32_t TranscriptScene::ShowMenu(IKCDBNode* menu) {
  const std::int32_t answer = AdvScene::ShowMenu(menu);
  // -1 is the default when the menu node has no "result/id", which gives lines such as "menu 2
  // -1".
  lines.push_back("menu " + std::to_string(answer) + " " + std::to_string(CdbLong(menu, "result/id", -1)));
  return answer;
}

void AdvPageTest::SetUp() {
  GameTest::SetUp();
  // A fatal failure in the base setup leaves nothing to build on, so setup stops here.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(UseSampleData()) << "the sample data has not been generated";
  // The sample's character files are sealed: the program loads the secure module for them.
  ASSERT_EQ(GetInterfaceMng()->LoadModule((std::string(KIVO_MODULE_DIR) + "/secure.dll").c_str()), S_OK);
  RegisterScenarioFactory(GetInterfaceMng());
  // s_ is an uncounted alias of the object held by scenario_. TearDown clears it before scenario_
  // is released.
  scenario_ = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
  ASSERT_TRUE(scenario_);
  s_ = static_cast<KivoScenario*>(scenario_.Get());
  log_ = ref_ptr<KivoMemStream>(new KivoMemStream());
  // The error log goes to a memory stream so that Errors() can return it as text.
  s_->SetErrorLog(log_.Get(), false);
  system_ = CreateCDBNode();
  system_->GetOrCreateString("app/name")->Set("torivane");
  // Each name maps to "data/<name>", for example "folder/pic" becomes "data/pic". "folder/parts"
  // is set on its own, under pic.
  for (const char* folder : {"scenario", "pic", "se", "voice", "music"})
    system_->GetOrCreateString((std::string("folder/") + folder).c_str())->Set((std::string("data/") + folder).c_str());
  system_->GetOrCreateString("folder/parts")->Set("data/pic/parts");
  ASSERT_EQ(scenario_->Initialize(system_.Get(), true), S_OK);
  SetAdvEngine(scenario_.Get());
  scene_ = ref_ptr<TranscriptScene>(new TranscriptScene());
  ASSERT_EQ(scene_->Open(), S_OK);
  timelineJob_ = ref_ptr<FrameProbe>(new FrameProbe([this] {
    const std::uint32_t now = plat::TimeMs();
    // Actions may add to the timeline: take the due ones out first.
    std::vector<Timed> due;
    // Due entries keep their queue order. An entry added by an action, even with 0 ms, is not in
    // this frame's due list and runs on a later frame at the earliest.
    for (auto it = timeline_.begin(); it != timeline_.end();) {
      if (it->at <= now) {
        due.push_back(std::move(*it));
        it = timeline_.erase(it);
      } else {
        ++it;
      }
    }
    for (Timed& t : due) t.action();
  }));
  Root()->AddChild(timelineJob_.Get(), -100);
  // Past the keyboard's guard time after the window became active.
  Frames(16);
}

// The timeline job is detached first so that no queued input fires during teardown. The sprites
// are unset before EndRun and Close, and the engine is cleared before Terminate.
void AdvPageTest::TearDown() {
  if (timelineJob_) timelineJob_->Detach();
  timelineJob_.Release();
  if (scene_) {
    scene_->SetFrameSprite(nullptr);
    scene_->SetAuxSprite(nullptr);
    scene_->EndRun();
    scene_->Close();
    scene_.Release();
  }
  window_.Release();
  menu_.Release();
  SetAdvEngine(nullptr);
  if (scenario_) scenario_->Terminate();
  s_ = nullptr;
  scenario_.Release();
  system_.Release();
  GameTest::TearDown();
}

void AdvPageTest::GiveWindows() {
  window_ = ref_ptr<PlainTextWindow>(new PlainTextWindow());
  menu_ = ref_ptr<PlainChoiceMenu>(new PlainChoiceMenu());
  scene_->SetFrameSprite(window_.Get());
  scene_->SetAuxSprite(menu_.Get());
}

void AdvPageTest::At(std::uint32_t ms, std::function<void()> action) {
  // Times are absolute on the fake clock: the offset is added to the clock reading at the time of
  // the call.
  timeline_.push_back(Timed{plat::TimeMs() + ms, std::move(action)});
}

void AdvPageTest::KeyAt(std::uint32_t ms, int vk, std::uint32_t holdMs) {
  // The press and the release are two separate entries, holdMs apart.
  At(ms, [vk] { plat::InjectKey(vk, true); });
  At(ms + holdMs, [vk] { plat::InjectKey(vk, false); });
}

void AdvPageTest::ClickAt(std::uint32_t ms, int x, int y) {
  At(ms, [x, y] {
    plat::InjectMouseMove(x, y);
    plat::InjectButton(0, true);
  });
  // The move and the press share one entry; the release follows 40 ms later.
  At(ms + 40, [] { plat::InjectButton(0, false); });
}

void AdvPageTest::RepeatKey(std::uint32_t start, std::uint32_t every, int count, int vk) {
  // For example, start 300, every 250 and count 200 give presses at 300, 550, and so on up to 300
  // + 199·250 = 50050 ms.
  for (int i = 0; i < count; ++i) KeyAt(start + every * static_cast<std::uint32_t>(i), vk);
}

bool AdvPageTest::Play(const char* label, int maxFrames) {
  // The limit is an absolute frame count. The guard quits only on the frame where FrameCount
  // equals it exactly.
  const int limit = FrameCount() + maxFrames;
  ref_ptr<FrameProbe> guard(new FrameProbe([this, limit] {
    if (FrameCount() == limit)
      if (IKApp* app = KivoAppManager::GetCurrentApp()) app->Quit(0);
  }));
  Root()->AddChild(guard.Get(), -101);
  bool ended = true;
  try {
    EXPECT_EQ(scenario_->Reset(label), S_OK);
    scenario_->Play(scene_.Get());
  } catch (const KivoAppQuitException&) {
    ended = false;
  }
  // The guard is detached on both paths so that a later run does not inherit its budget.
  guard->Detach();
  return ended;
}

std::string AdvPageTest::ExitCode() { return CdbString(system_.Get(), "exit/code", ""); }

std::string AdvPageTest::Errors() {
  KivoMemStream* log = log_.Get();
  // The stream's size is taken before seeking. The old position is restored afterwards so that
  // later log writes continue where they were.
  std::string text(log->GetSize(), '\0');
  const std::uint32_t at = log->Tell();
  log->Seek(0);
  log->Read(text.data(), static_cast<std::uint32_t>(text.size()));
  log->Seek(at);
  return text;
}

void AdvPageTest::ExpectPageFrame(const std::string& name) { ExpectFrame("adv/pages/" + name); }
