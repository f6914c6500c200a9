/*
 * A hidden panel for automatic play: next and stop buttons plus a speed slider, placed relative to
 * the layout's "%auto_sld" layer. UpdateEffect runs on each call: with no effect pending it keeps
 * the slider and the global "config/avg/autoplay_speed" in step and passes button presses to the
 * scenario engine; an "open" or "close" effect shows or hides every part. AutoPlaySlider draws a
 * fill picture clipped at the knob's x.
 */
#include "game/shell/auto_play_panel.h"

#include <string>

#include "adv/scenario/scenario.h"
#include "adv/scenario/scenario_view.h"
#include "adv/scene/adv_windows.h"
#include "engine/graphics/image/bg_info.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"

namespace {

constexpr char kSpeedPath[] = "config/avg/autoplay_speed";

// The panel's children all start with no links of their own.
void NoLinks(KivoUISprite* sprite) {
  NavigationLinks links;
  // -1 in all four directions.
  links.left = links.right = links.up = links.down = -1;
  links.reserved = 0;
  sprite->SetNavigation(&links);
}

ref_ptr<SoundButton> MakeButton(const char* path) {
  ref_ptr<IKBg> picture = LoadImage(path, 5);
  ref_ptr<SoundButton> button(new SoundButton(new SimplePartsButton(picture.Get(), 0, true), KivoUIButton::kMomentary, false));
  button->SetSoundIds(-1, -1);
  return button;
}

SimplePartsButton* MakeParts(const char* path) {
  ref_ptr<IKBg> picture = LoadImage(path, 5);
  return new SimplePartsButton(picture.Get(), 0, true);
}

}  // namespace

AutoPlaySlider::AutoPlaySlider(IKSpriteParts* bar, IKSpriteParts* knob)
    : KivoBasicSlider(bar, knob, false), bar_(bar) {
  fillPicture_ = LoadImage(kAutoFillPath, 5);
  const KivoRect track = LayerRect(fillPicture_.Get(), "%slider");
  SetTrackRect(&track);
  fill_ = ref_ptr<SimplePartsButton>(new SimplePartsButton(fillPicture_.Get(), 0, true));
  AddChild(fill_.Get(), 0);
  // The panel sets its own range after construction.
  SetRangeXFloat(0, 10, 0.5f);
  if (fillPicture_) {
    KivoBgInfo info(fillPicture_.Get());
    info.GetCellRect(0, &fillRect_);
  }
}

AutoPlaySlider::~AutoPlaySlider() {
  if (fill_) fill_->Detach();
}

HRESULT AutoPlaySlider::Update() {
  KivoBasicSlider::Update();
  const float* knob = GetKnobPosition();
  const std::int32_t knobX = knob ? static_cast<std::int32_t>(knob[0]) : 0;
  // With the fill cell's left edge at 12 and the knob at x 100, the fill shows up to 112.
  const KivoRect clip{fillRect_.x0, fillRect_.y0, knobX + fillRect_.x0, fillRect_.y1};
  fill_->SetClipRect(&clip);
  // The bar's names sort "focus" before "off", so a focused bar hands over "focus" alone, which
  // picks no frame: the fill keeps its look.
  if (bar_) fill_->SetStates(bar_->GetStateName(0));
  return S_OK;
}

AutoPlayPanel::AutoPlayPanel() {
  Base().SetFlags(0x6001);
  ref_ptr<IKBg> layout = LoadImage(kAutoPlayLayoutPath, 5);
  const KivoRect origin = LayerRect(layout.Get(), "%auto_sld");

  next_ = MakeButton(kAutoNextPath);
  stop_ = MakeButton(kAutoStopPath);
  const KivoRect nextRect = LayerRect(layout.Get(), "%auto_next");
  const KivoRect stopRect = LayerRect(layout.Get(), "%auto_stop");
  AddChild(next_.Get(), 0);
  // Positions are offsets from the slider's layer, since the slider sits at the panel's (0, 0).
  next_->SetPosition(nextRect.x0 - origin.x0, nextRect.y0 - origin.y0, 0);
  NoLinks(next_.Get());
  AddChild(stop_.Get(), 0);
  stop_->SetPosition(stopRect.x0 - origin.x0, stopRect.y0 - origin.y0, 0);
  NoLinks(stop_.Get());

  // The bar and knob are made fresh for the slider each time.
  slider_ = ref_ptr<AutoPlaySlider>(new AutoPlaySlider(MakeParts(kAutoBarPath), MakeParts(kAutoKnobPath)));
  slider_->SetPosition(0, 0, 0);
  NoLinks(slider_.Get());
  slider_->SetRangeX(5, -5, 1);
  AddChild(slider_.Get(), 0);

  ShowAll(false);
  open_ = 0;
}

AutoPlayPanel::~AutoPlayPanel() {
  if (slider_) slider_->Detach();
  if (stop_) stop_->Detach();
  if (next_) next_->Detach();
}

void AutoPlayPanel::ShowAll(bool shown) {
  const std::uint8_t v = shown ? 1 : 0;
  SetVisible(v);
  next_->SetVisible(v);
  stop_->SetVisible(v);
  slider_->SetVisible(v);
}

void AutoPlayPanel::UpdateEffect(std::int32_t) {
  const std::string effect = GetEffectName();
  if (effect.empty()) {
    IKScenario* engine = GetAdvEngine();
    IKCDBNode* global = engine ? engine->GetGlobalCDB() : nullptr;
    if (slider_->GetStatus() & KivoBasicSlider::kValueChanged) {
      // A value the player changed is written, the node being created if absent; otherwise the
      // stored value is read back so changes from elsewhere show on the slider.
      if (global) global->GetOrCreateLong(kSpeedPath)->Set(slider_->GetValueXRounded());
    } else if (IKCDBDataLong* speed = GetLongData(global, kSpeedPath)) {
      slider_->SetValueXInt(speed->Get());
    }
    // Stop asks the engine to end automatic play; both presses need an engine.
    if (stop_->IsOn() && engine) engine->Request("autoplay_end", nullptr);
    if (next_->IsOn() && engine) {
      // The view is the scene, which takes the advance; any other view has no page wait.
      if (auto* page = dynamic_cast<IAdvPageControl*>(engine->GetView())) page->RequestAdvance();
    }
  } else if (effect == "open") {
    ShowAll(true);
    ResetEffect();
    open_ = 1;
  } else if (effect == "close") {
    // The focus is cleared before hiding, so no hidden part keeps it.
    if (IKRootJob* root = GetRoot()) root->SetFocus(nullptr);
    ShowAll(false);
    ResetEffect();
    open_ = 0;
  } else {
    // Unknown effects are dropped without any other change.
    ResetEffect();
  }
}
