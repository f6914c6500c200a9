#pragma once
// AutoPlayPanel: the small panel in the text frame while the scenario reads itself: a slider for
// the automatic reading speed (global "config/avg/autoplay_speed", 5 at the left end to -5 at the
// right), "next" (the page now shown ends at once) and "stop" (the request "autoplay_end"). The
// text frame opens and closes it by the system "avg/auto_play/state".
//
// AutoPlaySlider: the panel's slider, whose fill picture shows from the bar's left end to the knob.
#include <cstdint>

#include "engine/graphics/widgets/basic_slider.h"
#include "engine/interfaces/bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/common_window.h"
#include "game/shell/parts_button.h"
#include "game/shell/sound_button.h"

inline constexpr char kAutoPlayLayoutPath[] = "parts/frame/textframe.lyr";
inline constexpr char kAutoNextPath[] = "parts/frame/auto_btn_next.lyr";
inline constexpr char kAutoStopPath[] = "parts/frame/auto_btn_stop.lyr";
inline constexpr char kAutoKnobPath[] = "pic/parts/frame/sld_pick.lyr";
inline constexpr char kAutoBarPath[] = "pic/parts/frame/auto_slider_base.lyr";
inline constexpr char kAutoFillPath[] = "pic/parts/frame/auto_slider_bar.lyr";

class AutoPlaySlider final : public KivoBasicSlider {
 public:
  // The track is the fill picture's "%slider" layer; the range 0 .. 10 by 0.5 until the owner
  // sets its own.
  AutoPlaySlider(IKSpriteParts* bar, IKSpriteParts* knob);
  ~AutoPlaySlider() override;

  // The slider's own step, then the fill clipped to the knob and given the bar's first state name.
  HRESULT Update() override;

  SimplePartsButton* Fill() const { return fill_.Get(); }

 private:
  ref_ptr<IKBg> fillPicture_;
  ref_ptr<SimplePartsButton> fill_;
  KivoRect fillRect_{0, 0, 0, 0};
  ref_ptr<IKSpriteParts> bar_;
};

class AutoPlayPanel final : public CommonWindow {
 public:
  AutoPlayPanel();
  ~AutoPlayPanel() override;

  // Idle: the speed between slider and setting, then "stop", then "next". "open" shows the panel,
  // "close" hides it and clears the focus; both end at once.
  void UpdateEffect(std::int32_t elapsedMs) override;

  bool IsOpen() const { return open_ != 0; }
  SoundButton* NextButton() const { return next_.Get(); }
  SoundButton* StopButton() const { return stop_.Get(); }
  AutoPlaySlider* Slider() const { return slider_.Get(); }

 private:
  void ShowAll(bool shown);

  ref_ptr<SoundButton> next_;
  ref_ptr<SoundButton> stop_;
  ref_ptr<AutoPlaySlider> slider_;
  std::uint8_t open_ = 0;
};
