// The player's configuration: defaults written under the global database's "config", the edit
// backup of the configuration screen, applying the settings to the engine, and the scenario's
// key bindings.
#include <cstring>
#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scenario/scenario_system_job.h"
#include "engine/data/cdb_values.h"
#include "engine/data/cdb_node.h"
#include "engine/runtime/app/app.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"

namespace {

// One string default: a path relative to the defaults node and the text stored there.
struct StringDefault {
  const char* path;
  const char* value;
};

// SetDefaultConfig writes these into the defaults node, which is then copied under the global
// "config", so "screen/display" ends up at "config/screen/display". The mouse_hide and cpu_share
// values must be names in kHideDelays and kFramePeriods, or ApplyConfig leaves that setting as it
// is. The button values must be names in kButtonActions, or no button is bound.
constexpr StringDefault kStringDefaults[] = {
    {"screen/display", "window"},
    {"screen/text_speed", "normal"},
    {"screen/screen_effect", "normal"},
    {"screen/mouse_move", "disable"},
    {"screen/mouse_hide", "5sec"},
    {"avg/message_skip", "readonly"},
    {"avg/menu_auto_save", "disable"},
    {"avg/music_over_voice", "disable"},
    {"avg/skip_after_menu", "stop"},
    {"avg/auto_after_menu", "stop"},
    {"history/screen_replay", "enable"},
    {"history/voice_auto_replay", "enable"},
    {"system/cpu_share", "0"},
    {"system/max_save/history", "100"},
    {"system/max_save/autosave", "100"},
    {"key_config/right_button", "system_menu"},
    {"key_config/middle_button", "autoplay"},
    {"screen/textwindow_alpha", "0"},
};

struct LongDefault {
  const char* path;
  std::int32_t value;
};

// Signed volume defaults, stored as long entries after all the string defaults.
constexpr LongDefault kLongDefaults[] = {
    {"volume/master", 0},
    {"volume/bgm", -4},
    {"volume/se", -2},
    {"volume/voice", -2},
};

// One scenario key: the repeat flag passed to SetKeyRepeat and up to four codes bound to the key.
struct KeyBinding {
  std::int32_t key;
  std::int32_t repeat;
  // A row that fills all four slots needs no 0: the binding loop also stops at the end of the
  // array, as with the HISTORY row.
  std::int32_t vks[4];  // 0 ends the list
};

// The scenario's keys, in the order they are taken out of the map and bound again.
constexpr KeyBinding kKeyBindings[] = {
    {KIVO_SKEY_FAST, 0, {16}},
    {KIVO_SKEY_ADVANCE, 1, {13, 1}},
    {KIVO_SKEY_CANCEL, 0, {27, 2}},
    {KIVO_SKEY_HISTORY, 0, {34, 33, KIVO_VK_WHEEL_AWAY, KIVO_VK_WHEEL_TOWARDS}},
    {KIVO_SKEY_HISTORY_BACK, 1, {33, KIVO_VK_WHEEL_AWAY}},
    {KIVO_SKEY_HISTORY_FORWARD, 1, {34, KIVO_VK_WHEEL_TOWARDS}},
    {KIVO_SKEY_SKIP_TO_MENU, 0, {9}},
    {KIVO_SKEY_AUTO_PLAY, 0, {80}},
    {KIVO_SKEY_SYSTEM_MENU, 0, {27, 109, 107}},
    {KIVO_SKEY_MESSAGE_SKIP, 0, {17, 96}},
    {KIVO_SKEY_WINDOW_HIDE, 0, {32, 107}},
    {KIVO_SKEY_MUTE_SWITCH, 0, {}},
};

// Maps a button action name, as stored under "config/key_config", to the scenario key it triggers.
struct ButtonAction {
  const char* name;
  std::int32_t key;
};

// ButtonKey searches this table; a name that is not listed gives 0, which ApplyKeyConfig reads as
// "bind nothing".
constexpr ButtonAction kButtonActions[] = {
    {"system_menu", KIVO_SKEY_SYSTEM_MENU},   {"window_hide", KIVO_SKEY_WINDOW_HIDE},
    {"message_skip", KIVO_SKEY_MESSAGE_SKIP}, {"skip_to_menu", KIVO_SKEY_SKIP_TO_MENU},
    {"autoplay", KIVO_SKEY_AUTO_PLAY},        {"mute_switch", KIVO_SKEY_MUTE_SWITCH},
};

// Maps a config string to one or two numbers; what a and b mean depends on the table.
struct NamedValue {
  const char* name;
  std::int32_t a;
  std::int32_t b;
};

// a is the delay handed to SetHideDelay, for example "5sec" gives 5000; "disable" passes 0, and b
// is unused.
constexpr NamedValue kHideDelays[] = {{"2sec", 2000, 0}, {"5sec", 5000, 0}, {"10sec", 10000, 0}, {"disable", 0, 0}};

// cpu_share: the frame periods of the active and the inactive window.
constexpr NamedValue kFramePeriods[] = {{"-2", 50, 100}, {"-1", 15, 50}, {"0", 5, 20},
                                        {"1", 5, 10},    {"2", 0, 5},    {"max", 0, 0}};

// Linear strcmp search in which the first match wins; a null or unknown name returns nullptr, and
// the caller then skips that setting.
template <std::size_t N>
const NamedValue* Find(const NamedValue (&table)[N], const char* name) {
  // Callers pass CdbString results, which this code elsewhere treats as possibly null.
  if (!name) return nullptr;
  for (const NamedValue& v : table)
    if (std::strcmp(v.name, name) == 0) return &v;
  return nullptr;
}

// Returns the scenario key for a button action name, or 0 when the name is null or not listed.
std::int32_t ButtonKey(const char* name) {
  if (!name) return 0;
  for (const ButtonAction& a : kButtonActions)
    if (std::strcmp(a.name, name) == 0) return a.key;
  return 0;
}

// "config" of the global database becomes a copy of source.
void CopyConfig(IKCDBNode* global, IKCDBNode* source) {
  // With either node missing it does nothing and says nothing; ResetConfig checks both first so
  // that it can report.
  if (!global || !source) return;
  global->GetOrCreateNode("config")->CopyFrom(source);
}

}  // namespace

