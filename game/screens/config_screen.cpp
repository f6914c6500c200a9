/*
 * Builds a configuration page from the tables, lays its window out around the rows and runs it
 * modally. Each frame it scans the rows for a busy state and a test sound, checks the three
 * buttons and the cancel keys, then steps a frame. The edit begins after the fade-in and is
 * finished once, applied or cancelled: either when the loop ends or, for a quit, by
 * OpenConfigScreen before the exception passes on.
 */
#include "game/screens/config_screen.h"

#include <algorithm>

#include "adv/scenario/scenario.h"
#include "engine/data/cdb_values.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/graphics/image/bg_info.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/input.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/exception.h"
#include "engine/runtime/services/output.h"
#include "game/screens/config_choice_row.h"
#include "game/screens/config_slider.h"
#include "game/screens/config_tables.h"
#include "game/shell/common_window.h"
#include "game/shell/dialog_pictures.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/screen_mark.h"
#include "game/shell/text_styles.h"
#include "game/shell/yes_no_dialog.h"

namespace {

constexpr std::int32_t kRestoreParts = 6;
constexpr std::int32_t kOkParts = 2;
constexpr std::int32_t kCancelParts = 3;
// Buttons sit above the rows, which are added at priority 0.
constexpr std::int32_t kButtonPriority = 10;
constexpr std::int32_t kDialogPriority = 100000;
// Virtual keys that leave the screen as a cancel.
constexpr std::int32_t kEscapeKey = 27;
constexpr std::int32_t kRightButton = 2;

ref_ptr<CommonButton> MakeButton(IKBg* picture, std::int32_t parts, IKSpriteBg* window) {
  ref_ptr<CommonButton> button(new CommonButton(picture, parts, KivoUIButton::kMomentary, true));
  if (window) window->AddChild(button.Get(), kButtonPriority);
  return button;
}

// True only in a frame where the key's pressed flag is set; false without input.
bool WentDown(IKInput* input, std::int32_t key) { return input && (input->GetKeyState(key) & KIVO_KEYSTATE_PRESSED); }

}  // namespace

bool IsConfigOptionsPage(const char* page) { return !page || *page == '\0'; }

// With column unit 20 the option column starts 400 pixels in, past the 340-wide caption; the
// volume layout moves options and sliders to 320, past a 250-wide caption.
ConfigPageLayout ConfigOptionsLayout() {
  ConfigPageLayout l;
  l.minimum = {560, 480};
  l.window = {100, 10};
  l.columnUnit = 20;
  l.rowUnit = 30;
  l.captionColumn = 0;
  l.optionColumn = 20;
  l.sliderColumn = 0;
  l.caption = {340, 25};
  l.option = {200, 25};
  return l;
}

ConfigPageLayout ConfigVolumeLayout() {
  ConfigPageLayout l = ConfigOptionsLayout();
  l.minimum = {480, 480};
  l.optionColumn = 16;
  l.sliderColumn = 16;
  l.caption = {250, 25};
  return l;
}

ConfigScreen::ConfigScreen() {
  window_ = CreateSpriteBg();
  ref_ptr<IKBg> buttons = LoadImage(kConfigButtonsPath, 5);
  restore_ = MakeButton(buttons.Get(), kRestoreParts, window_.Get());
  ok_ = MakeButton(buttons.Get(), kOkParts, window_.Get());
  cancel_ = MakeButton(buttons.Get(), kCancelParts, window_.Get());
}

ConfigScreen::~ConfigScreen() {
  // However the screen was left (a quit included), nothing of it stays in the tree.
  if (window_ && window_->HasParent()) window_->Detach();
}

void ConfigScreen::BuildPage(const char* page) {
  if (IsConfigOptionsPage(page)) {
    SetLayout(ConfigOptionsLayout());
    for (const ConfigOptionEntry& e : ConfigOptionTable()) {
      AddCaption(e.caption);
      const std::int32_t row = AddOptionRow(e.key);
      // A choice becomes the default when its value equals the entry's default text.
      for (const ConfigChoiceEntry& c : e.choices)
        AddOptionChoice(row, c.label, c.value, std::string(c.value) == e.defaultValue);
      NextRow();
    }
  } else {
    SetLayout(ConfigVolumeLayout());
    for (const ConfigVolumeEntry& e : ConfigVolumeTable()) {
      AddCaption(e.caption);
      AddVolumeSlider(e.key.c_str(), e.test, kConfigVolumeMin, kConfigVolumeMax, 1, e.defaultValue);
      NextRow();
    }
  }
}

