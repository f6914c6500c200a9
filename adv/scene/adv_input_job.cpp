/*
 * Turns each frame's key presses into scenario requests and lowers the music while a voice plays.
 * Update does nothing without a scene or interpreter. Ducking is a four-state machine kept in the
 * state tag of duck_, whose elapsed time drives the eased fades; savedLevel_ is the level from
 * before lowering, which the low and rising states count down from.
 */
#include "adv/scene/adv_input_job.h"

#include <cstring>

#include "adv/scene/adv_scene.h"
#include "engine/graphics/core/easing.h"
#include "engine/runtime/object/accessors.h"
#include "game/shell/frame_helpers.h"

namespace {

// Kept out of kKeyRequests: it only starts skipping while skipping is enabled and the skip state
// is 0.
constexpr std::int32_t kSkipToMenuKey = 0x10000018;

struct KeyRequest {
  std::int32_t key;
  const char* request;
};

// The first pressed key of this list posts its request. "system" is the game's, and "savetest"
// and "loadtest" are never registered by the scene: their requests find no handler unless a game
// adds one.
constexpr KeyRequest kKeyRequests[] = {
    {0x10000013, "system"},   {0x10000017, "win_hide"}, {0x10000014, "history"},
    {0x10000016, "history"},  {0x10000015, "history"},  {0x10000019, "autoplay"},
    {0x1000001A, "mute"},     {0x53, "savetest"},       {0x4C, "loadtest"},
};

bool Pressed(IKInput* input, std::int32_t key) { return input->GetKeyState(key) & KIVO_KEYSTATE_PRESSED; }

}  // namespace

HRESULT AdvInputJob::Update() {
  if (!scene_ || !scene_->Scenario()) return S_OK;
  // No new request is posted while one is still running, but ducking goes on every frame.
  if (!scene_->Scenario()->IsRequestRunning()) PostRequests();
  DuckMusic();
  return S_OK;
}

void AdvInputJob::PostRequests() {
  IKScenario* scenario = scene_->Scenario();
  IKInput* input = GetInput();
  if (!input) return;
  IKCDBNode* system = scenario->GetSystemCDB();
  const bool skipEnabled = CdbLong(system, "avg/skip_to_menu/enable") != 0;
  // The state is tested first, so the key that cancels skipping does not start it again.
  if (CdbLong(system, "avg/skip_to_menu/state") == 0) {
    if (skipEnabled && Pressed(input, kSkipToMenuKey)) scenario->Request("skip_to_menu", nullptr);
  } else if (skipEnabled && input->IsAnyKeyPressed()) {
    system->GetOrCreateLong("avg/skip_to_menu/state")->Set(0);
  }
  // Only the first pressed key in table order posts: with the win_hide and a history key both
  // down, only win_hide is requested.
  for (const KeyRequest& k : kKeyRequests) {
    if (Pressed(input, k.key)) {
      scenario->Request(k.request, nullptr);
      break;
    }
  }
}

void AdvInputJob::DuckMusic() {
  IKMusicMng* music = GetMusicMng();
  if (!music) return;
  const char* mode = CdbString(scene_->Scenario()->GetGlobalCDB(), "config/avg/music_over_voice", "");
  // Only "down" and "down_more" enable ducking, and both lower by the same kDuckLevel; any other
  // or missing mode leaves the music full.
  const bool lowers = std::strcmp(mode, "down_more") == 0 || std::strcmp(mode, "down") == 0;
  VoicePlayer* voices = scene_->Voices();
  const bool voice = lowers && voices && voices->IsPlaying();
  switch (duck_.GetState()) {
    case kMusicFull:
      if (voice) {
        savedLevel_ = music->GetLevel();
        duck_.Set(0, kMusicLowering);
      }
      break;
    case kMusicLow:
      music->SetLevel(savedLevel_ - kDuckLevel);
      if (!voice) duck_.Set(0, kMusicRising);
      break;
    case kMusicLowering:
      // duck_.Get() is the time since the state was set: at t = 350 of 700 the level sits between
      // savedLevel_ and savedLevel_ - 1000.
      if (const std::int32_t t = duck_.Get(); t < kDuckMs) {
        music->SetLevel(savedLevel_ - EaseInt(0, kDuckMs, t, 0, kDuckLevel));
      } else {
        duck_.Set(0, kMusicLow);
        music->SetLevel(savedLevel_ - kDuckLevel);
      }
      break;
    case kMusicRising:
      if (const std::int32_t t = duck_.Get(); t < kDuckMs) {
        music->SetLevel(savedLevel_ - EaseInt(0, kDuckMs, t, kDuckLevel, 0));
      } else {
        duck_.Set(0, kMusicFull);
        music->SetLevel(savedLevel_);
      }
      break;
    // An unknown state tag goes back to full without setting the level.
    default:
      duck_.Set(0, kMusicFull);
      break;
  }
}
