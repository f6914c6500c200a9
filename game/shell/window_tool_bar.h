#pragma once
// WindowToolBar: the thin strip that drops down from the top of the screen when the pointer
// touches the top edge (the title bar above the client area included), on every screen of the
// game. It offers window / full screen, sound on / off, quit and a master-volume slider.
//
// Screen mode and quit go to the main window as window messages, sent synchronously: WM_COMMAND
// 10002 (full screen) or 10003 (window), and WM_CLOSE, which brings the application's close
// confirmation. Mute and master volume are written into the interpreter's global data
// ("config/volume/mute", "config/volume/master", -10 to 0), which the interpreter applies to the
// sound devices each frame; otherwise the controls follow those values.
//
// Phases (the phase counter's state): 0 hidden, 2 dropping in (300 ms, from y -40 at scale 1.3),
// 1 shown (while the pointer is within y -10 ... 39, and 1000 ms after), 3 leaving (700 ms, rising
// and fading). The buttons are plain buttons and make no sound.
#include <cstdint>

#include "engine/graphics/core/ui_sprite.h"
#include "engine/graphics/widgets/basic_button.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"
#include "game/shell/tool_bar_volume_slider.h"

inline constexpr char kToolBarBasePath[] = "pic/parts/frame/tb_base.lyr";
inline constexpr char kToolBarFullPath[] = "pic/parts/frame/tb_btn_full.lyr";
inline constexpr char kToolBarWindowPath[] = "pic/parts/frame/tb_btn_win.lyr";
inline constexpr char kToolBarMutePath[] = "pic/parts/frame/tb_btn_mute.lyr";
inline constexpr char kToolBarQuitPath[] = "pic/parts/frame/tb_btn_quit.lyr";
inline constexpr char kToolBarKnobPath[] = "pic/parts/frame/tb_volume_pick.lyr";
// The application's window commands.
inline constexpr std::uint32_t kCommandFullScreen32 = 10002;
inline constexpr std::uint32_t kCommandWindow32 = 10003;

class WindowToolBar final : public KivoUISprite {
 public:
  enum Phase : std::int32_t { kHidden = 0, kShown = 1, kDropping = 2, kLeaving = 3 };

  WindowToolBar();
  ~WindowToolBar() override = default;

  // Phase 0 with the counter at 0.
  HRESULT OnAttach() override;
  HRESULT Update() override;

  std::int32_t GetPhase() const { return phase_.GetState(); }
  std::int32_t PhaseTime() { return phase_.Get(); }
  IKSpriteBg* Background() const { return background_.Get(); }
  ToolBarVolumeSlider* Slider() const { return slider_.Get(); }
  KivoBasicButton* ScreenButton() const { return screen_.Get(); }
  KivoBasicButton* MuteButton() const { return mute_.Get(); }
  KivoBasicButton* QuitButton() const { return quit_.Get(); }
  bool SeenFullScreen() const { return fullScreen_; }
  std::int32_t LastVolume() const { return lastVolume_; }

 private:
  void EnterPhase(std::int32_t phase) { phase_.Set(0, phase); }
  void FollowScreenMode(bool full);
  void StepSound();
  void StepPhase();

  ref_ptr<IKSpriteBg> background_;
  ref_ptr<ToolBarVolumeSlider> slider_;
  ref_ptr<KivoBasicButton> screen_;
  ref_ptr<KivoBasicButton> mute_;
  ref_ptr<KivoBasicButton> quit_;
  bool fullScreen_ = false;
  KivoTimeCounter phase_;
  std::int32_t lastVolume_ = 0;
};
