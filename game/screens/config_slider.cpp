/*
 * Binds a horizontal slider to one Long in the global configuration data. The constructor
 * assembles the bar, the knob and the fill. SetKey has to come before the first Update, since
 * Update, Write and its two callers all reach the stored Long through key_, and an empty key
 * leaves each of them without effect. Each Update sizes the fill to the knob, then either writes a
 * changed value or pulls the slider back to the stored one.
 */
#include "game/screens/config_slider.h"

#include "engine/data/cdb_values.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/parts_button.h"

namespace {

// Null without global data or with an empty key; otherwise get-or-create, so the first read brings
// the key into existence.
IKCDBDataLong* StoredLong(const std::string& key) {
  IKCDBNode* global = ConfigGlobalData();
  return global && !key.empty() ? global->GetOrCreateLong(key.c_str()) : nullptr;
}

}  // namespace

ConfigSlider::ConfigSlider() {
  ref_ptr<IKBg> knob = LoadImage(kConfigKnobPath, 5);
  ref_ptr<IKBg> bar = LoadImage(kConfigBarPath, 5);
  slider_ = ref_ptr<KivoBasicSlider>(new KivoBasicSlider(new SimplePartsButton(bar.Get(), 0, true),
                                                         new SimplePartsButton(knob.Get(), 0, true), false));
  AddChild(slider_.Get(), 0);
  ref_ptr<IKBg> fill = LoadImage(kConfigFillPath, 5);
  fill_ = CreateSpriteBg();
  if (fill_) {
    if (fill) fill_->SetImage(fill.Get());
    slider_->AddChild(fill_.Get(), 0);
  }
  NavigationLinks links;
  links.left = links.right = links.up = links.down = -1;
  links.reserved = 0;
  slider_->SetNavigation(&links);
  KivoBgInfo info(fill.Get());
  info.GetCellRect(0, &normal_);
  dragging_ = normal_;
  // With a one-cell fill picture the held look stays the same as the normal one.
  if (info.GetCellCount() > 1) info.GetCellRect(1, &dragging_);
}

void ConfigSlider::SetKey(const char* key) {
  key_ = key ? key : "";
  IKCDBDataLong* stored = StoredLong(key_);
  atOpening_ = lastWritten_ = stored ? stored->Get() : 0;
}

HRESULT ConfigSlider::Update() {
  const std::uint32_t status = slider_->GetStatus();
  KivoRect r = (status & KivoBasicSlider::kDragging) ? dragging_ : normal_;
  // The fill is cut at the knob: with the rect starting at x0 = 10 and the knob at 40, x1 becomes
  // 50.
  r.x1 = r.x0 + static_cast<std::int32_t>(slider_->GetKnobPosition()[0]);
  if (fill_) fill_->SetSourceRect(&r);

  IKCDBDataLong* stored = StoredLong(key_);
  if (!stored) return S_OK;
  const std::int32_t value = slider_->GetValueXRounded();
  // lastWritten_ stops the same value from being written again on later frames. Every other frame
  // copies the stored value back, so a value set through Write shows on the slider at the next
  // Update.
  if ((status & KivoBasicSlider::kValueChanged) && value != lastWritten_) {
    lastWritten_ = value;
    stored->Set(value);
  } else {
    slider_->SetValueXInt(stored->Get());
  }
  return S_OK;
}

std::string ConfigSlider::GetTestSound() {
  // Only a commit: a cancelled drag put the old value back and has nothing to let the player hear.
  const std::uint32_t status = slider_->GetStatus();
  const bool committed = (status & KivoBasicSlider::kDragEnded) && !(status & KivoBasicSlider::kDragCancelled);
  return committed ? test_ : std::string();
}

void ConfigSlider::Write(std::int32_t value) {
  if (IKCDBDataLong* stored = StoredLong(key_)) stored->Set(value);
}

void ConfigSlider::RestoreDefault() { Write(default_); }
void ConfigSlider::Revert() { Write(atOpening_); }
