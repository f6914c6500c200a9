// The game scene: its windows, the chapter title, the save information and its own script
// commands.
#include "game/app/game_scene.h"

#include <cstring>
#include <string>

#include "engine/data/cdb_values.h"
#include "engine/runtime/app/app_manager.h"
#include "game/app/game_rules.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/memory_log.h"

namespace {

// RoleCharacterId indexes this list, RoleChange accepts only these ids, and RoleShowHide clears
// one step value per entry.
constexpr const char* kRoleIds[GameScene::kRoleCharacters] = {"jorin", "ravela", "lumiko", "fenne",
                                                              "bodan", "ezri",   "gisa"};

constexpr char kTextFrameType[] = "/torivane/system/textframe/type";
constexpr char kChapterTitle[] = "/torivane/system/chaptor/title";
constexpr char kRoleEnable[] = "/torivane/system/rolewin/enable";
constexpr char kRoleEpisode[] = "/torivane/system/rolewin/episode";
constexpr char kRoleEffecting[] = "/torivane/system/rolewin/effecting";
// The path ends in a slash so that appending an id names that character's step, such as
// ".../step/ravela".
constexpr char kRoleStep[] = "/torivane/system/rolewin/step/";
// This setting is read from the global CDB, not the local one. Only the exact text "enable" turns
// on the role-effect waits.
constexpr char kShowRoleList[] = "config/torivane/show_rolelist";

// The long is created on first write. A null scenario or a missing local CDB makes the write do
// nothing.
void SetLocalLong(IKScenario* s, const char* path, std::int32_t value) {
  if (IKCDBNode* local = s ? s->GetLocalCDB() : nullptr) local->GetOrCreateLong(path)->Set(value);
}

std::int32_t LocalLong(IKScenario* s, const char* path) { return CdbLong(s ? s->GetLocalCDB() : nullptr, path); }

bool RoleListEnabled(IKScenario* s) {
  const char* v = CdbString(s ? s->GetGlobalCDB() : nullptr, kShowRoleList, "");
  return std::strcmp(v, "enable") == 0;
}

// Parameter i of the command row, "" when absent.
std::string Param(IKCDBNode* page, std::int32_t i) {
  IKCDBData* data = page ? page->GetData("sequence/param") : nullptr;
  // A page without a string array under "sequence/param" reads as if every parameter were empty.
  if (!data || data->GetType() != KIVO_CDB_STRING_ARRAY) return "";
  auto* list = static_cast<IKCDBDataStringArray*>(data);
  if (i >= list->GetCount()) return "";
  const char* text = list->Get(i);
  // A null entry in the list also reads as "".
  return text ? text : "";
}

}  // namespace

const char* GameScene::RoleCharacterId(std::int32_t index) {
  // Any index outside 0 to 6, including a negative one, gives null.
  return index >= 0 && index < kRoleCharacters ? kRoleIds[index] : nullptr;
}

GameScene::GameScene(std::uint8_t mode) : mode_(mode) {}

// Replays use mode 1, while the player's run in RunAdvSession uses mode 0.
ref_ptr<AdvScene> MakeReplayScene() { return ref_ptr<AdvScene>(new GameScene(1)); }

GameScene::~GameScene() {
  // The choice menu and the text frame go before the presenter's part.
  DropWindows();
}

void GameScene::DropWindows() {
  // The presenter's slots are emptied before the scene releases its own references to the windows.
  SetAuxSprite(nullptr);
  SetFrameSprite(nullptr);
  menu_.Release();
  frame_.Release();
}

HRESULT GameScene::BeginRun(IKScenario* scenario) {
  // The commands are registered even when the base BeginRun fails; its result is passed on
  // unchanged.
  const HRESULT result = AdvScene::BeginRun(scenario);
  RegisterSystemCommands();
  return result;
}

std::int32_t GameScene::ShowPage() {
  // The title is taken from this page's label before the base ShowPage runs, and the base result
  // is returned.
  NotePageForMemoryLog();
  UpdateChapterTitle();
  return AdvScene::ShowPage();
}

// RegisterPlanes only delegates; CreateTextFrame also registers the base planes itself.
HRESULT GameScene::RegisterPlanes() { return CreateTextFrame(); }