void ConfigScreen::Place(ConfigRow* row, std::int32_t column) {
  // When columnOverride_ is not -1 it replaces every column passed in; rows_ holds the row, which
  // is drawn at the current row index.
  const std::int32_t at = columnOverride_ != -1 ? columnOverride_ : column;
  if (window_) window_->AddChild(row, 0);
  rows_.push_back(Placement{ref_ptr<ConfigRow>(row), at, currentRow_});
}

void ConfigScreen::AddRow(ConfigRow* row, std::int32_t column) {
  if (row) Place(row, column < 0 ? layout_.captionColumn : column);
}

void ConfigScreen::AddCaption(const char* text) {
  ref_ptr<ConfigRow> row(new ConfigRow());
  row->SetSize(layout_.caption.cx, layout_.caption.cy);
  row->SetLabel(text, font_set::LargeLight, kivo_id::FontSet_DefaultRuby);
  Place(row.Get(), layout_.captionColumn);
}

std::int32_t ConfigScreen::AddOptionRow(const char* key) {
  ref_ptr<ConfigChoiceRow> row(new ConfigChoiceRow());
  row->SetSize(layout_.option.cx, layout_.option.cy);
  row->SetKey(key);
  row->SetWindow(window_.Get());
  Place(row.Get(), layout_.optionColumn);
  // The index counts captions too, since every placed row goes into rows_.
  return static_cast<std::int32_t>(rows_.size()) - 1;
}

void ConfigScreen::AddOptionChoice(std::int32_t row, const char* label, const char* value, bool isDefault) {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
  // The cast filters out captions and sliders.
  if (auto* choice = dynamic_cast<ConfigChoiceRow*>(rows_[static_cast<std::size_t>(row)].row.Get()))
    choice->AddChoice(label, value, isDefault);
}

void ConfigScreen::AddVolumeSlider(const char* key, const char* test, std::int32_t min, std::int32_t max,
                                   std::int32_t step, std::int32_t defaultValue) {
  ref_ptr<ConfigSlider> row(new ConfigSlider());
  row->SetKey(key);
  row->Slider()->SetRangeX(min, max, step);
  row->SetDefault(defaultValue);
  row->SetTestCategory(test);
  Place(row.Get(), layout_.sliderColumn);
}

// Example: an option row at column 20 with unit 20 and width 200 needs 600, raising the 560
// minimum; row index 10 needs 10 * 30 + 25 = 325, under 480.
KivoSize ConfigScreen::TextArea() {
  KivoSize area = layout_.minimum;
  for (const Placement& p : rows_) {
    const std::int32_t* size = p.row->GetSize();
    const std::int32_t w = size ? size[0] : 0, h = size ? size[1] : 0;
    area.cx = std::max(area.cx, p.column * layout_.columnUnit + w);
    area.cy = std::max(area.cy, p.index * layout_.rowUnit + h);
  }
  return area;
}

void ConfigScreen::LayoutWindow(std::int32_t width, std::int32_t height) {
  ref_ptr<IKBg> picture = LoadImage(kConfigWindowPath, 5);
  KivoBgInfo info(picture.Get());
  const KivoRect text = LayerRect(info, "%text");
  std::int32_t pw = 0, ph = 0;
  if (picture) picture->GetSize(&pw, &ph);
  // The window keeps the picture's margins around the text area: with a 600x520 picture whose
  // %text is 500x440, a 560x480 area gives a 660x560 window.
  const std::int32_t w = width + pw - (text.x1 - text.x0);
  const std::int32_t h = height + ph - (text.y1 - text.y0);
  windowSize_ = KivoSize{w, h};
  if (window_) {
    ref_ptr<IKBg> image = MakeZoomedBg(picture.Get(), nullptr, w, h);
    window_->SetImage(image.Get(), nullptr);
    window_->SetPosition(layout_.window.x, layout_.window.y, 0);
  }
  for (const Placement& p : rows_)
    p.row->SetPosition(text.x0 + p.column * layout_.columnUnit, text.y0 + p.index * layout_.rowUnit, 0);
  const struct {
    CommonButton* button;
    const char* layer;
  } buttons[] = {{restore_.Get(), "%default"}, {ok_.Get(), "%ok"}, {cancel_.Get(), "%cancel"}};
  for (const auto& b : buttons) {
    const KivoRect r = LayerRect(info, b.layer);
    // Each button keeps the distance from the window's bottom-right corner that it has in the
    // unstretched picture.
    b.button->SetPosition(w - pw + r.x0, h - ph + r.y0, 0);
  }
}

