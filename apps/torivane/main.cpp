// The game program.
#include <memory>
#include <string>

#include "adv/scenario/scenario.h"
#include "engine/engine_classes.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/app/game_app.h"
#include "game/app/game_rules.h"
#include "game/shell/input_script.h"
#include "platform/debug_output.h"
#include "platform/dir_list.h"
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/process.h"

namespace {

constexpr std::size_t kMaxScriptBytes = 1 << 20;

// The input script of a headless run, or null. A script that cannot be read or has a bad line
// is reported to the debug output; *bad is then set.
std::unique_ptr<InputScript> LoadInputScript(const ProgramScriptSettings& settings, bool* bad) {
  *bad = false;
  if (!settings.enabled) return nullptr;
  std::string text, error;
  auto script = std::make_unique<InputScript>();
  if (plat::ReadNativeFile(settings.scriptPath, kMaxScriptBytes, &text) != plat::ReadResult::Ok)
    error = "line 0: the script cannot be read";
  else if (!script->Parse(text, &error))
    script.reset();
  if (!error.empty()) {
    plat::DebugWrite(("[input script] " + error + "\n").c_str());
    *bad = true;
    return nullptr;
  }
  return script;
}

// Runs without a person may fix the local date (KIVO_FAKE_DATE=YYYY-MM-DD), as tests do.
void FixDateForHeadlessRun() {
  if (!plat::IsHeadless()) return;
  const std::string text = plat::GetEnvironment("KIVO_FAKE_DATE");
  if (text.empty()) return;
  plat::LocalDateTime date;
  if (ParseFakeDate(text.c_str(), &date))
    plat::FixLocalTime(true, date);
  else
    plat::DebugWrite("[game] KIVO_FAKE_DATE is not a date of the form YYYY-MM-DD: ignored\n");
}

}  // namespace

int main(int argc, char** argv) {
  // config.cfg, the module folder and the data are found beside the program (a script and its
  // shot folder too, when given as relative paths).
  plat::ChangeToExecutableDir();
  // A second copy quietly leaves the first one running. Without a usable lock file the game
  // still starts (the platform says why in the debug output).
  if (plat::AcquireSingleInstance("TORIVANE_APP") == plat::InstanceGuard::Held) return 0;
  // Ctrl+C and a polite kill close the game like its close button, saving config.cfg.
  plat::InstallTerminationHandlers();
  // Pictures, text images and decoded voices come and go by themselves, so resident memory
  // follows what the game holds over hours of pages instead of the heap's highest level.
  plat::MapLargeBlocks(256u << 10);

  // Only for runs without a person: a player's run never has a script.
  const ProgramScriptSettings scriptSettings = ReadProgramScriptSettings();
  bool badScript = false;
  std::unique_ptr<InputScript> script = LoadInputScript(scriptSettings, &badScript);
  if (badScript) return 2;
  FixDateForHeadlessRun();
  const GameStartOptions options = ParseStartOptions(argc, argv);

  EngineScope scope(&RegisterEngineClasses);
  AppStartParams params;
  params = "トリヴェイン（体験版）(Ver.1.00)";
  params.className = "WENDAL_APP_CLASS";
  params.closeConfirmation = true;

  ref_ptr<GameApp> app(new GameApp());
  app->SetAppInfo(&params, nullptr);
  app->LoadConfig();
  app->SetStartOptions(options);
  if (script) app->UseInputScript(std::move(script), scriptSettings);
  RegisterScenarioFactory(GetInterfaceMng());
  app->Run();
  app->SaveConfig();
  return app->ExitStatus();
}
