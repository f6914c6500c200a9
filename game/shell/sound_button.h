#pragma once
// SoundButton: a KivoBasicButton that plays a preloaded sound effect by id when it gains the
// focus and when it is pressed. -1 is silent; so is a run without the sound module.
#include <cstdint>

#include "engine/graphics/widgets/basic_button.h"

class SoundButton : public KivoBasicButton {
 public:
  // Both ids start silent; the creator sets them.
  using KivoBasicButton::KivoBasicButton;
  ~SoundButton() override = default;

  void SetSoundIds(std::int32_t focusId, std::int32_t pressId) {
    focusSound_ = focusId;
    pressSound_ = pressId;
  }
  std::int32_t FocusSound() const { return focusSound_; }
  std::int32_t PressSound() const { return pressSound_; }

  HRESULT OnFocusEnter() override;
  HRESULT OnPress() override;

 private:
  std::int32_t focusSound_ = -1;
  std::int32_t pressSound_ = -1;
};

// Plays the preloaded effect id once through the effect manager; nothing for -1 or without one.
void PlayMenuSound(std::int32_t id);
