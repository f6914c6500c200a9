/*
 * Runs one choice row. Each frame Update reads the stored text under the row's key and rebuilds
 * the shown label when the matching choice changes. It then either opens the pop-up on a click or
 * steps it through opening, open and just closed. A pick writes the chosen value back;
 * RestoreDefault and Revert write the default or the text found by SetKey.
 */
#include "game/screens/config_choice_row.h"

#include <algorithm>

#include "engine/data/cdb_values.h"
#include "engine/interfaces/ids.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/text_styles.h"

namespace {

// The row sits at this priority among its siblings while its pop-up is open, above the others.
constexpr std::int32_t kRaisedPriority = 10;

// An empty key or missing global data gives null, so every read and write of the row is skipped.
IKCDBDataString* StoredString(const std::string& key) {
  IKCDBNode* global = ConfigGlobalData();
  return global && !key.empty() ? global->GetOrCreateString(key.c_str()) : nullptr;
}

KivoSize SizeOf(IKSprite* sprite) {
  const std::int32_t* size = sprite ? sprite->GetSize() : nullptr;
  return size ? KivoSize{size[0], size[1]} : KivoSize{0, 0};
}

}  // namespace

// Example: rowY 400, row 200x25, pop-up 150x120, window height 500: v = max(0, 400 + 25 + 120 -
// 500) = 45, so the pop-up goes to (50, -20).
KivoPoint ConfigPopupPosition(std::int32_t rowY, const KivoSize& row, const KivoSize& popup, std::int32_t windowHeight) {
  const std::int32_t v = std::max(0, rowY + row.cy + popup.cy - windowHeight);
  return KivoPoint{row.cx - popup.cx, row.cy - v};
}

ConfigChoiceRow::ConfigChoiceRow() {
  button_ = ref_ptr<KivoBasicButton>(new KivoBasicButton(nullptr, KivoUIButton::kMomentary, false));
  NavigationLinks links;
  links.left = links.right = links.up = links.down = -1;
  links.reserved = 0;
  button_->SetNavigation(&links);
  AddChild(button_.Get(), 0);
}

void ConfigChoiceRow::SetKey(const char* key) {
  key_ = key ? key : "";
  IKCDBDataString* stored = StoredString(key_);
  const char* text = stored ? stored->Get() : nullptr;
  atOpening_ = text ? text : "";
}

void ConfigChoiceRow::AddChoice(const char* label, const char* value, bool isDefault) {
  choices_.push_back(ConfigChoice{label ? label : "", value ? value : ""});
  if (isDefault) default_ = static_cast<std::int32_t>(choices_.size()) - 1;
}

// When several choices share the stored value the last one wins. A value matching none sets
// current_ to -1, and since shownChoice_ follows it, a later return to the old choice rebuilds its
// label.
HRESULT ConfigChoiceRow::Update() {
  IKCDBDataString* stored = StoredString(key_);
  const char* text = stored ? stored->Get() : nullptr;
  const std::string t = text ? text : "";
  current_ = -1;
  for (std::size_t i = 0; i < choices_.size(); ++i)
    if (choices_[i].value == t) current_ = static_cast<std::int32_t>(i);

  if (current_ != -1 && current_ != shownChoice_) {
    ref_ptr<IKBg> picture = LoadImage(kConfigTextButtonPath, 5);
    ref_ptr<ConfigTextButton> shown(new ConfigTextButton(picture.Get(), 0));
    shown->SetStateStyle(kTextOff, 0, 0, font_set::MediumLight, kivo_id::FontSet_DefaultRuby);
    const KivoSize size = SizeOf(this);
    shown->SetSize(size.cx, size.cy);
    shown->SetText(choices_[static_cast<std::size_t>(current_)].label.c_str());
    button_->SetParts(shown.Get());
    shown_ = shown;
  }

  // The pop-up opens on the frame after the button turned on, and steps once per frame after that.
  if (popupState_ == kClosed) {
    if (button_->IsOn()) OpenPopup();
  } else {
    StepPopup();
  }
  shownChoice_ = current_;
  return S_OK;
}

void ConfigChoiceRow::OpenPopup() {
  if (choices_.empty()) {
    // Nothing to choose from: the click ends here.
    button_->SetOn(false);
    return;
  }
  button_->SetMark(true);
  button_->KillFocus();
  popup_ = ref_ptr<SelectWindow>(new SelectWindow());
  popup_->SetFontSets(font_set::MediumLight, kivo_id::FontSet_DefaultRuby);
  for (std::size_t i = 0; i < choices_.size(); ++i)
    popup_->AddItem(static_cast<std::int32_t>(i), choices_[i].label.c_str());
  popupState_ = kOpening;
  Raise(kRaisedPriority);
  // The button goes off again, so once the pop-up has closed it opens only on a new click.
  button_->SetOn(false);
  AddChild(popup_.Get(), 0);
  // Built here to know its size; it builds again when it enters the tree.
  popup_->Build();
  const float* at = GetPosition();
  const std::int32_t rowY = at ? static_cast<std::int32_t>(at[1]) : 0;
  // Without a window sprite its height reads as 0, and v becomes rowY + row height + pop-up
  // height.
  const KivoPoint p = ConfigPopupPosition(rowY, SizeOf(this), SizeOf(popup_.Get()), SizeOf(window_).cy);
  popup_->SetPosition(p.x, p.y, 0);
  popup_->SetInitialItem(current_);
  popup_->RequestEffect("open");
}

void ConfigChoiceRow::StepPopup() {
  switch (popupState_) {
    case kOpening:
      if (!popup_->IsEffectRunning()) popupState_ = kOpen;
      break;
    case kOpen: {
      if (popup_->IsEffectRunning()) break;
      if (popup_->cancelled) {
        ClosePopup();
        break;
      }
      const std::int32_t result = popup_->GetResult();
      // A negative result means nothing is picked yet; a result beyond the choices closes without
      // writing.
      if (result < 0) break;
      if (static_cast<std::size_t>(result) < choices_.size())
        if (IKCDBDataString* stored = StoredString(key_))
          stored->Set(choices_[static_cast<std::size_t>(result)].value.c_str());
      ClosePopup();
      break;
    }
    // This extra frame keeps IsBusy true, so the cancel key that closed the pop-up is not also
    // read by the screen.
    case kJustClosed:
      button_->SetFocus();
      popupState_ = kClosed;
      Raise(0);
      break;
    default:
      break;
  }
}

void ConfigChoiceRow::ClosePopup() {
  button_->SetMark(false);
  popupState_ = kJustClosed;
  popup_->Detach();
  popup_.Release();
}

void ConfigChoiceRow::Raise(std::int32_t priority) {
  if (IKJob* parent = GetParent()) parent->AddChild(this, priority);
}

void ConfigChoiceRow::RestoreDefault() {
  if (choices_.empty()) return;
  if (IKCDBDataString* stored = StoredString(key_))
    stored->Set(choices_[static_cast<std::size_t>(default_)].value.c_str());
}

void ConfigChoiceRow::Revert() {
  if (IKCDBDataString* stored = StoredString(key_)) stored->Set(atOpening_.c_str());
}
