#pragma once
// The configuration screen: one window over the current picture with the rows of a page (the
// options page, a caption and a choice per setting; or the volume page, a caption and a slider
// per volume) and three buttons: restore the defaults, OK and cancel. Rows write into the global
// data at once; the screen decides only when it closes whether the changes stay (OK: applied and
// the global data saved) or go (cancel, Escape, the right button: the interpreter puts back the
// settings it copied when the screen opened). A quit while the screen runs counts as a cancel, so
// unconfirmed changes never reach the saved global data; the quit then passes on.
#include <cstdint>
#include <string>
#include <vector>

#include "adv/scene/voice_player.h"
#include "engine/interfaces/geometry.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/screens/config_row.h"
#include "game/shell/common_button.h"

inline constexpr char kConfigWindowPath[] = "pic/parts/config/cfg_window.lyr";
inline constexpr char kConfigButtonsPath[] = "pic/parts/common/cmn_buttons.lyr";
inline constexpr char kConfigRestoreQuestion[] = "設定を初期設定に戻します。よろしいですか？";
inline constexpr std::int32_t kConfigWindowPriority = 1000;
inline constexpr std::int32_t kConfigFadeMs = 700;

// The numbers a page is laid out by.
struct ConfigPageLayout {
  KivoSize minimum;  // of the text area
  KivoPoint window;  // on the screen
  std::int32_t columnUnit = 1;
  std::int32_t rowUnit = 1;
  std::int32_t captionColumn = 0;
  std::int32_t optionColumn = 0;
  std::int32_t sliderColumn = 0;
  KivoSize caption = {0, 0};
  KivoSize option = {0, 0};
};

// True for the options page (the empty page name); every other name is the volume page.
bool IsConfigOptionsPage(const char* page);
ConfigPageLayout ConfigOptionsLayout();
ConfigPageLayout ConfigVolumeLayout();

class ConfigScreen {
 public:
  struct Placement {
    ref_ptr<ConfigRow> row;
    std::int32_t column;
    std::int32_t index;
  };

  // The window sprite and its three buttons.
  ConfigScreen();
  virtual ~ConfigScreen();
  ConfigScreen(const ConfigScreen&) = delete;
  ConfigScreen& operator=(const ConfigScreen&) = delete;

  void SetLayout(const ConfigPageLayout& layout) { layout_ = layout; }
  // Builds the rows of a page from the tables (the layout included).
  void BuildPage(const char* page);

  void AddCaption(const char* text);
  // The new row's index in the rows.
  std::int32_t AddOptionRow(const char* key);
  // Ignored for an index that is not an option row's.
  void AddOptionChoice(std::int32_t row, const char* label, const char* value, bool isDefault);
  void AddVolumeSlider(const char* key, const char* test, std::int32_t min, std::int32_t max, std::int32_t step,
                       std::int32_t defaultValue);
  // The next caption and row go one row down.
  void NextRow() { ++currentRow_; }
  // A row of the caller's, placed like the others (column -1: the caption column).
  void AddRow(ConfigRow* row, std::int32_t column);

  // The text area the rows need, never below the page's minimum.
  KivoSize TextArea();
  // The window stretched around a text area of that size, the rows and the buttons placed.
  void LayoutWindow(std::int32_t width, std::int32_t height);
  // The screen modally: fades in, runs until left, applies, fades out. True when cancelled.
  bool Run();
  // Every row writes its default; they show it from the next frame.
  void RestoreDefaults();

  // One pass over the rows: *busy when one holds input; the first test category reported.
  std::string ScanRows(bool* busy);
  // Plays a category's test sound; nothing for "" or an unknown category.
  void PlayTestSound(const std::string& category);
  // After a quit: the interpreter puts back the settings copied at opening (once the edit began
  // and until it is applied).
  void AbandonEdit();

  IKSpriteBg* Window() const { return window_.Get(); }
  KivoSize WindowSize() const { return windowSize_; }
  const std::vector<Placement>& Rows() const { return rows_; }
  CommonButton* RestoreButton() const { return restore_.Get(); }
  CommonButton* OkButton() const { return ok_.Get(); }
  CommonButton* CancelButton() const { return cancel_.Get(); }
  const ConfigPageLayout& Layout() const { return layout_; }

 private:
  void Place(ConfigRow* row, std::int32_t column);
  void FinishEdit(bool cancelled);

  ConfigPageLayout layout_;
  ref_ptr<IKSpriteBg> window_;
  std::int32_t columnOverride_ = -1;
  std::int32_t currentRow_ = 0;
  std::vector<Placement> rows_;
  ref_ptr<CommonButton> restore_;
  ref_ptr<CommonButton> ok_;
  ref_ptr<CommonButton> cancel_;
  ref_ptr<VoicePlayer> voice_;
  KivoSize windowSize_ = {0, 0};
  bool editing_ = false;
};

// Builds the page ("" the options, anything else the volume page), runs it and lets it go. 0.
std::int32_t OpenConfigScreen(const char* page);