HRESULT GameScene::CreateTextFrame() {
  AdvScene::RegisterPlanes();
  StepFrame();
  // A second registration without an unregistration replaces the windows instead of stacking them.
  DropWindows();
  frame_ = ref_ptr<TextFrame>(new TextFrame());
  SetFrameSprite(frame_.Get());
  frame_->SetVisible(false);
  menu_ = ref_ptr<ChoiceMenu>(new ChoiceMenu());
  SetAuxSprite(menu_.Get());
  IKScenario* s = Engine();
  IKCDBNode* local = s ? s->GetLocalCDB() : nullptr;
  if (local && keepRestored_) {
    // A loaded game goes on as saved: the defaults only stand in for values the save lacks.
    local->GetOrCreateLong(kTextFrameType);
    local->GetOrCreateString(kChapterTitle);
    local->GetOrCreateLong(kRoleEnable);
    local->GetOrCreateLong(kRoleEpisode);
  } else if (local) {
    local->GetOrCreateLong(kTextFrameType)->Set(0);
    local->GetOrCreateString(kChapterTitle)->Set("");
    local->GetOrCreateLong(kRoleEnable)->Set(0);
    local->GetOrCreateLong(kRoleEpisode)->Set(0);
  }
  // The result is S_OK on every path, even without a local CDB.
  return S_OK;
}

HRESULT GameScene::UnregisterPlanes() {
  // This is the reverse of CreateTextFrame: the frame is hidden and dropped first, and the base
  // planes are unregistered last.
  if (frame_) frame_->SetVisible(false);
  DropWindows();
  AdvScene::UnregisterPlanes();
  return S_OK;
}

std::int32_t GameScene::AutoPlayBegin(const char* command, const char* param, IKScenario* scenario) {
  // "avg/auto_play/state" in the system CDB is set to 1 here and back to 0 in AutoPlayEnd, each
  // time before the base call.
  if (IKCDBNode* system = Engine() ? Engine()->GetSystemCDB() : nullptr)
    system->GetOrCreateLong("avg/auto_play/state")->Set(1);
  return AdvScene::AutoPlayBegin(command, param, scenario);
}

std::int32_t GameScene::AutoPlayEnd(const char* command, const char* param, IKScenario* scenario) {
  if (IKCDBNode* system = Engine() ? Engine()->GetSystemCDB() : nullptr)
    system->GetOrCreateLong("avg/auto_play/state")->Set(0);
  return AdvScene::AutoPlayEnd(command, param, scenario);
}

// The whole page node is copied under "page" and the local chapter subtree under "chaptor". Every
// path answers S_OK, including a null info or no interpreter.
HRESULT GameScene::WriteSaveInfo(IKCDBNode* info) {
  IKScenario* s = Engine();
  if (!info || !s) return S_OK;
  if (IKCDBNode* page = s->GetPageNode()) {
    IKCDBNode* child = info->GetOrCreateNode("page");
    if (child) child->CopyFrom(page);
  }
  // A save before the planes were ever registered has no chapter yet: nothing to copy.
  IKCDBNode* local = s->GetLocalCDB();
  if (IKCDBNode* chapter = local ? local->GetNode("/torivane/system/chaptor") : nullptr) {
    IKCDBNode* child = info->GetOrCreateNode("chaptor");
    if (child) child->CopyFrom(chapter);
  }
  return S_OK;
}

void GameScene::UpdateChapterTitle() {
  IKScenario* s = Engine();
  if (!s) return;
  const char* title = ChapterTitleForLabel(CdbString(s->GetPageNode(), "/exec_ptr/label"));
  // A label without a chapter key keeps the previous title, so one title carries over the pages of
  // later labels until a new key appears.
  if (!title) return;
  if (IKCDBNode* local = s->GetLocalCDB()) local->GetOrCreateString(kChapterTitle)->Set(title);
}

