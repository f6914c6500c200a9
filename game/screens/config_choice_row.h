#pragma once
// ConfigChoiceRow: a setting with a few named values. The row shows the label of the stored value
// on a ConfigTextButton; a click opens a pop-up list of every label below the row (raised so that
// it stays inside the window), and a pick writes that value into the global data. The shown label
// follows the stored value from the next frame. While the pop-up is open, and for one frame after
// it closed, the row is busy: the cancel that closed it must not also close the screen.
//
// A stored text that matches no choice leaves the label as it was (nothing, when it never showed
// one), and the pop-up then opens with no item focused. A row without choices opens nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/widgets/basic_button.h"
#include "engine/interfaces/geometry.h"
#include "engine/interfaces/sprite.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/screens/config_row.h"
#include "game/screens/config_text_button.h"
#include "game/shell/select_window.h"

inline constexpr char kConfigTextButtonPath[] = "parts/config/cfg_textbtn.lyr";

struct ConfigChoice {
  std::string label;
  std::string value;
};

// Where the pop-up goes in the row's coordinates: below the row and right-aligned with it,
// raised by v = max(0, rowY + rowHeight + popupHeight - windowHeight) so that it ends inside the
// window.
KivoPoint ConfigPopupPosition(std::int32_t rowY, const KivoSize& row, const KivoSize& popup, std::int32_t windowHeight);

class ConfigChoiceRow final : public ConfigRow {
 public:
  enum PopupState : std::int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kJustClosed = 3 };

  ConfigChoiceRow();
  ~ConfigChoiceRow() override = default;

  // The shown label, then the pop-up's step.
  HRESULT Update() override;
  bool IsBusy() override { return popupState_ != kClosed; }
  // Writes the default choice's value (nothing without choices).
  void RestoreDefault() override;
  void Revert() override;

  // Takes the key's text (made empty when absent) as the value at opening.
  void SetKey(const char* key);
  // The default becomes this choice when flagged: the last flagged wins, else the first.
  void AddChoice(const char* label, const char* value, bool isDefault);
  // The sprite the row lives in (lent; it outlives the row): its height bounds the pop-up.
  void SetWindow(IKSprite* window) { window_ = window; }

  const std::vector<ConfigChoice>& Choices() const { return choices_; }
  std::int32_t CurrentChoice() const { return current_; }
  std::int32_t PopupStateNow() const { return popupState_; }
  SelectWindow* Popup() const { return popup_.Get(); }
  ConfigTextButton* Shown() const { return shown_.Get(); }
  KivoBasicButton* RowButton() const { return button_.Get(); }

 private:
  void OpenPopup();
  void StepPopup();
  void ClosePopup();
  void Raise(std::int32_t priority);

  ref_ptr<SelectWindow> popup_;
  ref_ptr<ConfigTextButton> shown_;
  ref_ptr<KivoBasicButton> button_;
  std::vector<ConfigChoice> choices_;
  std::int32_t popupState_ = kClosed;
  std::int32_t current_ = -1;
  std::int32_t shownChoice_ = -1;
  std::string key_;
  std::string atOpening_;
  IKSprite* window_ = nullptr;
};