std::string ConfigScreen::ScanRows(bool* busy) {
  *busy = false;
  std::string test;
  for (const Placement& p : rows_) {
    if (p.row->IsBusy()) *busy = true;
    // Every row is asked whether it is busy, but once a test category is found the later rows are
    // not asked for theirs.
    if (test.empty()) test = p.row->GetTestSound();
  }
  return test;
}

void ConfigScreen::PlayTestSound(const std::string& category) {
  const ConfigTestSound* sound = category.empty() ? nullptr : FindConfigTestSound(category);
  if (!sound) return;
  // An effect takes precedence over a voice; the voice plays only while Run holds the voice
  // player.
  if (sound->effect) {
    if (IKSeMng* se = GetSeMng()) se->Play(sound->effect, 0, nullptr);
  } else if (sound->voice && voice_) {
    voice_->Play(sound->voice, sound->speaker, 0);
    voice_->Start();
  }
}

void ConfigScreen::RestoreDefaults() {
  for (const Placement& p : rows_) p.row->RestoreDefault();
}

void ConfigScreen::FinishEdit(bool cancelled) {
  // Only an edit that began is applied or put back, and only once, so AbandonEdit after Run's own
  // FinishEdit does nothing.
  if (!editing_) return;
  editing_ = false;
  if (IKScenario* engine = GetAdvEngine()) engine->ApplyConfig(cancelled);
}

void ConfigScreen::AbandonEdit() { FinishEdit(true); }

bool ConfigScreen::Run() {
  const KivoSize area = TextArea();
  LayoutWindow(area.cx, area.cy);
  IKRootJob* root = GetRootJob();
  if (!root || !window_) {
    ReportError("%s", "OpenConfigScreen: ルートジョブがありません");
    // Without a root job the screen reports and counts as cancelled, with no edit begun.
    return true;
  }
  BeginSceneFade();
  root->AddChild(window_.Get(), kConfigWindowPriority);
  RunCrossFade(kConfigFadeMs);

  IKScenario* engine = GetAdvEngine();
  voice_ = ref_ptr<VoicePlayer>(new VoicePlayer(engine));
  // A negative answer from BeginConfigEdit leaves editing_ false, so nothing is applied or put
  // back at the end.
  if (engine && engine->BeginConfigEdit() >= 0) editing_ = true;

  MarkScreen("config");
  bool cancelled = true;
  for (;;) {
    bool busy = false;
    const std::string test = ScanRows(&busy);
    // Restore asks first and keeps the loop going, and the defaults show from the next frame. OK
    // and cancel both leave the loop; only OK clears cancelled.
    if (restore_->IsOn()) {
      if (ConfirmYesNo(kConfigRestoreQuestion, 0, kDialogPriority, nullptr)) RestoreDefaults();
    } else if (ok_->IsOn()) {
      cancelled = false;
      break;
    } else if (cancel_->IsOn()) {
      break;
    }
    // While a pop-up is open (and the frame after), these keys are the pop-up's.
    IKInput* input = GetInput();
    if (!busy && (WentDown(input, kEscapeKey) || WentDown(input, kRightButton))) break;
    // Rewritten each frame, so any change to this value while the screen runs lasts at most one
    // frame.
    if (IKCDBNode* global = ConfigGlobalData()) global->GetOrCreateLong(kConfigMasterSpeakerKey)->Set(0);
    PlayTestSound(test);
    StepFrame();
  }
  FinishEdit(cancelled);

  BeginSceneFade();
  window_->Detach();
  RunCrossFade(kConfigFadeMs);
  voice_.Release();
  return cancelled;
}

// Run's result is dropped; the answer is always 0 when it returns.
std::int32_t OpenConfigScreen(const char* page) {
  ConfigScreen screen;
  screen.BuildPage(page);
  try {
    screen.Run();
  } catch (const KivoAppQuitException&) {
    // The rows wrote into the global data as the player went; the quit saves it, so the copy
    // taken at opening goes back first.
    screen.AbandonEdit();
    throw;
  }
  return 0;
}