// The order matters: the defaults go into the new global database before LoadGlobalData runs. A
// skipped or rejected load therefore leaves the defaults in place, while a successful load swaps
// globalDB_ for the loaded node as a whole. The declared globals are added after the load, so
// loaded values are not overwritten.
HRESULT KivoScenario::SetDefaultConfig() {
  // Every call builds a fresh defaults node, and the previous one is let go.
  configDefaults_ = CreateCDBNode();
  IKCDBNode* defaults = configDefaults_.GetPointer();
  for (const StringDefault& d : kStringDefaults) defaults->GetOrCreateString(d.path)->Set(d.value);
  for (const LongDefault& d : kLongDefaults) defaults->GetOrCreateLong(d.path)->Set(d.value);

  // Any earlier global content is discarded here.
  globalDB_ = CreateCDBNode();
  DeclareVariable("%memory%", false, 0, true);
  IKCDBNode* global = GetGlobalCDB();
  IKCDBNode* systemDb = GetSystemCDB();
  // The system "app" subtree is copied in, so a saved global file carries "app/name";
  // LoadGlobalData compares that name with the system's own.
  if (IKCDBNode* app = systemDb ? systemDb->GetNode("app") : nullptr) global->GetOrCreateNode("app")->CopyFrom(app);
  CopyConfig(global, defaults);

  // Loading happens only when this value is 0; any nonzero value keeps the fresh defaults.
  if (CdbLong(systemDb, "global_savedata/init") == 0) LoadGlobalData();

  // Loaded values stay; only the missing ones get the declared start value.
  IKCDBNode* table = GetTableCDB();
  if (IKCDBNode* declared = table ? table->GetNode("/variable/global") : nullptr) {
    KivoCDBCursor* cursor = declared->BeginData();
    while (IKCDBData* data = declared->NextData(cursor)) {
      // Only long entries are declared; entries of any other type are skipped.
      if (data->GetType() != KIVO_CDB_LONG) continue;
      DeclareVariable(data->GetName(), false, static_cast<IKCDBDataLong*>(data)->Get(), false);
    }
    declared->EndData(cursor);
  }
  return S_OK;
}

// Puts the defaults back over "config" only; the engine is not touched and nothing is saved until
// ApplyConfig runs. SetDefaultConfig must have run first.
HRESULT KivoScenario::ResetConfig() {
  if (!GetGlobalCDB() || !GetConfigDefaults()) {
    SystemError("%s", "KivoScenario::ResetConfig: 初期化されていません");
    return E_FAIL;
  }
  CopyConfig(GetGlobalCDB(), GetConfigDefaults());
  return S_OK;
}