// The command word must match exactly. For example, "$role_show 3 nowait" shows episode 3 without
// waiting, and "$role_change ravela 2" sets the ravela step to 2. Every word answers 1, so the run
// goes on.
std::int32_t GameScene::OnScriptCommand(IKCDBNode* page) {
  const char* word = CdbString(page, "sequence/command", "");
  if (std::strcmp(word, "$otherview_begin") == 0) {
    SetLocalLong(Engine(), kTextFrameType, 1);
  } else if (std::strcmp(word, "$otherview_end") == 0) {
    SetLocalLong(Engine(), kTextFrameType, 0);
  } else if (std::strcmp(word, "$role_show") == 0) {
    RoleShowHide(true, ParseScriptInt(Param(page, 0).c_str()), Param(page, 1) == "nowait");
  } else if (std::strcmp(word, "$role_hide") == 0) {
    RoleShowHide(false, 0, false);
  } else if (std::strcmp(word, "$role_change") == 0) {
    RoleChange(Param(page, 0).c_str(), ParseScriptInt(Param(page, 1).c_str()));
  }
  // "$f3_logic_main" and any other word: accepted as they are.
  return 1;
}

bool GameScene::RoleShowHide(bool show, std::int32_t episode, bool noWait) {
  IKScenario* s = Engine();
  if (!s) return true;
  // wasEnabled is read before the write, so the wait runs only when the enable state really flips.
  // A second "$role_show" while the window is shown, or a hide while hidden, does not wait.
  const bool wasEnabled = LocalLong(s, kRoleEnable) == 1;
  SetLocalLong(s, kRoleEnable, show ? 1 : 0);
  if (show) {
    // An episode outside 0 to 6 is reported, then stored like any other.
    if (episode < 0 || episode > 6)
      ReportError("$role_change: 話数が範囲を超えています(%d)。1～6で指定してください", episode);
    // Switching episodes clears all seven step values before the new episode is stored. Repeating
    // the same episode leaves them as they are.
    if (LocalLong(s, kRoleEpisode) != episode)
      for (const char* id : kRoleIds) SetLocalLong(s, (std::string(kRoleStep) + id).c_str(), 0);
    SetLocalLong(s, kRoleEpisode, episode);
  }
  if (RoleListEnabled(s) && wasEnabled != show && !noWait) WaitForRoleEffect();
  return true;
}

bool GameScene::RoleChange(const char* id, std::int32_t step) {
  IKScenario* s = Engine();
  if (!s || !id) return true;
  bool known = false;
  // A null or unlisted id returns true without touching the CDB.
  for (const char* k : kRoleIds) known = known || std::strcmp(k, id) == 0;
  if (!known) return true;
  const std::string path = std::string(kRoleStep) + id;
  const std::int32_t old = LocalLong(s, path.c_str());
  SetLocalLong(s, path.c_str(), step);
  // The wait needs three conditions: the setting is "enable", the window is enabled and the step
  // has changed. Setting ravela from 2 to 2 does not wait.
  if (RoleListEnabled(s) && LocalLong(s, kRoleEnable) == 1 && old != step) WaitForRoleEffect();
  return true;
}

bool GameScene::RoleWindowAnimating() {
  // A missing frame or role window counts as not animating, which ends the first loop of
  // WaitForRoleEffect.
  RoleWindow* roles = frame_ ? frame_->Roles() : nullptr;
  return roles && roles->IsEffectRunning();
}

// Outside a run Scenario() is null, so the global engine is used.
IKScenario* GameScene::Engine() { return Scenario() ? Scenario() : GetAdvEngine(); }

void GameScene::WaitForRoleEffect() {
  IKScenario* s = Engine();
  // The flag is cleared first, so a 1 left by an earlier effect does not end the wait at once.
  SetLocalLong(s, kRoleEffecting, 0);
  // The role window requests its animation in the frame after the command. When it has nothing to
  // animate then (closed already, no window), nothing would ever set the flag: give up.
  KivoTimeCounter waited;
  waited.Set(0, 0);
  bool first = true;
  while (LocalLong(s, kRoleEffecting) != 1) {
    // The first pass steps a frame without this test, which gives the window the frame after the
    // command to request its effect.
    if (!first && !RoleWindowAnimating()) return;
    // Once 2000 ms pass with frames stepped and no flag, the wait gives up. The second loop has no
    // cap and waits for as long as the flag stays 1.
    if (waited.Get() >= kRoleWaitCapMs) return;
    StepFrame();
    first = false;
  }
  while (LocalLong(s, kRoleEffecting) == 1) StepFrame();
}
