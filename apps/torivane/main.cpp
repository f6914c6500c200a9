// The game program.
#include "adv/scenario/scenario.h"
#include "apps/torivane/shell_app.h"
#include "engine/engine_classes.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/object/interface_mng.h"
#include "platform/instance_lock.h"
#include "platform/process.h"

int main() {
  // config.cfg, the module folder and the data are found beside the program.
  plat::ChangeToExecutableDir();
  // A second copy quietly leaves the first one running.
  if (!plat::AcquireSingleInstance("TORIVANE_APP")) return 0;
  // Ctrl+C and a polite kill close the game like its close button, saving config.cfg.
  plat::InstallTerminationHandlers();

  EngineScope scope(&RegisterEngineClasses);
  AppStartParams params;
  params = "トリヴェイン（体験版）(Ver.1.00)";
  params.className = "WENDAL_APP_CLASS";
  params.closeConfirmation = true;

  ref_ptr<ShellApp> app(new ShellApp());
  app->SetAppInfo(&params, nullptr);
  app->LoadConfig();
  RegisterScenarioFactory(GetInterfaceMng());
  app->Run();
  app->SaveConfig();
  return 0;
}
