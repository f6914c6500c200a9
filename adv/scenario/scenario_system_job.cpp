/*
 * Update ties the scenario to input, sound and focus. A skip level worked out from the keys,
 * requests and the skip-to-menu state goes to SetSkipMode, and the auto-play state is cleared when
 * auto-play is disabled or skip-to-menu is on. Volume settings in the global data go to the PCM
 * device and to the music and sound-effect managers. When the focus moves to a sprite with
 * navigation links, the mouse cursor moves to that sprite's centre. The skip and auto-play states
 * are Longs in the scenario's system data.
 */
#include "adv/scenario/scenario_system_job.h"

#include <cstring>

#include "adv/scenario/kivo_scenario.h"
#include "engine/interfaces/sound.h"
#include "engine/interfaces/ui_sprite.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"

namespace {

// A missing tree, a missing value or a value of another type reads 0.
std::int32_t ReadLong(IKCDBNode* db, const char* path) {
  IKCDBData* data = db ? db->GetData(path) : nullptr;
  return data && data->GetType() == KIVO_CDB_LONG ? static_cast<IKCDBDataLong*>(data)->Get() : 0;
}

void ClearLong(IKCDBNode* db, const char* path) {
  if (db) db->GetOrCreateLong(path)->Set(0);
}

bool StringIs(IKCDBNode* db, const char* path, const char* text) {
  IKCDBData* data = db ? db->GetData(path) : nullptr;
  return data && data->GetType() == KIVO_CDB_STRING && std::strcmp(static_cast<IKCDBDataString*>(data)->Get(), text) == 0;
}

constexpr const char* kSkipEnable = "avg/skip_to_menu/enable";
constexpr const char* kSkipState = "avg/skip_to_menu/state";
constexpr const char* kAutoEnable = "avg/auto_play/enable";
constexpr const char* kAutoState = "avg/auto_play/state";

}  // namespace

// SkipLevel runs first because it may clear the skip-to-menu state that the auto-play check reads.
// lastFocus_ is set after FollowFocus, so the cursor moves only when the focus changes.
HRESULT ScenarioSystemJob::Update() {
  if (!scenario_) return S_OK;
  IKRootJob* root = GetRoot();
  IKJob* focus = root ? root->GetFocus() : nullptr;
  IKCDBNode* systemDb = scenario_->GetSystemCDB();

  scenario_->SetSkipMode(SkipLevel(focus));
  if (ReadLong(systemDb, kAutoEnable) == 0 || ReadLong(systemDb, kSkipState) == 1) ClearLong(systemDb, kAutoState);
  ApplyVolumes();
  FollowFocus(focus);
  lastFocus_ = focus;
  return S_OK;
}

// Levels are 1 for advance pressed, 2 for fast held, 3 for message skip held or a request pending,
// and 5 for skip-to-menu; a later check overrides an earlier one.
std::int32_t ScenarioSystemJob::SkipLevel(IKJob* focus) {
  IKCDBNode* systemDb = scenario_->GetSystemCDB();
  if (scenario_->IsRequestRunning()) {
    ClearLong(systemDb, kAutoState);
    ClearLong(systemDb, kSkipState);
    return 0;
  }
  std::int32_t level = 0;
  // Only the keys wait for the focus to be free: a widget with the focus reads them itself. The
  // request and skip-to-menu rules below hold whatever has the focus.
  IKInput* input = GetInput();
  if (!focus && input) {
    if (input->GetKeyState(KIVO_SKEY_ADVANCE) & KIVO_KEYSTATE_PRESSED) level = 1;
    if (input->GetKeyState(KIVO_SKEY_FAST) & KIVO_KEYSTATE_DOWN) level = 2;
    if (input->GetKeyState(KIVO_SKEY_MESSAGE_SKIP) & KIVO_KEYSTATE_DOWN) level = 3;
  }
  const bool pending = scenario_->GetPendingRequest() != nullptr;
  if (pending) level = 3;
  // A key or a pending request cancels skip-to-menu, so level 5 holds only while neither is
  // present.
  if (pending || level > 0) ClearLong(systemDb, kSkipState);
  if (ReadLong(systemDb, kSkipEnable) != 0 && ReadLong(systemDb, kSkipState) != 0) level = 5;
  if (ReadLong(systemDb, kSkipEnable) == 0) ClearLong(systemDb, kSkipState);
  return level;
}

void ScenarioSystemJob::ApplyVolumes() {
  IKCDBNode* global = scenario_->GetGlobalCDB();
  if (!global) return;
  if (IKPcmDevice* device = GetPcmDevice()) {
    // Mute sets the master level to -10000, whatever the master volume says.
    device->SetMasterLevel(ReadLong(global, "/config/volume/mute") != 0
                               ? -10000
                               : KivoVolumeStepLevel(ReadLong(global, "/config/volume/master")));
  }
  if (IKMusicMng* music = GetMusicMng()) music->SetLevel(KivoVolumeStepLevel(ReadLong(global, "/config/volume/bgm")));
  if (IKSeMng* se = GetSeMng()) se->SetLevel(KivoVolumeStepLevel(ReadLong(global, "/config/volume/se")));
}

void ScenarioSystemJob::FollowFocus(IKJob* focus) {
  if (!focus || focus == lastFocus_) return;
  if (!StringIs(scenario_->GetGlobalCDB(), "/config/screen/mouse_move", "enable")) return;
  if (IKDisplay* display = GetDisplay())
    if (IKSceneFader* fader = display->GetSceneFader(); fader && fader->IsBusy()) return;
  IKApp* app = KivoAppManager::GetCurrentApp();
  IKMouse* mouse = GetMouse();
  if (!app || !app->IsActive() || !mouse) return;
  // Only interface sprites take the focus; the hit record is their navigation links.
  if (!(focus->GetFlags() & KIVO_JOB_POST)) return;
  IKUISprite* widget = static_cast<IKUISprite*>(focus);
  const SpriteDrawState* state = widget->GetNavigation() ? widget->GetDrawState() : nullptr;
  if (!state) return;
  std::int32_t x, y;
  if (state->hasMatrix) {
    // Example: corners (0,0), (100,0), (100,50) and (0,50) average to (50,25). Without a matrix,
    // the centre is x plus half the width, truncated.
    const float cx = (state->corners[0][0] + state->corners[1][0] + state->corners[2][0] + state->corners[3][0]) / 4;
    const float cy = (state->corners[0][1] + state->corners[1][1] + state->corners[2][1] + state->corners[3][1]) / 4;
    x = static_cast<std::int32_t>(cx);
    y = static_cast<std::int32_t>(cy);
  } else {
    x = static_cast<std::int32_t>(state->x + state->width / 2.0f);
    y = static_cast<std::int32_t>(state->y + state->height / 2.0f);
  }
  mouse->ResetIdle();
  mouse->MoveCursor(x, y, true);
}
