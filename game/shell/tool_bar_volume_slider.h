#pragma once
// ToolBarVolumeSlider: the tool bar's master-volume slider. Over the bar picture
// "pic/parts/frame/tb_volume.lyr" (its layer "bar" is the track) a fill drawn from cell 5 of that
// picture runs from the bar's left edge to the knob. A missing picture leaves an empty fill; the
// slider still works where it has a size.
#include "engine/graphics/widgets/basic_slider.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"

inline constexpr char kToolBarVolumePath[] = "pic/parts/frame/tb_volume.lyr";

class ToolBarVolumeSlider final : public KivoBasicSlider {
 public:
  ToolBarVolumeSlider(IKSpriteParts* bar, IKSpriteParts* knob);
  ~ToolBarVolumeSlider() override = default;

  // The slider's step, then the fill up to the knob.
  HRESULT Update() override;

  IKSpriteBg* Fill() const { return fill_.Get(); }
  const KivoRect& FillRect() const { return fillRect_; }

 private:
  ref_ptr<IKBg> picture_;
  ref_ptr<IKSpriteBg> fill_;
  KivoRect fillRect_ = {0, 0, 0, 0};
};
