/*
 * Plays a button's focus or press sound through the effect manager, skipping -1 and a missing
 * manager.
 */
#include "game/shell/sound_button.h"

#include "engine/runtime/object/accessors.h"

void PlayMenuSound(std::int32_t id) {
  if (id == -1) return;
  if (IKSeMng* se = GetSeMng()) se->PlayPreloaded(id, 0, nullptr);
}

HRESULT SoundButton::OnFocusEnter() {
  PlayMenuSound(focusSound_);
  return S_OK;
}

HRESULT SoundButton::OnPress() {
  PlayMenuSound(pressSound_);
  return S_OK;
}