// Records the display's current mode in "config/screen/screen" and then copies the whole config
// into configBackup_, so that ApplyConfig(true) can roll back to it.
HRESULT KivoScenario::BeginConfigEdit() {
  IKCDBNode* global = GetGlobalCDB();
  if (!global) {
    SystemError("%s", "KivoScenario::BeginConfigEdit: 初期化されていません");
    return E_FAIL;
  }
  std::int32_t bits = 0;
  std::uint8_t full = 0;
  // Without a display, bits and full stay 0, which yields "window".
  if (IKDisplay* display = GetDisplay()) display->GetMode(nullptr, nullptr, &bits, &full);
  if (bits == 0) bits = 32;
  // For example full=1 with bits 16 gives "full16", while full=1 with any other depth, say 24,
  // gives "full32".
  global->GetOrCreateString("config/screen/screen")->Set(!full ? "window" : bits == 16 ? "full16" : "full32");
  configBackup_ = CreateCDBNode();
  // The backup is taken after the screen entry is written, so a restore also restores the mode as
  // it was at the start of the edit.
  if (IKCDBNode* config = global->GetNode("config")) configBackup_->CopyFrom(config);
  return S_OK;
}

// With restore set, the backup taken by BeginConfigEdit is first copied back. The config is then
// pushed to input, mouse, frame timing and display, the view is told, and the backup is dropped.
// The global file is saved only when restore is not set.
HRESULT KivoScenario::ApplyConfig(bool restore) {
  IKCDBNode* global = GetGlobalCDB();
  if (!global) {
    SystemError("%s", "KivoScenario::ApplyConfig: 初期化されていません");
    return E_FAIL;
  }
  // Without a backup, a restore simply applies the config as it stands.
  if (restore && configBackup_.GetPointer()) CopyConfig(global, configBackup_.GetPointer());
  ApplyKeyConfig();

  if (const NamedValue* hide = Find(kHideDelays, CdbString(global, "/config/screen/mouse_hide")))
    if (IKMouse* mouse = GetMouse()) mouse->SetHideDelay(hide->a);

  // For example cpu_share "0" sets frame periods 5 and 20, and "max" sets 0 and 0. Nothing happens
  // unless the current app is a KivoApp.
  if (const NamedValue* periods = Find(kFramePeriods, CdbString(global, "/config/system/cpu_share")))
    if (auto* app = dynamic_cast<KivoApp*>(KivoAppManager::GetCurrentApp())) app->SetFramePeriods(periods->a, periods->b);

  if (IKDisplay* display = GetDisplay()) {
    std::int32_t width = 0, height = 0, bits = 0;
    std::uint8_t full = 0;
    display->GetMode(&width, &height, &bits, &full);
    if (bits == 0) bits = 32;
    const char* screen = CdbString(global, "config/screen/screen");
    // A missing entry becomes "", which matches none of the modes below, so no mode change is
    // requested.
    const std::string mode = screen ? screen : "";
    // A window switches to full screen at the chosen depth; a full screen keeps its depth here.
    if (mode == "full16" && !full) display->RequestMode(width, height, 16, 1);
    else if (mode == "full32" && !full) display->RequestMode(width, height, 32, 1);
    else if (mode == "window" && full) display->RequestMode(width, height, 0, 0);
  }

  // Held for the call: the hook may detach the view.
  ref_ptr<IKScenarioView> view = view_;
  if (IKScenarioView* v = view.GetPointer()) v->OnConfigApplied();
  // The backup is released either way, so a second restore without a new BeginConfigEdit has
  // nothing to roll back to.
  configBackup_.Release();
  if (!restore) SaveGlobalData();
  return S_OK;
}

// Every key in the table is unbound first and then rebuilt from the table. The button choices are
// added on top of that, so each call starts from the table rather than from earlier bindings.
HRESULT KivoScenario::ApplyKeyConfig() {
  IKInput* input = GetInput();
  if (!input) return S_OK;  // no keyboard: nothing to bind
  for (const KeyBinding& b : kKeyBindings) input->RemoveKey(b.key);
  for (const KeyBinding& b : kKeyBindings) {
    input->SetKeyRepeat(b.key, b.repeat);
    // Stops at the first 0 code. MUTE_SWITCH has no codes, so it gets a binding only when a button
    // names "mute_switch".
    for (std::int32_t vk : b.vks) {
      if (vk == 0) break;
      input->AddKeyBinding(b.key, vk);
    }
  }
  IKCDBNode* global = GetGlobalCDB();
  // With the default "system_menu", SYSTEM_MENU gets code 2 in addition to its table codes 27, 109
  // and 107. If both buttons name the same action, both codes go to that action.
  if (std::int32_t key = ButtonKey(CdbString(global, "config/key_config/right_button"))) input->AddKeyBinding(key, 2);
  if (std::int32_t key = ButtonKey(CdbString(global, "config/key_config/middle_button"))) input->AddKeyBinding(key, 4);
  return S_OK;
}

std::int32_t KivoScenario::GetSkipMode() { return skipMode_; }
