/*
 * Builds the volume slider's track and fill from one loaded picture, then after each base slider
 * step crops the fill sprite so it runs from the fill cell's left edge out to the knob's x
 * position. The constructor loads the picture, takes the track from its "bar" layer, creates the
 * fill child and reads the fill cell's rectangle. Update depends on that rectangle and on both the
 * picture and the fill existing.
 */
#include "game/shell/tool_bar_volume_slider.h"

#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "game/shell/frame_helpers.h"

namespace {
constexpr std::int32_t kFillCell = 5;
}  // namespace

ToolBarVolumeSlider::ToolBarVolumeSlider(IKSpriteParts* bar, IKSpriteParts* knob) : KivoBasicSlider(bar, knob, false) {
  picture_ = LoadImage(kToolBarVolumePath, 5);
  KivoRect track{0, 0, 0, 0};
  // A failed load or a missing "bar" layer passes null, which leaves the base slider without a
  // track rectangle.
  if (picture_ && GetBgLayerRect(picture_.Get(), "bar", 0, &track) >= 0)
    SetTrackRect(&track);
  else
    SetTrackRect(nullptr);
  fill_ = CreateSpriteBg();
  if (fill_) {
    if (picture_) fill_->SetImage(picture_.Get());
    AddChild(fill_.Get(), 0);
  }
  if (picture_) {
    KivoBgInfo info(picture_.Get());
    // A strip of fewer cells has no fill: lowering the index would fill with a bar cell.
    if (info.GetCellCount() > kFillCell) info.GetCellRect(kFillCell, &fillRect_);
  }
  SetRangeXFloat(0, 10, 0.5f);
}

HRESULT ToolBarVolumeSlider::Update() {
  KivoBasicSlider::Update();
  if (!fill_ || !picture_) return S_OK;
  const std::int32_t knobX = static_cast<std::int32_t>(GetKnobPosition()[0]);
  // Example: a fill cell starting at x0 = 100 with the knob at x 37 gives a source from 100 to
  // 137, so the fill width follows the knob directly.
  KivoRect source{fillRect_.x0, fillRect_.y0, fillRect_.x0 + knobX, fillRect_.y1};
  // A fill cell that was never read (still all zero), or a negative knob x, collapses the source
  // to zero width, so nothing is drawn.
  if (fillRect_.x1 <= fillRect_.x0 || source.x1 < source.x0) source.x1 = source.x0;
  fill_->SetSourceRect(&source);
  return S_OK;
}
