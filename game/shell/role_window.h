#pragma once
// RoleWindow: the panel at the top right that lists the episode's theme and each of the seven
// characters' current role. The scenario switches it on and off and advances roles through the
// local values under "/torivane/system/rolewin/"; the player hides it with its button (the global
// "config/torivane/show_rolelist" becomes "disable").
//
// Effects: "open" slides in from 80 px to the right and fades in over 400 ms; "close" slides out
// and fades out over 300 ms; "change_role" slides one role text out over 200 ms, refreshes the
// texts and runs "change_role2", which slides the new text back in over 400 ms. The local
// "effecting" is 1 while one of them runs and 0 once it ends: the game scene's role commands wait
// on it. The effects run whether the window is shown or not (the frame may be hidden).
#include <array>
#include <cstdint>
#include <string>

#include "engine/graphics/text/text_sprite.h"
#include "engine/graphics/widgets/basic_button.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/common_window.h"

inline constexpr char kRoleWindowPath[] = "pic/parts/frame/rolewin.lyr";
inline constexpr char kRoleHideButtonPath[] = "pic/parts/frame/rolewin_hidebtn.lyr";

class RoleWindow final : public CommonWindow {
 public:
  static constexpr std::int32_t kCharacters = 7;
  static constexpr std::int32_t kX = 520;
  static constexpr std::int32_t kY = 20;

  RoleWindow();
  ~RoleWindow() override;

  void UpdateEffect(std::int32_t elapsedMs) override;

  // Texts anew: the theme of episodes 1 .. 6, each character's role; the steps re-read.
  void Refresh();
  // The role of the character shown under this display name (exact), for the local episode
  // and that character's step: "" unless the local enable is 1, the episode is 0 .. 6 and the
  // step 0 .. 3, and for any other name.
  static std::string RoleTextForSpeaker(const char* displayName);

  bool IsClosed() const { return closed_ != 0; }
  std::int32_t SlideDistance() const { return slide_; }
  KivoTextSprite* Title() const { return title_.Get(); }
  KivoTextSprite* RoleTextSprite(std::int32_t i) const { return roles_[static_cast<std::size_t>(i)].Get(); }
  KivoBasicButton* HideButton() const { return hide_.Get(); }

 private:
  void StepIdle(bool listAllowed);
  void SetEffecting(std::int32_t value);
  void PlaceRole(std::int32_t d);

  ref_ptr<IKSpriteBg> background_;
  ref_ptr<KivoTextSprite> title_;
  std::array<ref_ptr<KivoTextSprite>, kCharacters> roles_;
  std::array<KivoRect, kCharacters> rolePos_{};
  ref_ptr<KivoBasicButton> hide_;
  std::uint8_t closed_ = 1;
  std::int32_t slide_ = 0;
  std::int32_t changing_ = 0;
  std::array<std::int32_t, kCharacters> steps_{};
};

// The characters' ids and display names, in their fixed order.
const char* RoleCharacterId(std::int32_t i);
const char* RoleCharacterName(std::int32_t i);
